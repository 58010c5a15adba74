/*
 * Turns XPM text into a checked ARGB image and derives the larger and scalable forms from it.
 * ReadIconSource is the gate: it throws at the first pixel that breaks the look, going row by row
 * from the top. ScaleIcon and IconSvg repeat none of those checks, so they rely on being given an
 * image that came through it. No state is kept between calls.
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

bool InClassicPalette(QRgb pixel) {
    // The mask drops the alpha byte: 0xFF800000 is looked up as 0x800000.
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
    // Whatever format the reader chose, indexed for instance, callers get one they can compare
    // directly.
    QImage image = read.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) != 0 && qAlpha(pixel) != 255) {
                throw std::runtime_error("partly transparent pixel" + At(x, y));
            }
            // A fully transparent pixel skips this check, so its hidden colour bits do not matter.
            if (qAlpha(pixel) == 255 && !InClassicPalette(pixel)) {
                throw std::runtime_error("colour outside the 16-colour palette" + At(x, y));
            }
        }
    }
    return image;
}

QImage ScaleIcon(const QImage& icon, int size) {
    if (size < icon.width() || size < icon.height()) {
        throw std::runtime_error("an icon of " + std::to_string(size) +
                                 " pixels would lose pixels");
    }
    // The aspect ratio is ignored, so a 5 x 3 icon at size 10 fills 10 x 10, with blocks taller
    // than wide.
    return icon.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QByteArray IconSvg(const QImage& icon) {
    QByteArray svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const QByteArray width = QByteArray::number(icon.width());
    const QByteArray height = QByteArray::number(icon.height());
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "\" height=\"" + height +
           "\" viewBox=\"0 0 " + width + " " + height + "\" shape-rendering=\"crispEdges\">\n";
    for (int y = 0; y < icon.height(); ++y) {
        int x = 0;
        while (x < icon.width()) {
            const QRgb pixel = icon.pixel(x, y);
            int end = x + 1;
            // Grows the run while alpha and colour both match: "rrrrr" becomes one rect of width
            // 5, " rkw " three of width 1.
            while (end < icon.width() && icon.pixel(end, y) == pixel) {
                ++end;
            }
            if (qAlpha(pixel) != 0) {
                svg += "<rect x=\"" + QByteArray::number(x) + "\" y=\"" + QByteArray::number(y) +
                       "\" width=\"" + QByteArray::number(end - x) + "\" height=\"1\" fill=\"" +
                       QColor(pixel).name().toLatin1() + "\"/>\n";
            }
            // Transparent runs are skipped here too, leaving a gap in the drawing.
            x = end;
        }
    }
    svg += "</svg>\n";
    return svg;
}
