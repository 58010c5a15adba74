// Application::Run with the real main window: it shows the window, goes on
// after an error box, and returns once the window is closed, with the form
// released. Its own process, since Run ends the toolkit.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <filesystem>

#include "app/Unit1.h"
#include "platform/forms/TApplication.h"
#include "platform/forms/internal/window/Widgets.h"
#include "tests/window/ModalBox.h"

namespace {

// White-box: the layer's own toolkit side.
using namespace grayside;

TEST(ApplicationRun, ShowsTheMainWindowAndEndsWhenItIsClosed) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir folder;  // without "a07.BMP"
    ASSERT_TRUE(folder.isValid());
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path().toStdString());

    TApplication application;
    Application->Initialize();
    Application->CreateForm<TForm1>(Form1);
    ASSERT_NE(Form1, nullptr);
    EXPECT_EQ(Application->MainForm(), Form1);
    EXPECT_FALSE(WindowOf(*Form1)->isVisible());

    bool shown = false;
    std::vector<SeenBox> boxes;
    bool stayedOpen = false;
    QTimer::singleShot(0, [&] {
        shown = WindowOf(*Form1)->isVisible();
        boxes = WatchMessageBoxes([&] { Form1->Button2->Click(); },
                                  [&] {
                                      Form1->Close();
                                      stayedOpen = WindowOf(*Form1)->isVisible();
                                  });
        Form1->Close();
    });
    Application->Run();

    EXPECT_TRUE(shown);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.front().text, QString::fromUtf8("不能打开文件 a07.BMP."));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(Form1, nullptr);
    EXPECT_EQ(Application->MainForm(), nullptr);
    std::filesystem::current_path(previous);
}

}  // namespace
