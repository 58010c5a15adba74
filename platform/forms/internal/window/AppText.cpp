#include "platform/forms/internal/window/AppText.h"

#include <QString>

std::string TitleFromExecutablePath(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    if (const auto dot = name.find_last_of('.'); dot != std::string::npos) {
        name.erase(dot);
    }
    const QString text = QString::fromStdString(name);
    if (text.isEmpty()) {
        return {};
    }
    // Keep the first character (both halves of a surrogate pair) as it is.
    const qsizetype first = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
    return (text.left(first) + text.mid(first).toLower()).toStdString();
}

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
