#include "platform/forms/VisibleImage.h"

#include <algorithm>
#include <new>

QImage VisibleImage(const TBitmap& bitmap, int areaWidth, int areaHeight) {
    const int width = std::min<int>(bitmap.Width(), areaWidth);
    const int height = std::min<int>(bitmap.Height(), areaHeight);
    if (width <= 0 || height <= 0) {
        return {};
    }
    QImage image(width, height, QImage::Format_RGB888);
    if (image.isNull()) {
        throw std::bad_alloc();  // the toolkit gives a null image when memory runs out
    }
    for (int y = 0; y < height; ++y) {
        uchar* out = image.scanLine(y);
        if (bitmap.BitsPerPixel() == 24) {
            // Rows of 24-bit pixels hold blue, green, red.
            const std::uint8_t* in = bitmap.ScanLine(y);
            for (int x = 0; x < width; ++x, in += 3, out += 3) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
            }
        } else {
            for (int x = 0; x < width; ++x, out += 3) {
                const TRgb colour = bitmap.Pixel(x, y);
                out[0] = colour.red;
                out[1] = colour.green;
                out[2] = colour.blue;
            }
        }
    }
    return image;
}
