#pragma once

#include <string>

#include "tools/xharness/Process.h"

// A private X server (Xvfb) on a display number it picks itself, with no
// window manager; stopped when the object goes.
class XvfbServer {
  public:
    // Throws std::runtime_error when Xvfb cannot be started or does not come up.
    explicit XvfbServer(int width = 1024, int height = 768);

    // ":N", for DISPLAY.
    const std::string& Display() const { return display_; }

  private:
    std::string display_;  // before process_: its start fills this in
    Process process_;
};
