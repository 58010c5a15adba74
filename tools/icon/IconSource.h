#pragma once

#include <QByteArray>
#include <QImage>

// The application icon is drawn by hand as XPM text, with the classic
// 16-colour palette and on/off transparency only; the program and the desktop
// use it as PNG. Qt reads the one and writes the other.

// The picture of an icon source, as 32-bit ARGB. Throws std::runtime_error
// with the reason when the text is no XPM picture, or when a pixel is neither
// fully transparent nor opaque in one of the 16 colours.
QImage ReadIconSource(const QByteArray& xpm);
