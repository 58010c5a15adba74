#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>
#include <vector>

// What an application-modal message box showed while it was open.
struct SeenBox {
    QString text;
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    int buttonCount = 0;
    Qt::WindowModality modality = Qt::NonModal;
};

// Runs `action` and watches for the message boxes it opens: each one is
// recorded, `whileOpen` runs while it is up, and then its OK button is clicked.
std::vector<SeenBox> WatchMessageBoxes(const std::function<void()>& action,
                                       const std::function<void()>& whileOpen = {});
