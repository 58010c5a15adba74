#pragma once

#include <string>
#include <vector>

// What the forms need to know about the screen: its density and the faces of
// the default window font. `Screen` is the primary screen as the toolkit
// reports it; whoever needs a form laid out as another screen would show it
// (a test, say) points `Screen` at a TScreen of its own for that time.
class TScreen {
  public:
    virtual ~TScreen() = default;

    // Pixels per inch of the primary screen.
    virtual int PixelsPerInch() const;

    // The faces to try for the default window font, first choice first: an
    // ordinary proportional face whose text height at a character height of
    // 11 pixels is 11, so that layouts made for 96 dpi show unscaled; where
    // it is missing, the machine's own sans-serif face.
    virtual const std::vector<std::string>& DefaultFontFamilies() const;
};

extern TScreen* Screen;
