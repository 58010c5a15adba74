#pragma once

#include <QPalette>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/internal/layout/LayoutText.h"
#include "platform/forms/internal/window/FontDefaults.h"

class TControl;
class TForm;

namespace grayside {

struct ControlClass;

// Reads a form's stored layout into the form (TForm::ReadLayout): the form's
// own properties, then its controls, created by class name, given their
// properties and bound to the fields of their names; OnClick values name
// handlers. Then the window takes the caption, the colours and the font,
// the controls are scaled to the font as measured on this screen, and the
// tab order and the window's place are set. Any name that does not match is
// an Exception naming the line.
class FormLayoutReader {
  public:
    explicit FormLayoutReader(TForm& form) : form_(form) {}

    void Read(std::string_view text);

  private:
    struct FontSettings {
        std::string name;
        int height = -kDefaultFontHeight;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        bool strikeOut = false;
    };

    void CheckLayoutClass(const LayoutObject& root) const;
    void SetFormProperty(const LayoutProperty& property);
    void SetFontStyle(const LayoutProperty& property);
    void AddControl(const LayoutObject& object);
    void SetControlProperties(const ControlClass& cls, TControl& control,
                              const std::vector<LayoutProperty>& properties) const;
    void CheckFieldsBound() const;
    void ApplyCaptionAndColours() const;
    void ApplyFontAndScale() const;
    void UpdateExtent() const;
    void OrderTabs() const;
    void PlaceWindow() const;

    TForm& form_;
    // What the layout says of the form's density, text and colours; the
    // form keeps only what it shows.
    int pixelsPerInch_ = kLayoutPixelsPerInch;
    int textHeight_ = kDefaultFontHeight;
    QPalette::ColorRole colour_ = QPalette::Button;          // clBtnFace
    QPalette::ColorRole fontColour_ = QPalette::WindowText;  // clWindowText
    FontSettings font_;
};

}  // namespace grayside
