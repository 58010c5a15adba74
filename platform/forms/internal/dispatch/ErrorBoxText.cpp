#include "platform/forms/internal/dispatch/ErrorBoxText.h"

#include <QString>

namespace grayside {

std::string ErrorBoxText(const std::string& message) {
    const QString text = QString::fromStdString(message);
    if (text.isEmpty()) {
        return message;
    }
    // Compare code points, so that any letter of any script sorts after ".".
    char32_t last = text.back().unicode();
    if (text.size() > 1 && text.back().isLowSurrogate() &&
        text.at(text.size() - 2).isHighSurrogate()) {
        last = QChar::surrogateToUcs4(text.at(text.size() - 2), text.back());
    }
    return last > U'.' ? message + "." : message;
}

}  // namespace grayside
