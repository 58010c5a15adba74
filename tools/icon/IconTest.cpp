// The icon source reader, and the committed PNG checked against its source.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QString>
#include <stdexcept>
#include <string>

#include "tools/icon/IconSource.h"

namespace {

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    // An EXPECT, because the ASSERT macros cannot be used in a function that returns a value.
    // After a failed open the result is empty, and ReadIconSource then throws on it.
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
    // Stops the test on a wrong size, since the pixel reads below need these bounds.
    ASSERT_EQ(image.size(), QSize(5, 3));
    // Only alpha is compared for transparent pixels; their colour bits carry no meaning here.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(image.pixel(1, 0), 0xFFFF0000u);
    EXPECT_EQ(image.pixel(2, 0), 0xFF000000u);
    EXPECT_EQ(image.pixel(3, 0), 0xFFFFFFFFu);
    EXPECT_EQ(qAlpha(image.pixel(1, 2)), 0);
    EXPECT_EQ(image.pixel(4, 2), 0xFF000000u);
}

struct Refusal {
    const char* what;
    const char* xpm;
    const char* reason;
};

// The whole message is compared, so the reported position is tested as well: in "ab" the black a
// passes and b is refused at 1,0.
TEST(IconSource, RefusesWhatTheLookDoesNotAllow) {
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
            // Reached only when nothing was thrown. An exception of an unrelated type is not
            // caught here and fails the test by itself.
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
    // QImage equality also compares the pixel format, so the PNG is brought to the ARGB32 that
    // ReadIconSource returns, whatever format the loader picked.
    EXPECT_EQ(png.convertToFormat(QImage::Format_ARGB32), source)
        << "run make_icon on resources/MAINICON.xpm again";
}

}  // namespace
