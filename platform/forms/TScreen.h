#pragma once

#include <string>

// What the forms need to know about the screen: its density and the face of
// the default window font. Both can be overridden (tests lay out a form as it
// would look on another screen or with another face).
class TScreen {
  public:
    // Pixels per inch of the primary screen, or the override when one is set.
    int PixelsPerInch() const;
    void SetPixelsPerInch(int pixelsPerInch) { pixelsPerInch_ = pixelsPerInch; }  // 0: the screen's

    const std::string& DefaultFontName() const { return defaultFontName_; }
    void SetDefaultFontName(std::string name) { defaultFontName_ = std::move(name); }

  private:
    int pixelsPerInch_ = 0;
    // An ordinary proportional face whose text height at a character height of
    // 11 pixels is 11, so that layouts made for 96 dpi show unscaled.
    std::string defaultFontName_ = "FreeSans";
};

extern TScreen* Screen;
