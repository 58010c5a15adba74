/*
 * Reads a form's layout text and applies it to the target's window, controls and fields. The
 * form's own properties are first only collected in members, and each child object then becomes a
 * control with its properties set. Colours, font, scaling, extent and tab order follow once the
 * controls exist, as they depend on the collected values or the controls' bounds. An error ends
 * the reading with an exception.
 */
#include "platform/forms/internal/layout/FormLayoutReader.h"

#include <QApplication>
#include <QFontMetrics>
#include <QScrollArea>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>

#include "platform/errors/Exception.h"
#include "platform/forms/TScreen.h"
#include "platform/forms/internal/window/FormWidgets.h"
#include "platform/forms/internal/window/FormWindow.h"
#include "platform/forms/internal/window/WindowFont.h"

namespace grayside {

namespace {

// value * numerator / denominator, rounded to the nearest integer (halves away from zero).
int MulDiv(int value, int numerator, int denominator) {
    // Working in double keeps the product from overflowing int. With -11, 120 and 96 the quotient
    // is -13.75 and the result -14; with 5, 1 and 2 it is 2.5 and the result 3. The denominator
    // must not be 0.
    return static_cast<int>(
        std::lround(static_cast<double>(value) * numerator / static_cast<double>(denominator)));
}

// The system colours a layout may name, as roles of the application's palette.
const std::pair<const char*, QPalette::ColorRole> kSystemColours[] = {
    {"clBtnFace", QPalette::Button},      {"clBtnText", QPalette::ButtonText},
    {"clWindow", QPalette::Base},         {"clWindowText", QPalette::WindowText},
    {"clHighlight", QPalette::Highlight}, {"clHighlightText", QPalette::HighlightedText},
    {"clBtnShadow", QPalette::Dark},      {"clBtnHighlight", QPalette::Light},
};

QPalette::ColorRole SystemColour(const LayoutProperty& property) {
    const std::string& name = LayoutIdentifier(property);
    for (const auto& [colourName, role] : kSystemColours) {
        if (name == colourName) {
            return role;
        }
    }
    // A name outside the table is an error, not a fallback to some default colour; the match is
    // case-sensitive.
    ThrowLayoutError(property.line, "unknown colour " + name);
}

// Guards the values that later serve as divisors in MulDiv: 0 would have no quotient, and a
// negative one would mirror the controls' positions.
int PositiveInteger(const LayoutProperty& property) {
    const int value = LayoutInteger(property);
    if (value <= 0) {
        ThrowLayoutError(property.line, property.name + " must be positive");
    }
    return value;
}

// Negative values pass, since ApplyFontAndScale uses the absolute height; only 0 has no usable
// size.
int NonZeroInteger(const LayoutProperty& property) {
    const int value = LayoutInteger(property);
    if (value == 0) {
        ThrowLayoutError(property.line, property.name + " must not be 0");
    }
    return value;
}

}  // namespace

// The order of the steps matters: scaling needs the finished controls, and the extent needs their
// scaled bounds. The result is moved out of layout_ at the end, so a reader is good for one call.
FormLayout FormLayoutReader::Read(std::string_view text) {
    const LayoutObject root = ParseLayout(text);
    CheckLayoutClass(root);
    layout_.name = root.name;
    for (const LayoutProperty& property : root.properties) {
        SetFormProperty(property);
    }
    for (const LayoutObject& child : root.children) {
        AddControl(child);
    }
    CheckFieldsBound();
    ApplyCaptionAndColours();
    ApplyFontAndScale();
    UpdateExtent();
    OrderTabs();
    PlaceWindow();
    return std::move(layout_);
}

void FormLayoutReader::CheckLayoutClass(const LayoutObject& root) const {
    // Comes before any change to the target, so a layout for another class leaves the form as it
    // was.
    if (root.className != target_.className) {
        ThrowLayoutError(root.line,
                         "the layout is for " + root.className + ", not " + target_.className);
    }
}

void FormLayoutReader::SetFormProperty(const LayoutProperty& property) {
    using Setter = void (*)(FormLayoutReader&, const LayoutProperty&);
    // The properties a form's own object may set.
    static const std::map<std::string, Setter, std::less<>> kProperties = {
        {"Left",
         [](FormLayoutReader& r, const LayoutProperty& p) { r.layout_.left = LayoutInteger(p); }},
        {"Top",
         [](FormLayoutReader& r, const LayoutProperty& p) { r.layout_.top = LayoutInteger(p); }},
        {"Width",
         [](FormLayoutReader& r, const LayoutProperty& p) { r.layout_.width = LayoutInteger(p); }},
        {"Height",
         [](FormLayoutReader& r, const LayoutProperty& p) { r.layout_.height = LayoutInteger(p); }},
        {"Caption",
         [](FormLayoutReader& r, const LayoutProperty& p) { r.layout_.caption = LayoutString(p); }},
        {"Color",
         [](FormLayoutReader& r, const LayoutProperty& p) { r.colour_ = SystemColour(p); }},
        {"Font.Color",
         [](FormLayoutReader& r, const LayoutProperty& p) { r.fontColour_ = SystemColour(p); }},
        {"Font.Charset",
         [](FormLayoutReader&, const LayoutProperty& p) {
             // The locale's character set is the only one: text is Unicode.
             if (LayoutIdentifier(p) != "DEFAULT_CHARSET") {
                 ThrowLayoutError(p.line, "unknown character set " + p.value.text);
             }
         }},
        {"Font.Height",
         [](FormLayoutReader& r, const LayoutProperty& p) { r.font_.height = NonZeroInteger(p); }},
        {"Font.Name",
         [](FormLayoutReader& r, const LayoutProperty& p) { r.font_.name = LayoutString(p); }},
        {"Font.Style", [](FormLayoutReader& r, const LayoutProperty& p) { r.SetFontStyle(p); }},
        {"PixelsPerInch", [](FormLayoutReader& r,
                             const LayoutProperty& p) { r.pixelsPerInch_ = PositiveInteger(p); }},
        {"TextHeight",
         [](FormLayoutReader& r, const LayoutProperty& p) { r.textHeight_ = PositiveInteger(p); }},
        // Controls are always created in the layout's order.
        {"OldCreateOrder", [](FormLayoutReader&, const LayoutProperty& p) { LayoutBoolean(p); }},
    };
    // The table is static and shared by all readers; its lambdas capture nothing and get the
    // reader as an argument instead.
    const auto setter = kProperties.find(property.name);
    if (setter == kProperties.end()) {
        ThrowLayoutError(property.line, target_.className + " has no property " + property.name);
    }
    setter->second(*this, property);
}

void FormLayoutReader::SetFontStyle(const LayoutProperty& property) {
    // Resets the style flags but keeps name and height, which may have been read already. An empty
    // set therefore gives a font with the default flags, and the order of the font properties in
    // the text makes no difference.
    font_ = FontSettings{font_.name, font_.height};
    for (const std::string& style : LayoutSet(property)) {
        if (style == "fsBold") {
            font_.bold = true;
        } else if (style == "fsItalic") {
            font_.italic = true;
        } else if (style == "fsUnderline") {
            font_.underline = true;
        } else if (style == "fsStrikeOut") {
            font_.strikeOut = true;
        } else {
            ThrowLayoutError(property.line, "unknown font style " + style);
        }
    }
}

// The checks that need only the object's description come first, before a widget is made. The
// control joins the target's list last; until then the local unique_ptr owns it and destroys it if
// a property or the binding fails.
void FormLayoutReader::AddControl(const LayoutObject& object) {
    const ControlClass* cls = FindControlClass(object.className);
    if (cls == nullptr) {
        ThrowLayoutError(object.line, "unknown class " + object.className);
    }
    // Nesting stops at one level: controls lie directly in the form's client area.
    if (!object.children.empty()) {
        ThrowLayoutError(object.children.front().line, object.className + " cannot hold controls");
    }
    const auto& controls = target_.controls;
    if (std::any_of(controls.begin(), controls.end(),
                    [&](const auto& control) { return control->Name() == object.name; })) {
        ThrowLayoutError(object.line, "a second object named " + object.name);
    }
    // Together with CheckFieldsBound this pairs objects and fields both ways: no object without a
    // field, no field without an object.
    if (!target_.fields.has(object.name)) {
        ThrowLayoutError(object.line, target_.className + " has no field " + object.name);
    }

    std::unique_ptr<TControl> control =
        cls->create(target_.owner, ControlParent{target_.window.ClientArea()}, target_.dispatcher);
    control->SetName(object.name);
    // Created in layout order, each on top of the ones before.
    control->Toolkit().widget->raise();
    SetControlProperties(*cls, *control, object.properties);
    if (!target_.fields.bind(object.name, *control)) {
        ThrowLayoutError(object.line, "field " + object.name + " of " + target_.className +
                                          " cannot hold a " + object.className);
    }
    target_.controls.push_back(std::move(control));
}

void FormLayoutReader::SetControlProperties(const ControlClass& cls, TControl& control,
                                            const std::vector<LayoutProperty>& properties) const {
    // Setters run in the order of the text, and the first unknown name ends the reading.
    for (const LayoutProperty& property : properties) {
        const auto setter = cls.properties.find(property.name);
        if (setter == cls.properties.end()) {
            ThrowLayoutError(property.line, cls.name + " has no property " + property.name);
        }
        setter->second(control, property, target_.handlers);
    }
}

void FormLayoutReader::CheckFieldsBound() const {
    // Can run only after the last child, which may be the one that fills the field. The error
    // gives no line because the object it misses is not in the text.
    if (const std::string* field = target_.fields.firstUnbound()) {
        throw Exception("Layout error: " + target_.className + " has a field " + *field +
                        " but no object of that name in its layout");
    }
}

void FormLayoutReader::ApplyCaptionAndColours() const {
    FormWindow& window = target_.window;
    window.setWindowTitle(QString::fromStdString(layout_.caption));
    QPalette palette = QApplication::palette();
    // Both colours are taken before the copied palette is changed, so overwriting one role cannot
    // affect the other lookup.
    const QColor background = palette.color(colour_);
    const QColor text = palette.color(fontColour_);
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, text);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.ScrollBox()->viewport()->setAutoFillBackground(true);
    window.ClientArea()->setAutoFillBackground(true);
}

void FormLayoutReader::ApplyFontAndScale() {
    // The font is stored for the layout's density; on this screen it is that
    // many device pixels times its density over the stored one.
    QFont font = WindowFont(font_.name);
    // A stored height of -11 at 96 pixels per inch becomes -14 on a screen of 120, and the font is
    // then 14 pixels high.
    const int height = MulDiv(font_.height, Screen->PixelsPerInch(), pixelsPerInch_);
    // The lower bound matters for tiny fonts: height 1 stored at 240 gives 0 on a screen of 96,
    // and Qt does not accept a pixel size of 0.
    font.setPixelSize(std::max(1, std::abs(height)));
    font.setBold(font_.bold);
    font.setItalic(font_.italic);
    font.setUnderline(font_.underline);
    font.setStrikeOut(font_.strikeOut);
    target_.window.setFont(font);

    const int measured = QFontMetrics(font).height();
    layout_.measuredTextHeight = measured;
    // Equal heights mean a ratio of 1, so the stored bounds already fit.
    if (measured == textHeight_) {
        return;
    }
    for (const auto& control : target_.controls) {
        // Edges are scaled, not sizes, so controls that touched still touch. From text height 13
        // to 16, Left 10 and Width 75 give edges 12 and 105, hence width 93; scaling the width
        // alone would give 92.
        const int left = MulDiv(control->Left(), measured, textHeight_);
        const int top = MulDiv(control->Top(), measured, textHeight_);
        const int right = MulDiv(control->Left() + control->Width(), measured, textHeight_);
        const int bottom = MulDiv(control->Top() + control->Height(), measured, textHeight_);
        control->SetBounds(left, top, right - left, bottom - top);
    }
}

void FormLayoutReader::UpdateExtent() const {
    // Starting at 0 means a form without controls gets an empty client area, and a control wholly
    // left of or above the origin adds nothing.
    int right = 0;
    int bottom = 0;
    for (const auto& control : target_.controls) {
        right = std::max(right, control->Left() + control->Width());
        bottom = std::max(bottom, control->Top() + control->Height());
    }
    target_.window.ClientArea()->setFixedSize(right, bottom);
}

// The focusable controls by their TabOrder, ties in creation order.
void FormLayoutReader::OrderTabs() {
    // The list holds plain pointers; the target's controls own the objects and must outlive it.
    std::vector<TControl*>& order = layout_.tabOrder;
    order.clear();
    for (const auto& control : target_.controls) {
        if (control->CanFocus()) {
            order.push_back(control.get());
        }
    }
    // Stability is what keeps ties in creation order: A, B and C with TabOrder 1, 0 and 0 come out
    // as B, C, A.
    std::stable_sort(order.begin(), order.end(),
                     [](TControl* a, TControl* b) { return a->TabOrder() < b->TabOrder(); });
    // Qt's chain is built pair by pair from the front, each call putting the second widget after
    // the first. Starting at 1 also makes an empty or single-entry list a no-op.
    for (std::size_t i = 1; i < order.size(); ++i) {
        QWidget::setTabOrder(order[i - 1]->Toolkit().widget, order[i]->Toolkit().widget);
    }
}

// Until a window manager adds its frame the outer size is the client's.
void FormLayoutReader::PlaceWindow() const {
    // Position and size are used as stored; ApplyFontAndScale adjusts only the controls' bounds.
    target_.window.move(layout_.left, layout_.top);
    target_.window.resize(layout_.width, layout_.height);
}

}  // namespace grayside
