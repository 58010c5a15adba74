#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/xharness/Screen.h"

// A small X client for watching and driving the top-level windows of other
// programs on a server without a window manager.
class XClient {
  public:
    using Rect = grayside::Rect;
    using Clock = std::chrono::steady_clock;

    // Throws std::runtime_error when the display cannot be reached.
    explicit XClient(const std::string& display);

    // From now on, learn of top-level windows being mapped and unmapped (and
    // receive the answers to Ping). Call it before starting the program to be
    // watched, so no event is missed.
    void WatchTopLevels();

    // Waits for a top-level window to be mapped that `match` accepts (checked
    // when it is mapped); nothing when the deadline passes first.
    std::optional<xcb_window_t> WaitForMap(const std::function<bool(xcb_window_t)>& match,
                                           Clock::time_point deadline);

    // Polls until the window is no longer mapped (or no longer exists).
    bool WaitForGone(xcb_window_t window, Clock::time_point deadline);

    std::string Name(xcb_window_t window);  // _NET_WM_NAME, else WM_NAME
    // A property's bytes as they are stored ("WM_ICON_NAME"); empty when unset.
    std::string Text(xcb_window_t window, const char* property);
    bool IsMapped(xcb_window_t window);
    Rect Geometry(xcb_window_t window);  // position on the screen, size of the window
    std::optional<xcb_window_t> TransientFor(xcb_window_t window);
    std::vector<std::string> WindowTypes(xcb_window_t window);  // atom names

    // The icons the window offers in _NET_WM_ICON, each ARGB, row by row.
    struct Icon {
        int width = 0;
        int height = 0;
        std::vector<std::uint32_t> argb;
    };
    std::vector<Icon> Icons(xcb_window_t window);

    // The screen's pixels in `area`, 0xRRGGBB row by row from the top left.
    // Expects the 24-bit true-colour visual that XvfbServer sets up.
    std::vector<std::uint32_t> Capture(const Rect& area);

    // The window manager's close request (WM_DELETE_WINDOW), as a close button sends it.
    void RequestClose(xcb_window_t window);

    // The window manager's _NET_WM_PING: true once the window's program has
    // answered, that is, has read everything sent to it before; false when
    // the deadline passes first. Needs WatchTopLevels.
    bool Ping(xcb_window_t window, Clock::time_point deadline);

  private:
    struct Disconnect {
        void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
    };

    xcb_atom_t Atom(const char* name);
    std::string AtomName(xcb_atom_t atom);
    std::vector<std::uint8_t> Property(xcb_window_t window, xcb_atom_t property,
                                       xcb_atom_t* type = nullptr);

    std::unique_ptr<xcb_connection_t, Disconnect> connection_;
    xcb_window_t root_ = 0;
    std::uint32_t pings_ = 0;  // tells one ping's answer from another's
};
