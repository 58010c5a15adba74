#pragma once

#include <string>
#include <vector>

// What the forms need to know about the screen: its density and the faces of
// the default window font. Both can be overridden (tests lay out a form as it
// would look on another screen or with another face).
class TScreen {
  public:
    // Pixels per inch of the primary screen, or the override when one is set.
    int PixelsPerInch() const;
    void SetPixelsPerInch(int pixelsPerInch) { pixelsPerInch_ = pixelsPerInch; }  // 0: the screen's

    // The faces to try for the default window font, first choice first.
    const std::vector<std::string>& DefaultFontFamilies() const { return defaultFontFamilies_; }
    void SetDefaultFontFamilies(std::vector<std::string> families) {
        defaultFontFamilies_ = std::move(families);
    }

  private:
    int pixelsPerInch_ = 0;
    // First an ordinary proportional face whose text height at a character
    // height of 11 pixels is 11, so that layouts made for 96 dpi show
    // unscaled; where it is missing, the machine's own sans-serif face.
    std::vector<std::string> defaultFontFamilies_ = {"FreeSans", "sans-serif"};
};

extern TScreen* Screen;
