#pragma once

// The fixture of the end-to-end tests: the real executable started in a folder
// of its own under a private Xvfb with no window manager, and the means to
// drive it (xdotool) and to look at the screen (our X client). What the screen
// should show comes from the sample's own pixels and the reference gray.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QString>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/ExpectedSample.h"
#include "tests/support/StoredLayout.h"
#include "tests/support/TempFolder.h"
#include "tools/xharness/Process.h"
#include "tools/xharness/XClient.h"
#include "tools/xharness/XvfbServer.h"

namespace e2e {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using grayside::ExpectedSample;
using grayside::Rect;
using grayside::Screen;

// Where the stored layout puts things: the window on the screen, the picture
// areas in its client area (no window manager, so no frame).
inline Rect Stored(const char* name) {
    const StoredBounds b = StoredLayoutBounds(name);
    return {b.left, b.top, b.width, b.height};
}
inline const Rect kWindow = Stored("Form1");
inline const Rect kImage1 = Stored("Image1");
inline const Rect kImage2 = Stored("Image2");

std::uint32_t Packed(const bmpgen::Rgb& colour);

class ProgramOnX : public ::testing::Test {
  protected:
    // The sample picture as a07.BMP in the folder, the X server and our client.
    void SetUp() override;
    void TearDown() override;

    std::string File() const { return (folder_ / "a07.BMP").string(); }

    // Starts a program in the folder, on the private display.
    Process Start(std::vector<std::string> argv, const std::string& output = {});
    // Starts grayside (after `prefix`, a command that runs it, if given) and
    // waits for its window "Form1" to be mapped and drawn.
    std::optional<xcb_window_t> StartProgram(std::vector<std::string> prefix = {});

    // Runs an X tool to its end; its exit code.
    int Tool(std::vector<std::string> argv);
    void PressKey(const char* key);
    void Focus(xcb_window_t window);

    // Polls the screen until the pixel at client point (x, y) has the colour.
    bool WaitForPixel(int x, int y, std::uint32_t rgb, Clock::duration timeout = 10s);
    // Polls until the error box "grayside" is mapped; nothing after `timeout`.
    std::optional<xcb_window_t> WaitForErrorBox(Clock::duration timeout = 10s);
    // Polls the window until it shows `text` as the program's font draws it.
    bool WaitForText(xcb_window_t window, const QString& text, Clock::duration timeout = 10s);

    // The window's area of the screen, read from the X server.
    Screen Screenshot();
    // Both areas show the sample's colours and their gray from their top-left
    // corner, the window's background around them.
    void ExpectPictures(const Screen& screen, const char* when);

    const TempFolder temp_{"e2e"};
    const std::filesystem::path folder_ = temp_.Path();
    const ExpectedSample colour_{ExpectedSample::Kind::Colour};
    const ExpectedSample gray_{ExpectedSample::Kind::Gray};
    std::string leakOptions_;  // for the programs started, as SetUp made them readable
    std::unique_ptr<QGuiApplication> toolkit_;
    std::unique_ptr<XvfbServer> server_;
    std::unique_ptr<XClient> client_;
    std::unique_ptr<Process> program_;
};

}  // namespace e2e
