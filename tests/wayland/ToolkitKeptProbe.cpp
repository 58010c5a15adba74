// Two applications one after the other, as a program that starts the toolkit
// twice does. On Wayland the toolkit is left to the process's end: the second
// application must take up the one left from the first, and the command line
// the toolkit refers to must outlive the first application.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QStringList>
#include <cstring>
#include <iostream>
#include <memory>
#include <vector>

#include "platform/forms/TApplication.h"

int main() {
    auto first = std::make_unique<TApplication>();
    first->Initialize();
    const QCoreApplication* toolkit = QCoreApplication::instance();
    const QStringList arguments = QCoreApplication::arguments();
    const QString platform = QGuiApplication::platformName();
    first->Finalize();
    first.reset();

    // What the first application held is handed out again.
    std::vector<std::unique_ptr<char[]>> reused;
    for (std::size_t size = 16; size <= 1024; size += 8) {
        reused.push_back(std::make_unique<char[]>(size));
        std::memset(reused.back().get(), 'x', size);
    }
    if (QCoreApplication::instance() != toolkit) {
        std::cout << "the toolkit is gone after the first application\n";
        return 1;
    }
    if (QCoreApplication::arguments() != arguments) {
        std::cout << "the toolkit's command line changed after the first application\n";
        return 1;
    }

    auto second = std::make_unique<TApplication>();
    second->Initialize();
    const bool same = QCoreApplication::instance() == toolkit;
    second->Finalize();
    second.reset();
    if (!same) {
        std::cout << "the second application made a toolkit of its own\n";
        return 1;
    }
    std::cout << "platform " << platform.toStdString() << ", arguments "
              << arguments.join(' ').toStdString() << "\n";
    return 0;
}
