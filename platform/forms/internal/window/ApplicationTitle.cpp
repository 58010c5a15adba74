#include "platform/forms/internal/window/ApplicationTitle.h"

#include <QString>

namespace grayside {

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

}  // namespace grayside
