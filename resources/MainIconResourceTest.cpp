// The icon is embedded in whatever links grayside_resources, under the name
// the window layer looks for.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QIcon>
#include <QImage>

TEST(MainIconResource, IsEmbeddedAs32By32Picture) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "resource_tests";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);

    const QImage png(":/MAINICON");
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(png.size(), QSize(32, 32));

    const QIcon icon(":/MAINICON");
    EXPECT_FALSE(icon.isNull());
    EXPECT_EQ(icon.pixmap(32, 32).size(), QSize(32, 32));
}
