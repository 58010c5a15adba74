#pragma once

#include <QPalette>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/TControl.h"
#include "platform/forms/TObject.h"
#include "platform/forms/internal/layout/ControlClasses.h"
#include "platform/forms/internal/layout/LayoutText.h"
#include "platform/forms/internal/window/FontDefaults.h"

class TForm;

namespace grayside {

class FormWindow;

// The form's published fields, by name, for the objects of its layout.
struct LayoutFields {
    std::function<bool(std::string_view name)> has;
    // Points the field of that name (one that `has`) at `control`; false
    // when it cannot hold the control's class.
    std::function<bool(std::string_view name, TControl& control)> bind;
    // The name of a field no object was bound to, or nullptr when there is none.
    std::function<const std::string*()> firstUnbound;
};

// What a form lends the reader of its layout for one read (TForm::ReadLayout):
// its class, its window, the list that owns its controls, the dispatcher
// their events go through, and its fields and handlers by name. The reader
// knows the form through this alone.
struct LayoutTarget {
    const std::string& className;
    TForm& owner;
    FormWindow& window;
    std::vector<std::unique_ptr<TControl>>& controls;  // in creation order
    const Dispatcher& dispatcher;
    LayoutFields fields;
    LayoutHandlers handlers;
};

// What a layout says of the form itself; the form keeps it.
struct FormLayout {
    std::string name;
    std::string caption;
    // The place and outer size (frame included); a layout that leaves the
    // size out gets 320 x 240.
    int left = 0;
    int top = 0;
    int width = 320;
    int height = 240;
    int measuredTextHeight = 0;       // of the window's font, on this screen
    std::vector<TControl*> tabOrder;  // the focusable controls, first in tab order first
};

// Reads a form's stored layout (TForm::ReadLayout): the form's own
// properties, then its controls, created by class name, given their
// properties and bound to the fields of their names; OnClick values name
// handlers. Then the window takes the caption, the colours and the font,
// the controls are scaled to the font as measured on this screen, and the
// tab order and the window's place are set. Any name that does not match is
// an Exception naming the line.
class FormLayoutReader {
  public:
    explicit FormLayoutReader(const LayoutTarget& target) : target_(target) {}

    FormLayout Read(std::string_view text);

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
    void ApplyFontAndScale();
    void UpdateExtent() const;
    void OrderTabs();
    void PlaceWindow() const;

    const LayoutTarget& target_;
    FormLayout layout_;
    // What the layout says of the form's density, text and colours; the
    // form keeps only what it shows.
    int pixelsPerInch_ = kLayoutPixelsPerInch;
    int textHeight_ = kDefaultFontHeight;
    QPalette::ColorRole colour_ = QPalette::Button;          // clBtnFace
    QPalette::ColorRole fontColour_ = QPalette::WindowText;  // clWindowText
    FontSettings font_;
};

}  // namespace grayside
