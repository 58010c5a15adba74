// The icon source reader, and the committed PNG checked against its source.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QString>
#include <QXmlStreamReader>
#include <stdexcept>
#include <string>

#include "tools/icon/IconSource.h"

namespace {

// A failed open is recorded but does not stop the test: the result is then empty, and
// ReadIconSource throws on it.
QByteArray ReadFile(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// A small picture with every kind of pixel: transparent, palette colours, odd width.
const char* const kSmallXpm = R"(/* XPM */
static const char* small[] = {
"5 3 4 1",
"  c None",
"r c #FF0000",
"k c #000000",
"w c #FFFFFF",
" rkw ",
"rrrrr",
"w   k"
};)";

TEST(IconSource, ReadsPixelsAndTransparency) {
    const QImage image = ReadIconSource(kSmallXpm);
    ASSERT_EQ(image.size(), QSize(5, 3));
    // For transparent pixels only the alpha is checked; the opaque ones are compared whole, alpha
    // byte included.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(image.pixel(1, 0), 0xFFFF0000u);
    EXPECT_EQ(image.pixel(2, 0), 0xFF000000u);
    EXPECT_EQ(image.pixel(3, 0), 0xFFFFFFFFu);
    // Row 2 is "w   k", so column 1 is the first of three blanks between two opaque pixels.
    EXPECT_EQ(qAlpha(image.pixel(1, 2)), 0);
    EXPECT_EQ(image.pixel(4, 2), 0xFF000000u);
}

struct Refusal {
    const char* what;
    const char* xpm;
    const char* reason;
};

TEST(IconSource, RefusesWhatTheLookDoesNotAllow) {
    // The first case has a valid pixel at 0,0 and the bad one at 1,0, so its reason also proves
    // that the position is reported as x,y and not y,x.
    const Refusal cases[] = {
        {"colour outside the palette",
         R"(/* XPM */ static const char* x[] = { "2 1 2 1", "a c #000000", "b c #123456", "ab" };)",
         "colour outside the 16-colour palette at 1,0"},
        {"dark gray of a larger palette",
         R"(/* XPM */ static const char* x[] = { "1 1 1 1", "a c #404040", "a" };)",
         "colour outside the 16-colour palette at 0,0"},
        {"no picture", "not an XPM file", "not an XPM picture"},
    };
    for (const Refusal& c : cases) {
        try {
            ReadIconSource(c.xpm);
            // Reached only if nothing was thrown. An exception of another type passes the catch
            // below and fails the test by itself.
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), c.reason) << c.what;
        }
    }
}

// The committed PNG is what make_icon makes of the committed source.
TEST(MainIcon, CommittedPngShowsItsSource) {
    const QString dir = GRAYSIDE_RESOURCES_DIR;
    const QImage source = ReadIconSource(ReadFile(dir + "/MAINICON.xpm"));
    EXPECT_EQ(source.size(), QSize(32, 32));
    const QImage png(dir + "/MAINICON.png", "PNG");
    ASSERT_FALSE(png.isNull());
    // QImage's comparison includes the format, and the PNG reader may choose another one than
    // ARGB32, hence the conversion. The source already has it from ReadIconSource.
    EXPECT_EQ(png.convertToFormat(QImage::Format_ARGB32), source)
        << "run make_icon on resources/MAINICON.xpm again";
}

QImage MainIconSource() {
    return ReadIconSource(ReadFile(QString(GRAYSIDE_RESOURCES_DIR) + "/MAINICON.xpm"));
}

// Each larger size shows every source pixel as a block: the pixel at x of N
// comes from source column x * 32 / N.
TEST(MainIcon, LargerSizesKeepThePixels) {
    const QImage source = MainIconSource();
    for (const int size : {48, 64, 128, 256}) {
        const QImage scaled = ScaleIcon(source, size).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(scaled.size(), QSize(size, size));
        int wrong = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const QRgb expected =
                    source.pixel(x * source.width() / size, y * source.height() / size);
                // Mismatches are counted, so a bad size gives one failure and not thousands.
                wrong += scaled.pixel(x, y) != expected ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0) << "pixels not from their source block at " << size;
    }
    // 16 is below the source's 32, which ScaleIcon refuses.
    EXPECT_THROW(ScaleIcon(source, 16), std::runtime_error);
}

// The SVG's squares, painted back pixel by pixel, give the source again.
TEST(MainIcon, SvgDrawsTheSourcePixels) {
    const QImage source = MainIconSource();
    QImage drawn(source.size(), QImage::Format_ARGB32);
    // Zero is fully transparent, so pixels that no rect covers stay as the source's transparent
    // ones should be.
    drawn.fill(0);
    QXmlStreamReader svg(IconSvg(source));
    int rects = 0;
    while (!svg.atEnd()) {
        if (svg.readNext() == QXmlStreamReader::StartElement &&
            svg.name() == QStringLiteral("rect")) {
            const auto attributes = svg.attributes();
            const int x = attributes.value("x").toInt();
            const int y = attributes.value("y").toInt();
            const int width = attributes.value("width").toInt();
            const QColor fill(attributes.value("fill").toString());
            ASSERT_EQ(attributes.value("height").toInt(), 1);
            ASSERT_TRUE(fill.isValid());
            for (int i = x; i < x + width; ++i) {
                // fill.rgb() is opaque, since the #rrggbb names that IconSvg writes carry no
                // alpha.
                drawn.setPixel(i, y, fill.rgb());
            }
            ++rects;
        }
    }
    // atEnd() is also true after a parse error, so the loop alone does not show that the whole SVG
    // was read.
    ASSERT_FALSE(svg.hasError()) << svg.errorString().toStdString();
    // Without this, a wholly transparent source would pass with nothing drawn.
    EXPECT_GT(rects, 0);
    EXPECT_EQ(drawn, source);
}

}  // namespace
