#pragma once

namespace grayside {

// The density layouts are made for, and the character height in pixels of
// the default window font at that density. The application's font and a form
// whose layout names no font height use them.
inline constexpr int kLayoutPixelsPerInch = 96;
inline constexpr int kDefaultFontHeight = 11;

}  // namespace grayside
