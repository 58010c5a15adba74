// The installed-style program on a Wayland desktop (headless sway), as a user
// of Debian's default session meets it: Qt picks its Wayland platform by
// itself, the compositor knows the window by the desktop entry's name, a held
// Space runs the command once, both pictures come out exact on the screen, and
// closing the window ends the program with 0.

#include <sys/inotify.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include "SwaySession.h"
#include "tests/support/ExpectedSample.h"
#include "tests/support/TempFolder.h"
#include "tools/sample/SamplePicture.h"
#include "tools/xharness/Process.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using grayside::ExpectedSample;
using wayland::Rect;
using wayland::Screen;

// The picture areas in the window's client area, as the stored layout has them.
constexpr Rect kImage1{8, 8, 257, 249};
constexpr Rect kImage2{272, 8, 257, 249};

std::uint32_t Packed(const bmpgen::Rgb& c) {
    return (std::uint32_t{c.red} << 16) | (std::uint32_t{c.green} << 8) | c.blue;
}

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// How often a07.BMP has been opened: every run of the command opens it once.
// Closes are watched too, only because the kernel merges an unread event with
// an identical one that follows it.
class OpenCounter {
  public:
    explicit OpenCounter(const std::string& file) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ < 0 || inotify_add_watch(fd_, file.c_str(), IN_OPEN | IN_CLOSE) < 0) {
            ADD_FAILURE() << "cannot watch " << file;
        }
    }
    OpenCounter(const OpenCounter&) = delete;
    OpenCounter& operator=(const OpenCounter&) = delete;
    ~OpenCounter() { ::close(fd_); }

    int Count() {
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                count_ += (event->mask & IN_OPEN) != 0 ? 1 : 0;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return count_;
    }

  private:
    int fd_;
    int count_ = 0;
};

class OnWayland : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directory(runtime());
        std::filesystem::permissions(runtime(), std::filesystem::perms::owner_all);
        ASSERT_TRUE(bmpgen::WriteRgb24(File(), sample::kWidth, sample::kHeight, sample::ColourAt));
        session_.emplace();
    }

    void TearDown() override {
        if (HasFailure()) {
            std::cerr << "program output:\n" << ReadAll(folder_ / "grayside.log") << "\n";
            if (session_) {
                std::cerr << "compositor output:\n" << session_->Log() << "\n";
            }
        }
        program_.reset();
        session_.reset();
    }

    std::string File() const { return (folder_ / "a07.BMP").string(); }
    std::filesystem::path runtime() const { return folder_ / "runtime"; }

    // As a Wayland session starts it: no X display, no platform chosen.
    void StartProgram() {
        Process::Options options;
        options.argv = {GRAYSIDE_PROGRAM};
        options.environment = {"WAYLAND_DISPLAY=" + session_->Display(), "XDG_SESSION_TYPE=wayland",
                               "XDG_RUNTIME_DIR=" + runtime().string()};
        options.unsetNames = {"DISPLAY",          "QT_QPA_PLATFORM",
                              "QT_SCALE_FACTOR",  "QT_SCREEN_SCALE_FACTORS",
                              "QT_FONT_DPI",      "QT_AUTO_SCREEN_SCALE_FACTOR",
                              "QT_STYLE_OVERRIDE"};
        options.workingDirectory = folder_.string();
        options.outputFile = (folder_ / "grayside.log").string();
        program_.emplace(Process::Start(options));
    }

    std::optional<wayland::View> WaitForView(const std::string& title) {
        for (const auto deadline = Clock::now() + 20s; Clock::now() < deadline;) {
            if (auto view = session_->FindView(title)) {
                return view;
            }
            std::this_thread::sleep_for(50ms);
        }
        return std::nullopt;
    }

    // Pixels of the two areas that differ from `colour` and its gray at the
    // top left, the window's background round them; with `none`, from the
    // background all over.
    int WrongPixels(const Screen& screen, const Rect& window, bool none, std::string& first) {
        if (screen.pixels.empty()) {
            first = "no screenshot";
            return -1;
        }
        const std::uint32_t background = screen.At(window.x + 2, window.y + 2);
        int wrong = 0;
        for (int y = 0; y < kImage1.height; ++y) {
            for (int x = 0; x < kImage1.width; ++x) {
                const bool inside = !none && x < sample::kWidth && y < sample::kHeight;
                const std::uint32_t left = inside ? Packed(colour_.Pixel(x, y)) : background;
                const std::uint32_t right = inside ? Packed(gray_.Pixel(x, y)) : background;
                for (const auto& [area, want] :
                     {std::pair{kImage1, left}, std::pair{kImage2, right}}) {
                    const std::uint32_t got =
                        screen.At(window.x + area.x + x, window.y + area.y + y);
                    if (got != want && wrong++ == 0) {
                        char text[96];
                        std::snprintf(text, sizeof text,
                                      "area at %d,%d (%d,%d) shows %06X, not %06X", area.x, area.y,
                                      x, y, got, want);
                        first = text;
                    }
                }
            }
        }
        return wrong;
    }

    // Polls the screen until the areas show what they should; the pixels
    // still wrong after `timeout`.
    int WaitForPictures(const Rect& window, bool none, std::string& first) {
        int wrong = -1;
        for (const auto deadline = Clock::now() + 10s; Clock::now() < deadline;) {
            if ((wrong = WrongPixels(session_->Screenshot(), window, none, first)) == 0) {
                break;
            }
            std::this_thread::sleep_for(100ms);
        }
        return wrong;
    }

    const TempFolder temp_{"wayland"};
    const std::filesystem::path folder_ = temp_.Path();
    // What the areas should show, from the sample's own pixels.
    const ExpectedSample colour_{ExpectedSample::Kind::Colour};
    const ExpectedSample gray_{ExpectedSample::Kind::Gray};
    std::optional<wayland::SwaySession> session_;
    std::optional<Process> program_;
};

TEST_F(OnWayland, RunsNativelyAHeldSpaceShowsBothPicturesOnceAndClosingExitsWithZero) {
    OpenCounter opens(File());
    StartProgram();
    const auto view = WaitForView("Form1");
    ASSERT_TRUE(view) << "no window \"Form1\" appeared";
    // The compositor finds the desktop entry, and with it the icon, by this name.
    EXPECT_EQ(view->appId + ".desktop", std::filesystem::path(GRAYSIDE_DESKTOP_ENTRY).filename());
    std::string first;
    EXPECT_EQ(WaitForPictures(view->content, true, first), 0) << "at start: " << first;
    ASSERT_EQ(opens.Count(), 0) << "the file was read before any key";

    // Pressed, held for a second and a half (repeating 100 times a second
    // meanwhile), let go.
    ASSERT_EQ(session_->Tool({"wtype", "-P", "space", "-s", "1500", "-p", "space"}), 0);
    const auto released = Clock::now();
    while (opens.Count() == 0 && Clock::now() < released + 10s) {
        std::this_thread::sleep_for(10ms);
    }
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(opens.Count(), 1) << "Space held down ran the command " << opens.Count() << " times";
    EXPECT_EQ(WaitForPictures(view->content, false, first), 0) << "after Space: " << first;

    ASSERT_EQ(
        session_->Tool({"swaymsg", "[title=\"Form1\"]", "kill"}, (folder_ / "kill.log").string()),
        0);
    EXPECT_EQ(program_->WaitFor(10s), std::optional<int>(0)) << "closing did not end it with 0";
    // Nothing on its standard error: no missing plugin, no fallback to X11.
    EXPECT_EQ(ReadAll(folder_ / "grayside.log"), "");
}

}  // namespace
