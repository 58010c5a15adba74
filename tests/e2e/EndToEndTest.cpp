// The real executable under a private Xvfb with no window manager: it opens at
// its place, a key press on the button shows the picture in colour and in
// gray, a missing file brings up the error box, and closing the window ends the
// process with exit code 0.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "imaging/ConvertToGrayscale.h"
#include "platform/bitmap/TBitmap.h"
#include "platform/forms/WindowFont.h"
#include "tools/sample/SamplePicture.h"
#include "tools/xharness/Process.h"
#include "tools/xharness/XClient.h"
#include "tools/xharness/XvfbServer.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Rect = XClient::Rect;

// Where the stored layout puts things: the window on the screen, the picture
// areas in its client area (no window manager, so no frame).
constexpr Rect kWindow{130, 97, 544, 357};
constexpr Rect kImage1{8, 8, 257, 249};
constexpr Rect kImage2{272, 8, 257, 249};

std::uint32_t Packed(const TRgb& c) {
    return (std::uint32_t{c.red} << 16) | (std::uint32_t{c.green} << 8) | c.blue;
}

std::string Hex(std::uint32_t rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "%06X", rgb);
    return text;
}

// The text as a label of the program draws it: the program's font at its
// stored height, black on the given background, with a margin of background
// round it, so that no longer text matches.
QImage RenderedText(const QString& text, QRgb background) {
    constexpr int kMargin = 3;
    QFont font = WindowFont();
    font.setPixelSize(11);
    const QFontMetrics metrics(font);
    QImage image(metrics.horizontalAdvance(text) + 2 * kMargin, metrics.height() + 2 * kMargin,
                 QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(kMargin, kMargin + metrics.ascent(), text);
    return image;
}

// Whether `part` appears somewhere in the captured area, each channel of
// every pixel within a few steps.
bool Contains(const std::vector<std::uint32_t>& pixels, const Rect& area, const QImage& part) {
    const auto close = [](std::uint32_t a, QRgb b) {
        return std::abs(static_cast<int>((a >> 16) & 0xFF) - qRed(b)) <= 8 &&
               std::abs(static_cast<int>((a >> 8) & 0xFF) - qGreen(b)) <= 8 &&
               std::abs(static_cast<int>(a & 0xFF) - qBlue(b)) <= 8;
    };
    for (int top = 0; top + part.height() <= area.height; ++top) {
        for (int left = 0; left + part.width() <= area.width; ++left) {
            bool all = true;
            for (int y = 0; all && y < part.height(); ++y) {
                const auto* row = reinterpret_cast<const QRgb*>(part.constScanLine(y));
                const std::uint32_t* screen =
                    &pixels[static_cast<std::size_t>((top + y) * area.width + left)];
                for (int x = 0; all && x < part.width(); ++x) {
                    all = close(screen[x], row[x]);
                }
            }
            if (all) {
                return true;
            }
        }
    }
    return false;
}

class EndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/grayside-e2e-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        ASSERT_TRUE(bmpgen::WriteRgb24(File(), sample::kWidth, sample::kHeight, sample::ColourAt));
        // What the two areas should show: the file's colours, and their exact gray.
        colour_.LoadFromFile(File());
        gray_ = colour_;
        ConvertToGrayscale(gray_);

        // Text to look for is drawn here, off screen, as the program draws it.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static char name[] = "e2e_tests";
        static char* argv[] = {name, nullptr};
        static int argc = 1;
        toolkit_ = std::make_unique<QGuiApplication>(argc, argv);

        server_ = std::make_unique<XvfbServer>();
        client_ = std::make_unique<XClient>(server_->Display());
    }

    void TearDown() override {
        if (HasFailure()) {
            std::ifstream log(folder_ / "grayside.log");
            std::cerr << "program output:\n"
                      << std::string(std::istreambuf_iterator<char>(log), {}) << "\n";
        }
        program_.reset();
        client_.reset();
        server_.reset();
        toolkit_.reset();
        std::filesystem::remove_all(folder_);
    }

    std::string File() const { return (folder_ / "a07.BMP").string(); }

    Process Start(std::vector<std::string> argv, const std::string& output = {}) {
        Process::Options options;
        options.argv = std::move(argv);
        options.environment = {"DISPLAY=" + server_->Display(), "QT_QPA_PLATFORM=xcb",
                               "XDG_RUNTIME_DIR=" + folder_.string()};
        // Nothing from the caller's desktop may rescale the window.
        options.unsetNames = {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI",
                              "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_STYLE_OVERRIDE"};
        options.workingDirectory = folder_.string();
        options.outputFile = output;
        return Process::Start(options);
    }

    // Runs an X tool to its end; its exit code.
    int Tool(std::vector<std::string> argv) {
        Process tool = Start(std::move(argv), (folder_ / "tools.log").string());
        return tool.WaitFor(10s).value_or(-1);
    }

    void PressKey(const char* key) {
        ASSERT_EQ(Tool({"xdotool", "key", "--clearmodifiers", key}), 0) << key;
    }

    // Polls the screen until the pixel at client point (x, y) has the colour.
    bool WaitForPixel(int x, int y, std::uint32_t rgb, Clock::duration timeout = 10s) {
        const auto deadline = Clock::now() + timeout;
        do {
            if (client_->Capture({kWindow.x + x, kWindow.y + y, 1, 1})[0] == rgb) {
                return true;
            }
            std::this_thread::sleep_for(10ms);
        } while (Clock::now() < deadline);
        return false;
    }

    // A screenshot of the whole screen by ImageMagick's import, read back with
    // our own BMP loader.
    TBitmap Screenshot() {
        const std::string shot = (folder_ / "screen.bmp").string();
        EXPECT_EQ(Tool({"import", "-window", "root", "bmp3:" + shot}), 0);
        TBitmap bitmap;
        bitmap.LoadFromFile(shot);
        std::filesystem::remove(shot);
        return bitmap;
    }

    // Both areas show the picture from their top-left corner, the window's
    // background around it.
    void ExpectPictures(const TBitmap& screen, const char* when) {
        const auto at = [&](const Rect& area, int x, int y) {
            return Packed(screen.Pixel(kWindow.x + area.x + x, kWindow.y + area.y + y));
        };
        const std::uint32_t background = Packed(screen.Pixel(kWindow.x + 2, kWindow.y + 2));
        int wrong = 0;
        for (int y = 0; y < kImage1.height; ++y) {
            for (int x = 0; x < kImage1.width; ++x) {
                const bool inside = x < sample::kWidth && y < sample::kHeight;
                const std::uint32_t left = inside ? Packed(colour_.Pixel(x, y)) : background;
                const std::uint32_t right = inside ? Packed(gray_.Pixel(x, y)) : background;
                for (const auto& [area, want, side] :
                     {std::tuple{kImage1, left, "left"}, std::tuple{kImage2, right, "right"}}) {
                    const std::uint32_t got = at(area, x, y);
                    if (got != want && ++wrong <= 5) {
                        ADD_FAILURE() << when << ": " << side << " area (" << x << "," << y
                                      << ") shows " << Hex(got) << ", expected " << Hex(want);
                    }
                }
            }
        }
        EXPECT_EQ(wrong, 0) << when << ": pixels wrong in the picture areas";
    }

    std::filesystem::path folder_;
    TBitmap colour_;
    TBitmap gray_;
    std::unique_ptr<QGuiApplication> toolkit_;
    std::unique_ptr<XvfbServer> server_;
    std::unique_ptr<XClient> client_;
    std::unique_ptr<Process> program_;
};

TEST_F(EndToEnd, ShowsThePictureInColourAndGrayReportsAMissingFileAndExitsCleanly) {
    client_->WatchTopLevels();
    program_ =
        std::make_unique<Process>(Start({GRAYSIDE_PROGRAM}, (folder_ / "grayside.log").string()));

    // The window opens at its stored place and size, pictures empty.
    const auto form = client_->WaitForMap(
        [&](xcb_window_t w) { return client_->Name(w) == "Form1"; }, Clock::now() + 20s);
    ASSERT_TRUE(form) << "no window \"Form1\" appeared";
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

    // Mapped windows are black on this server until drawn.
    std::uint32_t background = 0;
    for (const auto deadline = Clock::now() + 10s; background == 0 && Clock::now() < deadline;) {
        std::this_thread::sleep_for(10ms);
        background = client_->Capture({kWindow.x + 2, kWindow.y + 2, 1, 1})[0];
    }
    ASSERT_NE(background, 0u) << "the window was not drawn";
    for (const Rect& area : {kImage1, kImage2}) {
        EXPECT_TRUE(WaitForPixel(area.x, area.y, background)) << "picture area not empty at start";
        EXPECT_TRUE(WaitForPixel(area.x + area.width - 1, area.y + area.height - 1, background));
    }

    // The button has the focus from the start: Return runs the command.
    ASSERT_EQ(Tool({"xdotool", "windowfocus", "--sync", std::to_string(*form)}), 0);
    PressKey("Return");
    ASSERT_TRUE(WaitForPixel(kImage2.x, kImage2.y, Packed(gray_.Pixel(0, 0))))
        << "the gray picture did not appear after Return";
    ExpectPictures(Screenshot(), "after Return");

    // Without the file the error box comes up, titled with the program's name,
    // and the pictures stay.
    std::filesystem::remove(File());
    PressKey("space");
    const auto box = client_->WaitForMap(
        [&](xcb_window_t w) { return client_->Name(w) == "grayside"; }, Clock::now() + 10s);
    ASSERT_TRUE(box) << "no error box \"grayside\" appeared for the missing file";
    const std::vector<std::string> types = client_->WindowTypes(*box);
    EXPECT_NE(std::find(types.begin(), types.end(), "_NET_WM_WINDOW_TYPE_DIALOG"), types.end());
    const std::optional<xcb_window_t> owner = client_->TransientFor(*box);
    ASSERT_TRUE(owner) << "the error box names no window it belongs to";
    EXPECT_EQ(*owner, *form) << "the error box belongs to another window than Form1";

    // Its text, found on the screen as the program's font draws it.
    const Rect boxArea = client_->Geometry(*box);
    bool shown = false;
    for (const auto deadline = Clock::now() + 10s; !shown && Clock::now() < deadline;) {
        const std::vector<std::uint32_t> pixels = client_->Capture(boxArea);
        shown = Contains(pixels, boxArea,
                         RenderedText(QString::fromUtf8("不能打开文件 a07.BMP."),
                                      pixels[static_cast<std::size_t>(boxArea.width) + 1]));
        if (!shown) {
            std::this_thread::sleep_for(50ms);
        }
    }
    EXPECT_TRUE(shown) << "the error box does not show \"不能打开文件 a07.BMP.\"";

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
    ASSERT_EQ(Tool({"xdotool", "windowfocus", "--sync", std::to_string(*box)}), 0);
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
