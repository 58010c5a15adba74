/*
 * Takes the density from a positive override, else the primary screen's logical vertical dpi
 * rounded to the nearest integer, else 96.
 */
#include "platform/forms/TScreen.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace {
TScreen theScreen;
}

TScreen* Screen = &theScreen;

int TScreen::PixelsPerInch() const {
    if (pixelsPerInch_ > 0) {
        return pixelsPerInch_;
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        return static_cast<int>(std::lround(screen->logicalDotsPerInchY()));
    }
    return 96;
}
