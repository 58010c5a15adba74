// The real executable under a private Xvfb with no window manager: it opens at
// its place, a key press on the button shows the picture in colour and in
// gray, a missing file brings up the error box, and closing the window ends the
// process with exit code 0.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ProgramOnX.h"

namespace e2e {
namespace {

using EndToEnd = ProgramOnX;

TEST_F(EndToEnd, ShowsThePictureInColourAndGrayReportsAMissingFileAndExitsCleanly) {
    // The window opens at its stored place and size, pictures empty.
    const auto form = StartProgram();
    ASSERT_TRUE(form);
    EXPECT_EQ(client_->Geometry(*form), kWindow);
    // The window shows the program's icon.
    const std::vector<XClient::Icon> icons = client_->Icons(*form);
    ASSERT_EQ(icons.size(), 1u) << "the window has no icon, or more than one";
    const QImage icon = QImage(GRAYSIDE_ICON_PNG).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(icons[0].width, icon.width());
    ASSERT_EQ(icons[0].height, icon.height());
    for (int y = 0; y < icon.height(); ++y) {
        for (int x = 0; x < icon.width(); ++x) {
            const QRgb want = icon.pixel(x, y);
            const std::uint32_t got = icons[0].argb[static_cast<std::size_t>(y * icon.width() + x)];
            EXPECT_TRUE(qAlpha(want) == 0 ? (got >> 24) == 0 : got == want) << x << "," << y;
        }
    }

    const std::uint32_t background = client_->Capture({kWindow.x + 2, kWindow.y + 2, 1, 1})[0];
    for (const Rect& area : {kImage1, kImage2}) {
        EXPECT_TRUE(WaitForPixel(area.x, area.y, background)) << "picture area not empty at start";
        EXPECT_TRUE(WaitForPixel(area.x + area.width - 1, area.y + area.height - 1, background));
    }

    // The button has the focus from the start: Return runs the command.
    Focus(*form);
    PressKey("Return");
    ASSERT_TRUE(WaitForPixel(kImage2.x, kImage2.y, Packed(gray_.Pixel(0, 0))))
        << "the gray picture did not appear after Return";
    ExpectPictures(Screenshot(), "after Return");

    // Without the file the error box comes up, titled with the program's name,
    // and the pictures stay.
    std::filesystem::remove(File());
    PressKey("space");
    const auto box = WaitForErrorBox();
    ASSERT_TRUE(box) << "no error box \"grayside\" appeared for the missing file";
    const std::vector<std::string> types = client_->WindowTypes(*box);
    EXPECT_NE(std::find(types.begin(), types.end(), "_NET_WM_WINDOW_TYPE_DIALOG"), types.end());
    const std::optional<xcb_window_t> owner = client_->TransientFor(*box);
    ASSERT_TRUE(owner) << "the error box names no window it belongs to";
    EXPECT_EQ(*owner, *form) << "the error box belongs to another window than Form1";
    // Its text, found on the screen as the program's font draws it.
    EXPECT_TRUE(WaitForText(*box, QString::fromUtf8("不能打开文件 a07.BMP.")))
        << "the error box does not show \"不能打开文件 a07.BMP.\"";

    // While the box is open the main window cannot be closed. The program
    // reads its events in order: once it has answered pings (here to the box)
    // sent after the close request, the second one read in a later round of
    // its event loop than the request, it has dealt with the request.
    client_->RequestClose(*form);
    const bool answered =
        client_->Ping(*box, Clock::now() + 10s) && client_->Ping(*box, Clock::now() + 10s);
    EXPECT_TRUE(program_->Running()) << "the program ended while its error box was open";
    EXPECT_TRUE(client_->IsMapped(*form)) << "Form1 was closed while its error box was open";
    EXPECT_TRUE(client_->IsMapped(*box));
    ASSERT_TRUE(answered) << "the program did not answer pings after the close request";

    // OK has the focus in the box: Return dismisses it.
    Focus(*box);
    PressKey("Return");
    EXPECT_TRUE(client_->WaitForGone(*box, Clock::now() + 10s)) << "the error box stayed open";
    ExpectPictures(Screenshot(), "after the failed press");

    // Closing the window ends the program with exit code 0.
    client_->RequestClose(*form);
    const std::optional<int> exitCode = program_->WaitFor(20s);
    ASSERT_TRUE(exitCode) << "the program still runs after its window was closed";
    EXPECT_EQ(*exitCode, 0);
}

}  // namespace
}  // namespace e2e
