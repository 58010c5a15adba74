/*
 * Decodes XPM text through Qt and hands the picture on only if every pixel passes the palette and
 * transparency rules. The scan runs row by row from the top left and stops at the first bad pixel,
 * whose position goes into the message.
 */
#include "tools/icon/IconSource.h"

#include <QColor>
#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

namespace {

// The 16 colours of the classic palette, 0xRRGGBB.
constexpr std::array<QRgb, 16> kClassicPalette = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

// The table has no alpha bits, so they are masked off; otherwise opaque red, 0xFFFF0000, would
// never match 0xFF0000.
bool InClassicPalette(QRgb pixel) {
    return std::find(kClassicPalette.begin(), kClassicPalette.end(), pixel & 0xFFFFFFu) !=
           kClassicPalette.end();
}

std::string At(int x, int y) {
    return " at " + std::to_string(x) + "," + std::to_string(y);
}

}  // namespace

QImage ReadIconSource(const QByteArray& xpm) {
    const QImage read = QImage::fromData(xpm, "XPM");
    if (read.isNull()) {
        throw std::runtime_error("not an XPM picture");
    }
    QImage image = read.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) != 0 && qAlpha(pixel) != 255) {
                throw std::runtime_error("partly transparent pixel" + At(x, y));
            }
            // The colour bits of a fully transparent pixel are not checked.
            if (qAlpha(pixel) == 255 && !InClassicPalette(pixel)) {
                throw std::runtime_error("colour outside the 16-colour palette" + At(x, y));
            }
        }
    }
    return image;
}
