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

// The icon at SIZE x SIZE pixels for the desktop's larger sizes: every source
// pixel becomes a block, so the hand-drawn pixels stay sharp (no blending of
// colours into ones outside the palette). SIZE must be at least the source's.
QImage ScaleIcon(const QImage& icon, int size);

// The icon as SVG: one square per opaque source pixel, merged into rows of
// one colour, drawn without smoothing, so any size shows the same pixels.
QByteArray IconSvg(const QImage& icon);
