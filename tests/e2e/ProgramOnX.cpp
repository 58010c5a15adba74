/*
 * Gives each test a private X server, a client connected to it and, once StartProgram is called,
 * the running program, which is then judged by pixels captured from the screen. SetUp must have
 * finished before anything is started, because Start takes the display and the leak options from
 * it. Input goes through short-lived xdotool processes, while the waiting methods poll the screen
 * until a deadline. Expected text is drawn in this process by Qt's off-screen platform and
 * searched for in the captures.
 */
#include "ProgramOnX.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <thread>
#include <tuple>

#include "platform/forms/internal/window/WindowFont.h"
#include "tools/sample/SamplePicture.h"

namespace e2e {

namespace {

std::string Hex(std::uint32_t rgb) {
    // Six digits and the terminator fit a colour whose top byte is 0: 0xFF gives "0000FF".
    char text[8];
    std::snprintf(text, sizeof text, "%06X", rgb);
    return text;
}

// The text as a label of the program draws it: the program's font at its
// stored height, black on the given background, with a margin of background
// round it, so that no longer text matches.
QImage RenderedText(const QString& text, QRgb background) {
    constexpr int kMargin = 3;
    // Fonts need a living QGuiApplication, so this works only between the creation of toolkit_ in
    // SetUp and its release in TearDown.
    QFont font = grayside::WindowFont();
    // A size in pixels does not depend on the screen's resolution, which may differ between the
    // off-screen platform and the X server.
    font.setPixelSize(11);
    const QFontMetrics metrics(font);
    QImage image(metrics.horizontalAdvance(text) + 2 * kMargin, metrics.height() + 2 * kMargin,
                 QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // drawText takes the baseline, not the top edge, hence the added ascent.
    painter.drawText(kMargin, kMargin + metrics.ascent(), text);
    return image;
}

// Whether `part` appears somewhere in the captured area, each channel of
// every pixel within a few steps.
bool Contains(const std::vector<std::uint32_t>& pixels, const Rect& area, const QImage& part) {
    const auto close = [](std::uint32_t a, QRgb b) {
        // The casts keep the subtraction signed. A channel of 0x10 matches 0x18 but not 0x19.
        return std::abs(static_cast<int>((a >> 16) & 0xFF) - qRed(b)) <= 8 &&
               std::abs(static_cast<int>((a >> 8) & 0xFF) - qGreen(b)) <= 8 &&
               std::abs(static_cast<int>(a & 0xFF) - qBlue(b)) <= 8;
    };
    // A part larger than the area gives no position to try, and the result is false.
    for (int top = 0; top + part.height() <= area.height; ++top) {
        for (int left = 0; left + part.width() <= area.width; ++left) {
            bool all = true;
            for (int y = 0; all && y < part.height(); ++y) {
                const auto* row = reinterpret_cast<const QRgb*>(part.constScanLine(y));
                // Captured pixels lie row by row without padding, so `pixels` must hold width
                // times height entries of `area`.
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

// The leak checker's options for the programs a test starts, its list of
// suppressions read from a copy in `folder`: a program run as a user of its
// own may not reach the build's tree (a build under /root), and a checker
// that cannot read its list ends the program with an error.
std::string LeakOptionsReadableFrom(const std::filesystem::path& folder) {
    const char* inherited = std::getenv("LSAN_OPTIONS");
    std::string options = inherited != nullptr ? inherited : "";
    const std::string key = "suppressions=";
    const std::size_t at = options.find(key);
    if (at == std::string::npos) {
        return options;
    }
    const std::size_t from = at + key.size();
    // For "suppressions=/b/l.supp:verbosity=1", from is 13 and end is 22, so the path is the 9
    // characters between. Without a colon end is npos, and substr and replace both run to the end
    // of the string.
    const std::size_t end = options.find(':', from);
    const std::filesystem::path list = options.substr(from, end - from);
    const std::filesystem::path copy = folder / list.filename();
    // Throws when the list cannot be copied, which fails the test in SetUp before any program
    // starts.
    std::filesystem::copy_file(list, copy, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(copy, std::filesystem::perms(0644));
    return options.replace(from, end == std::string::npos ? end : end - from, copy.string());
}

}  // namespace

std::uint32_t Packed(const bmpgen::Rgb& c) {
    // Red 0x12, green 0x34 and blue 0x56 give 0x123456. The top byte stays 0, which matters
    // because callers compare the whole value.
    return (std::uint32_t{c.red} << 16) | (std::uint32_t{c.green} << 8) | c.blue;
}

void ProgramOnX::SetUp() {
    ASSERT_TRUE(bmpgen::WriteRgb24(File(), sample::kWidth, sample::kHeight, sample::ColourAt));

    // Text to look for is drawn here, off screen, as the program draws it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps referring to argc and argv for as long as it lives, so they are static
    // rather than locals of SetUp.
    static char name[] = "e2e_tests";
    static char* argv[] = {name, nullptr};
    static int argc = 1;
    // The platform is chosen during construction, so the variable has to be set before this. Start
    // gives child processes xcb instead.
    toolkit_ = std::make_unique<QGuiApplication>(argc, argv);

    leakOptions_ = LeakOptionsReadableFrom(folder_);
    server_ = std::make_unique<XvfbServer>();
    client_ = std::make_unique<XClient>(server_->Display());
}

void ProgramOnX::TearDown() {
    if (HasFailure()) {
        std::ifstream log(folder_ / "grayside.log");
        std::cerr << "program output:\n"
                  << std::string(std::istreambuf_iterator<char>(log), {}) << "\n";
    }
    // The program and the client go before the server they are connected to. Resetting an empty
    // pointer does nothing, so this also works after SetUp stopped early.
    program_.reset();
    client_.reset();
    server_.reset();
    toolkit_.reset();
}

Process ProgramOnX::Start(std::vector<std::string> argv, const std::string& output) {
    Process::Options options;
    options.argv = std::move(argv);
    options.environment = {"DISPLAY=" + server_->Display(), "QT_QPA_PLATFORM=xcb",
                           "XDG_RUNTIME_DIR=" + folder_.string(), "LSAN_OPTIONS=" + leakOptions_};
    // Nothing from the caller's desktop may rescale the window.
    options.unsetNames = {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI",
                          "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_STYLE_OVERRIDE"};
    options.workingDirectory = folder_.string();
    options.outputFile = output;
    return Process::Start(options);
}

std::optional<xcb_window_t> ProgramOnX::StartProgram(std::vector<std::string> prefix) {
    // Watching begins before the program starts, so that a window mapped at once is not missed.
    client_->WatchTopLevels();
    // The program comes last: a prefix of taskset, -c, 3 runs it under taskset, and an empty
    // prefix runs it directly.
    prefix.push_back(GRAYSIDE_PROGRAM);
    program_ = std::make_unique<Process>(Start(prefix, (folder_ / "grayside.log").string()));
    const auto form = client_->WaitForMap(
        [&](xcb_window_t w) { return client_->Name(w) == "Form1"; }, Clock::now() + 20s);
    if (!form) {
        ADD_FAILURE() << "no window \"Form1\" appeared";
        return std::nullopt;
    }
    // Mapped windows are black on this server until drawn.
    for (const auto deadline = Clock::now() + 10s; Clock::now() < deadline;) {
        // Any colour but black at this point counts as drawn, so the window's background must not
        // be black.
        if (client_->Capture({kWindow.x + 2, kWindow.y + 2, 1, 1})[0] != 0) {
            return form;
        }
        std::this_thread::sleep_for(10ms);
    }
    ADD_FAILURE() << "the window was not drawn";
    return std::nullopt;
}

int ProgramOnX::Tool(std::vector<std::string> argv) {
    Process tool = Start(std::move(argv), (folder_ / "tools.log").string());
    // A tool that gives no exit code in time yields -1, which callers see as a failure.
    return tool.WaitFor(10s).value_or(-1);
}

void ProgramOnX::PressKey(const char* key) {
    ASSERT_EQ(Tool({"xdotool", "key", "--clearmodifiers", key}), 0) << key;
}

void ProgramOnX::Focus(xcb_window_t window) {
    // With --sync the tool waits for the focus to change, so a key pressed next reaches this
    // window.
    ASSERT_EQ(Tool({"xdotool", "windowfocus", "--sync", std::to_string(window)}), 0);
}

bool ProgramOnX::WaitForPixel(int x, int y, std::uint32_t rgb, Clock::duration timeout) {
    const auto deadline = Clock::now() + timeout;
    do {
        if (client_->Capture({kWindow.x + x, kWindow.y + y, 1, 1})[0] == rgb) {
            return true;
        }
        std::this_thread::sleep_for(10ms);
    } while (Clock::now() < deadline);
    return false;
}

std::optional<xcb_window_t> ProgramOnX::WaitForErrorBox(Clock::duration timeout) {
    return client_->WaitForMap([&](xcb_window_t w) { return client_->Name(w) == "grayside"; },
                               Clock::now() + timeout);
}

bool ProgramOnX::WaitForText(xcb_window_t window, const QString& text, Clock::duration timeout) {
    // Read once, so the window must not move or change size during the wait.
    const Rect area = client_->Geometry(window);
    for (const auto deadline = Clock::now() + timeout;;) {
        const std::vector<std::uint32_t> pixels = client_->Capture(area);
        // The background is sampled anew from pixel (1, 1) of each capture, as the window may not
        // be drawn yet: at width 200 that is index 201.
        if (Contains(pixels, area,
                     RenderedText(text, pixels[static_cast<std::size_t>(area.width + 1)]))) {
            return true;
        }
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(50ms);
    }
}

Screen ProgramOnX::Screenshot() {
    return Screen{kWindow.width, kWindow.height, client_->Capture(kWindow)};
}

void ProgramOnX::ExpectPictures(const Screen& screen, const char* when) {
    const auto at = [&](const Rect& area, int x, int y) {
        return screen.At(area.x + x, area.y + y);
    };
    // Taken from the same capture, near the window's corner, which must lie outside both picture
    // areas.
    const std::uint32_t background = screen.At(2, 2);
    int wrong = 0;
    for (int y = 0; y < kImage1.height; ++y) {
        for (int x = 0; x < kImage1.width; ++x) {
            const bool inside = x < sample::kWidth && y < sample::kHeight;
            const std::uint32_t left = inside ? Packed(colour_.Pixel(x, y)) : background;
            const std::uint32_t right = inside ? Packed(gray_.Pixel(x, y)) : background;
            for (const auto& [area, want, side] :
                 {std::tuple{kImage1, left, "left"}, std::tuple{kImage2, right, "right"}}) {
                const std::uint32_t got = at(area, x, y);
                // Every mismatch is counted but only the first five are described: 12 wrong pixels
                // give five messages, then the total below.
                if (got != want && ++wrong <= 5) {
                    ADD_FAILURE() << when << ": " << side << " area (" << x << "," << y
                                  << ") shows " << Hex(got) << ", expected " << Hex(want);
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0) << when << ": pixels wrong in the picture areas";
}

}  // namespace e2e
