#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cstdint>

#include "platform/bitmap/TBitmap.h"
#include "platform/forms/internal/window/VisibleImage.h"

namespace {

// White-box: the part of a picture an area shows, as the window draws it.
using grayside::VisibleImage;

std::uint8_t Blue(int x, int y) {
    return static_cast<std::uint8_t>(x * 37 + y * 11 + 1);
}
std::uint8_t Green(int x, int y) {
    return static_cast<std::uint8_t>(255 - x * 13 - y * 5);
}
std::uint8_t Red(int x, int y) {
    return static_cast<std::uint8_t>(x * y * 7 + 128);
}

TBitmap Picture24(int width, int height) {
    TBitmap bitmap = TBitmap::Create(width, height, 24, TBitmap::RowOrder::BottomUp);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            row[3 * x] = Blue(x, y);
            row[3 * x + 1] = Green(x, y);
            row[3 * x + 2] = Red(x, y);
        }
    }
    return bitmap;
}

// Every width from one pixel to a few groups of four and the odd ones after
// them, in both formats of a backing store, whole and cut by a smaller area.
TEST(VisibleImage, ShowsEveryPixelOfA24BitPictureOpaqueInItsColour) {
    for (const QImage::Format format :
         {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
        for (int width = 1; width <= 13; ++width) {
            for (const int areaWidth : {width, width - 1, width - 2}) {
                if (areaWidth <= 0) {
                    continue;
                }
                SCOPED_TRACE(testing::Message() << "format " << format << ", width " << width
                                                << ", area " << areaWidth);
                const QImage image = VisibleImage(Picture24(width, 3), areaWidth, 2, format);
                ASSERT_EQ(image.width(), areaWidth);
                ASSERT_EQ(image.height(), 2);
                EXPECT_EQ(image.format(), format);
                for (int y = 0; y < 2; ++y) {
                    for (int x = 0; x < areaWidth; ++x) {
                        EXPECT_EQ(image.pixel(x, y),
                                  QColor(Red(x, y), Green(x, y), Blue(x, y)).rgb())
                            << x << "," << y;
                    }
                }
            }
        }
    }
}

}  // namespace
