/*
 * Turns an escaped exception into a message and shows it in a box that blocks until it is closed.
 * ShowFailure chains the two steps and falls back to standard error when either throws.
 */
#include "platform/forms/internal/dispatch/ErrorBox.h"

#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <new>

#include "platform/errors/Exception.h"
#include "platform/forms/internal/dispatch/ErrorBoxText.h"

namespace grayside {

std::string FailureMessage(std::exception_ptr failure) {
    try {
        // Rethrowing makes the type available to the handlers; the pointer must not be null. The
        // bad_alloc handler has to precede that of std::exception, its base.
        std::rethrow_exception(std::move(failure));
    } catch (const std::bad_alloc&) {
        return kOutOfMemoryMessage;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown error";
    }
}

void ShowErrorBox(const std::string& message, QWidget* owner) {
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(),
                    QString::fromStdString(ErrorBoxText(message)), QMessageBox::Ok, owner);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void ShowFailure(std::exception_ptr failure, QWidget* owner) noexcept {
    try {
        ShowErrorBox(FailureMessage(std::move(failure)), owner);
    } catch (...) {
        // No room even for the box: written without allocating anything.
        static const char kNoRoom[] = "内存不足. (the error box could not be shown)\n";
        // The size leaves out the closing zero byte.
        [[maybe_unused]] const auto written = ::write(STDERR_FILENO, kNoRoom, sizeof kNoRoom - 1);
    }
}

}  // namespace grayside
