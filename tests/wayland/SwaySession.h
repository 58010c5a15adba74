#pragma once

// A private headless Wayland desktop for the tests: sway on a runtime folder
// of its own, with no output but a 1024 x 768 one in memory, a virtual
// keyboard that stays plugged in (wtype), and the means to look at it:
// sway's window tree (swaymsg) and screenshots (grim).

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"
#include "tools/xharness/Process.h"
#include "tools/xharness/Screen.h"

namespace wayland {

using grayside::Rect;
using grayside::Screen;

// A top-level window as the compositor knows it.
struct View {
    std::string appId;
    std::string title;
    Rect content;  // where its surface lies on the output
};

class SwaySession {
  public:
    // Starts sway in a folder of its own (its runtime folder, config and log,
    // removed at the end) and the keyboard; throws std::runtime_error when
    // either does not come up.
    SwaySession();
    SwaySession(const SwaySession&) = delete;
    SwaySession& operator=(const SwaySession&) = delete;
    ~SwaySession();

    // WAYLAND_DISPLAY for a client: the socket's full path, so that the
    // client may keep a runtime folder of its own.
    const std::string& Display() const { return display_; }

    // Runs a Wayland tool (wtype, grim, swaymsg) to its end, its output into
    // `output` if given; its exit code, -1 when it did not end in time.
    int Tool(std::vector<std::string> argv, const std::string& output = {});
    // The first top-level window whose title is `title`.
    std::optional<View> FindView(const std::string& title);
    // The whole output, by grim.
    Screen Screenshot();
    // The compositor's log, for a failure's report.
    std::string Log() const;

  private:
    const TempFolder temp_{"sway"};
    const std::filesystem::path folder_ = temp_.Path();
    std::string display_;
    std::string ipcSocket_;
    std::optional<Process> sway_;
    std::optional<Process> keyboard_;
};

}  // namespace wayland
