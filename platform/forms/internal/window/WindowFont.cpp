/*
 * Builds a font from an ordered list of family names plus a style hint.
 */
#include "platform/forms/internal/window/WindowFont.h"

#include <QStringList>

#include "platform/forms/TScreen.h"

namespace grayside {

QFont WindowFont(const std::string& storedFace) {
    QStringList families;
    // An empty name adds no entry, so the screen's first default then leads the list.
    if (!storedFace.empty()) {
        families << QString::fromStdString(storedFace);
    }
    for (const std::string& family : Screen->DefaultFontFamilies()) {
        families << QString::fromStdString(family);
    }
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

}  // namespace grayside
