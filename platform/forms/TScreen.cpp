#include "platform/forms/TScreen.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace {
TScreen theScreen;
}

TScreen* Screen = &theScreen;

int TScreen::PixelsPerInch() const {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        return static_cast<int>(std::lround(screen->logicalDotsPerInchY()));
    }
    return 96;
}

const std::vector<std::string>& TScreen::DefaultFontFamilies() const {
    static const std::vector<std::string> families = {"FreeSans", "sans-serif"};
    return families;
}
