// The icon writers, checked by reading their files back with Qt's own image
// readers, and the committed icon files checked against their source.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageReader>

#include <fstream>
#include <iterator>
#include <string>

#include "tools/icon/IcoWriter.h"
#include "tools/icon/PngWriter.h"
#include "tools/icon/Xpm.h"

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    const std::string text = ReadText(path);
    return {text.begin(), text.end()};
}

QImage Decode(const std::vector<std::uint8_t>& bytes, const char* format) {
    QByteArray data(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    QImageReader reader(&buffer, format);
    QImage image = reader.read();
    EXPECT_FALSE(image.isNull()) << format << ": " << reader.errorString().toStdString();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// A small picture with every kind of pixel: transparent, palette colours, odd width.
const char* const kSmallXpm = R"(/* XPM */
static const char* small[] = {
/* a comment between strings */
"5 3 4 1",
"  c None",
"r c #FF0000",
"k c #000000",
"w c #FFFFFF",
" rkw ",
"rrrrr",
"w   k"
};)";

void ExpectSamePixels(const RgbaImage& source, const QImage& decoded) {
    ASSERT_EQ(decoded.width(), source.width);
    ASSERT_EQ(decoded.height(), source.height);
    for (int y = 0; y < source.height; ++y) {
        for (int x = 0; x < source.width; ++x) {
            const std::uint32_t want =
                source.pixels[static_cast<std::size_t>(y) * source.width + x];
            const QRgb got = decoded.pixel(x, y);
            if ((want >> 24) == 0) {
                EXPECT_EQ(qAlpha(got), 0) << x << "," << y;
            } else {
                EXPECT_EQ(got, want) << x << "," << y;
            }
        }
    }
}

TEST(Xpm, ReadsPixelsAndTransparency) {
    const RgbaImage image = ParseXpm(kSmallXpm);
    ASSERT_EQ(image.width, 5);
    ASSERT_EQ(image.height, 3);
    EXPECT_EQ(image.pixels[0], 0u);
    EXPECT_EQ(image.pixels[1], 0xFFFF0000u);
    EXPECT_EQ(image.pixels[2], 0xFF000000u);
    EXPECT_EQ(image.pixels[3], 0xFFFFFFFFu);
    EXPECT_EQ(image.pixels[14], 0xFF000000u);
}

TEST(Xpm, RejectsMalformedSources) {
    const char* const cases[] = {
        R"("2 1 1 1" "a c #000000" "ab")",     // undefined character
        R"("2 1 1 1" "a c #000000" "aaa")",    // row too wide
        R"("2 2 1 1" "a c #000000" "aa")",     // missing row
        R"("2 1 1 2" "aa c #000000" "aaaa")",  // two characters per pixel
        R"("2 1 1 1" "a c red" "aa")",         // colour name
        R"("2 1 1 1" "a c #00000G" "aa")",     // bad hex digit
        R"("0 1 1 1" "a c #000000" "")",       // empty picture
        R"(/* unterminated)",
        R"("2 1 1 1" "a c #000000" "aa)",
    };
    for (const char* text : cases) {
        EXPECT_THROW(ParseXpm(text), std::runtime_error) << text;
    }
}

TEST(IcoWriter, WritesA16ColourIconThatReadsBack) {
    const RgbaImage image = ParseXpm(kSmallXpm);
    const std::vector<std::uint8_t> ico = WriteIco16Colours(image);
    // Directory entry: 5 x 3, 16 colours, 1 plane, 4 bits per pixel.
    ASSERT_GE(ico.size(), 22u);
    EXPECT_EQ(ico[2], 1);
    EXPECT_EQ(ico[4], 1);
    EXPECT_EQ(ico[6], 5);
    EXPECT_EQ(ico[7], 3);
    EXPECT_EQ(ico[8], 16);
    EXPECT_EQ(ico[12], 4);
    ExpectSamePixels(image, Decode(ico, "ico"));
}

TEST(IcoWriter, RefusesColoursOutsideThePaletteAndPartialAlpha) {
    RgbaImage image = ParseXpm(R"("1 1 1 1" "a c #123456" "a")");
    EXPECT_THROW(WriteIco16Colours(image), std::runtime_error);
    image.pixels[0] = 0x80FF0000u;
    EXPECT_THROW(WriteIco16Colours(image), std::runtime_error);
}

TEST(PngWriter, WritesAPngThatReadsBack) {
    const RgbaImage image = ParseXpm(kSmallXpm);
    ExpectSamePixels(image, Decode(WritePngRgba(image), "png"));
}

TEST(PngWriter, SplitsLargeDataIntoSeveralBlocks) {
    // 200 x 100 RGBA rows come to more than one stored block of 65535 bytes.
    RgbaImage image{200, 100, {}};
    for (int i = 0; i < 200 * 100; ++i) {
        image.pixels.push_back(0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8));
    }
    ExpectSamePixels(image, Decode(WritePngRgba(image), "png"));
}

// The committed icon files are what the tool makes of the committed source.
TEST(MainIcon, CommittedFilesMatchTheirSource) {
    const std::string dir = GRAYSIDE_RESOURCES_DIR;
    const RgbaImage image = ParseXpm(ReadText(dir + "/MAINICON.xpm"));
    EXPECT_EQ(image.width, 32);
    EXPECT_EQ(image.height, 32);
    EXPECT_EQ(ReadBytes(dir + "/MAINICON.ico"), WriteIco16Colours(image))
        << "run make_icon on resources/MAINICON.xpm again";
    EXPECT_EQ(ReadBytes(dir + "/MAINICON.png"), WritePngRgba(image))
        << "run make_icon on resources/MAINICON.xpm again";
}

}  // namespace
