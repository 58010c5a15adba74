// The yardstick for start-up time: the least a Qt Widgets program does to show
// a window with one button, at the main window's place and size.
#include <QApplication>
#include <QPushButton>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("minimal-qt");
    window.setGeometry(130, 97, 544, 357);
    QPushButton button("CHANGE", &window);
    button.setGeometry(200, 272, 121, 49);
    window.show();
    return app.exec();
}
