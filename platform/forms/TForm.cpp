#include "platform/forms/TForm.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPalette>
#include <QScrollArea>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>

#include "platform/errors/Exception.h"
#include "platform/forms/ControlClasses.h"
#include "platform/forms/EventDispatch.h"
#include "platform/forms/FormWidgets.h"
#include "platform/forms/FormWindow.h"
#include "platform/forms/TScreen.h"
#include "platform/forms/WindowFont.h"

namespace {

// value * numerator / denominator, rounded to the nearest integer (halves away from zero).
int MulDiv(int value, int numerator, int denominator) {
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

QPalette::ColorRole SystemColour(std::string_view name) {
    for (const auto& [colourName, role] : kSystemColours) {
        if (name == colourName) {
            return role;
        }
    }
    return QPalette::Button;  // names are checked when they are read
}

const std::string& SystemColourName(const TLayoutProperty& property) {
    const std::string& name = LayoutIdentifier(property);
    for (const auto& entry : kSystemColours) {
        if (name == entry.first) {
            return name;
        }
    }
    ThrowLayoutError(property.line, "unknown colour " + name);
}

int PositiveInteger(const TLayoutProperty& property) {
    const int value = LayoutInteger(property);
    if (value <= 0) {
        ThrowLayoutError(property.line, property.name + " must be positive");
    }
    return value;
}

int NonZeroInteger(const TLayoutProperty& property) {
    const int value = LayoutInteger(property);
    if (value == 0) {
        ThrowLayoutError(property.line, property.name + " must not be 0");
    }
    return value;
}

}  // namespace

TForm::TForm(std::string className)
    : className_(std::move(className)),
      dispatcher_(
          [this](TObject* sender, const TNotifyEvent& handler) { Dispatch(sender, handler); }),
      widgets_(std::make_unique<FormWidgets>()) {
    widgets_->window = std::make_unique<FormWindow>(
        FormWindow::Events{[this] { WindowShown(); }, [this] { WindowActivated(); },
                           [this] { WindowMovedOrResized(); }, [this] { WindowClosed(); }});
}

// The window and every widget in it go first; the controls only refer to them.
TForm::~TForm() = default;

void TForm::Dispatch(TObject* sender, const TNotifyEvent& handler) const {
    DispatchEvent(controls_, widgets_->window.get(), sender, handler);
}

TControl* TForm::FindControl(std::string_view name) const {
    for (const auto& control : controls_) {
        if (control->Name() == name) {
            return control.get();
        }
    }
    return nullptr;
}

const TNotifyEvent* TForm::FindHandler(std::string_view name) const {
    const auto found = handlers_.find(name);
    return found != handlers_.end() ? &found->second : nullptr;
}

void TForm::ReadLayout(std::string_view text) {
    const TLayoutObject root = ParseLayout(text);
    CheckLayoutClass(root);
    name_ = root.name;
    for (const TLayoutProperty& property : root.properties) {
        SetFormProperty(property);
    }
    for (const TLayoutObject& child : root.children) {
        AddControl(child);
    }
    CheckFieldsBound();
    ApplyCaptionAndColours();
    ApplyFontAndScale();
    UpdateExtent();
    OrderTabs();
    PlaceWindow();
}

void TForm::CheckLayoutClass(const TLayoutObject& root) const {
    if (root.className != className_) {
        ThrowLayoutError(root.line, "the layout is for " + root.className + ", not " + className_);
    }
}

void TForm::CheckFieldsBound() const {
    for (const Field& field : fields_) {
        if (!field.bound) {
            throw Exception("Layout error: " + className_ + " has a field " + field.name +
                            " but no object of that name in its layout");
        }
    }
}

// The focusable controls by their TabOrder, ties in creation order.
void TForm::OrderTabs() {
    tabOrder_.clear();
    for (const auto& control : controls_) {
        if (control->CanFocus()) {
            tabOrder_.push_back(control.get());
        }
    }
    std::stable_sort(tabOrder_.begin(), tabOrder_.end(),
                     [](TControl* a, TControl* b) { return a->TabOrder() < b->TabOrder(); });
    for (std::size_t i = 1; i < tabOrder_.size(); ++i) {
        QWidget::setTabOrder(tabOrder_[i - 1]->Toolkit().widget, tabOrder_[i]->Toolkit().widget);
    }
}

// Until a window manager adds its frame the outer size is the client's.
void TForm::PlaceWindow() {
    widgets_->window->move(left_, top_);
    widgets_->window->resize(width_, height_);
}

void TForm::SetFormProperty(const TLayoutProperty& property) {
    using Setter = void (*)(TForm&, const TLayoutProperty&);
    // The properties a form's own object may set.
    static const std::map<std::string, Setter, std::less<>> kProperties = {
        {"Left", [](TForm& f, const TLayoutProperty& p) { f.left_ = LayoutInteger(p); }},
        {"Top", [](TForm& f, const TLayoutProperty& p) { f.top_ = LayoutInteger(p); }},
        {"Width", [](TForm& f, const TLayoutProperty& p) { f.width_ = LayoutInteger(p); }},
        {"Height", [](TForm& f, const TLayoutProperty& p) { f.height_ = LayoutInteger(p); }},
        {"Caption", [](TForm& f, const TLayoutProperty& p) { f.caption_ = LayoutString(p); }},
        {"Color", [](TForm& f, const TLayoutProperty& p) { f.colour_ = SystemColourName(p); }},
        {"Font.Color",
         [](TForm& f, const TLayoutProperty& p) { f.fontColour_ = SystemColourName(p); }},
        {"Font.Charset",
         [](TForm&, const TLayoutProperty& p) {
             // The locale's character set is the only one: text is Unicode.
             if (LayoutIdentifier(p) != "DEFAULT_CHARSET") {
                 ThrowLayoutError(p.line, "unknown character set " + p.value.text);
             }
         }},
        {"Font.Height",
         [](TForm& f, const TLayoutProperty& p) { f.font_.height = NonZeroInteger(p); }},
        {"Font.Name", [](TForm& f, const TLayoutProperty& p) { f.font_.name = LayoutString(p); }},
        {"Font.Style", [](TForm& f, const TLayoutProperty& p) { SetFontStyle(f.font_, p); }},
        {"PixelsPerInch",
         [](TForm& f, const TLayoutProperty& p) { f.pixelsPerInch_ = PositiveInteger(p); }},
        {"TextHeight",
         [](TForm& f, const TLayoutProperty& p) { f.textHeight_ = PositiveInteger(p); }},
        // Controls are always created in the layout's order.
        {"OldCreateOrder", [](TForm&, const TLayoutProperty& p) { LayoutBoolean(p); }},
    };
    const auto setter = kProperties.find(property.name);
    if (setter == kProperties.end()) {
        ThrowLayoutError(property.line, className_ + " has no property " + property.name);
    }
    setter->second(*this, property);
}

void TForm::SetFontStyle(FontSettings& font, const TLayoutProperty& property) {
    font = FontSettings{font.name, font.height};
    for (const std::string& style : LayoutSet(property)) {
        if (style == "fsBold") {
            font.bold = true;
        } else if (style == "fsItalic") {
            font.italic = true;
        } else if (style == "fsUnderline") {
            font.underline = true;
        } else if (style == "fsStrikeOut") {
            font.strikeOut = true;
        } else {
            ThrowLayoutError(property.line, "unknown font style " + style);
        }
    }
}

void TForm::AddControl(const TLayoutObject& object) {
    const TControlClass* cls = FindControlClass(object.className);
    if (cls == nullptr) {
        ThrowLayoutError(object.line, "unknown class " + object.className);
    }
    if (!object.children.empty()) {
        ThrowLayoutError(object.children.front().line, object.className + " cannot hold controls");
    }
    if (FindControl(object.name) != nullptr) {
        ThrowLayoutError(object.line, "a second object named " + object.name);
    }
    const auto field = std::find_if(fields_.begin(), fields_.end(),
                                    [&](const Field& f) { return f.name == object.name; });
    if (field == fields_.end()) {
        ThrowLayoutError(object.line, className_ + " has no field " + object.name);
    }

    std::unique_ptr<TControl> control =
        cls->create(*this, ControlParent{widgets_->window->ClientArea()}, dispatcher_);
    control->SetName(object.name);
    // Created in layout order, each on top of the ones before.
    control->Toolkit().widget->raise();
    SetControlProperties(*cls, *control, object.properties);
    if (!field->bind(control.get())) {
        ThrowLayoutError(object.line, "field " + object.name + " of " + className_ +
                                          " cannot hold a " + object.className);
    }
    field->bound = true;
    controls_.push_back(std::move(control));
}

void TForm::SetControlProperties(const TControlClass& cls, TControl& control,
                                 const std::vector<TLayoutProperty>& properties) const {
    const TLayoutHandlers handlers{className_,
                                   [this](std::string_view name) { return FindHandler(name); }};
    for (const TLayoutProperty& property : properties) {
        const auto setter = cls.properties.find(property.name);
        if (setter == cls.properties.end()) {
            ThrowLayoutError(property.line, cls.name + " has no property " + property.name);
        }
        setter->second(control, property, handlers);
    }
}

void TForm::ApplyCaptionAndColours() {
    FormWindow& window = *widgets_->window;
    window.setWindowTitle(QString::fromStdString(caption_));
    QPalette palette = QApplication::palette();
    const QColor background = palette.color(SystemColour(colour_));
    const QColor text = palette.color(SystemColour(fontColour_));
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, text);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    widgets_->window->ScrollBox()->viewport()->setAutoFillBackground(true);
    widgets_->window->ClientArea()->setAutoFillBackground(true);
}

void TForm::ApplyFontAndScale() {
    // The font is stored for the layout's density; on this screen it is that
    // many device pixels times its density over the stored one.
    QFont font = WindowFont(font_.name);
    const int height = MulDiv(font_.height, Screen->PixelsPerInch(), pixelsPerInch_);
    font.setPixelSize(std::max(1, std::abs(height)));
    font.setBold(font_.bold);
    font.setItalic(font_.italic);
    font.setUnderline(font_.underline);
    font.setStrikeOut(font_.strikeOut);
    widgets_->window->setFont(font);

    measuredTextHeight_ = QFontMetrics(font).height();
    if (measuredTextHeight_ == textHeight_) {
        return;
    }
    for (const auto& control : controls_) {
        const int left = MulDiv(control->Left(), measuredTextHeight_, textHeight_);
        const int top = MulDiv(control->Top(), measuredTextHeight_, textHeight_);
        const int right =
            MulDiv(control->Left() + control->Width(), measuredTextHeight_, textHeight_);
        const int bottom =
            MulDiv(control->Top() + control->Height(), measuredTextHeight_, textHeight_);
        control->SetBounds(left, top, right - left, bottom - top);
    }
}

void TForm::UpdateExtent() {
    int right = 0;
    int bottom = 0;
    for (const auto& control : controls_) {
        right = std::max(right, control->Left() + control->Width());
        bottom = std::max(bottom, control->Top() + control->Height());
    }
    widgets_->window->ClientArea()->setFixedSize(right, bottom);
}

void TForm::Show() {
    widgets_->window->show();
}

void TForm::Close() {
    widgets_->window->close();
}

void TForm::FocusFirstControl() {
    if (widgets_->window->focusWidget() != nullptr) {
        return;
    }
    if (!tabOrder_.empty()) {
        tabOrder_.front()->Toolkit().widget->setFocus(Qt::ActiveWindowFocusReason);
    }
}

void TForm::WindowShown() {
    FocusFirstControl();
    WindowMovedOrResized();
}

void TForm::WindowActivated() {
    FocusFirstControl();
}

void TForm::WindowMovedOrResized() {
    // The stored size includes the frame. The frame is known only once a
    // window manager has put one around the shown window: then make the
    // client smaller by it, once.
    if (frameAdjusted_ || !widgets_->window->isVisible()) {
        return;
    }
    const QSize frame = widgets_->window->frameGeometry().size();
    const QSize client = widgets_->window->geometry().size();
    const int extraWidth = frame.width() - client.width();
    const int extraHeight = frame.height() - client.height();
    if (extraWidth <= 0 && extraHeight <= 0) {
        return;
    }
    frameAdjusted_ = true;
    widgets_->window->resize(width_ - extraWidth, height_ - extraHeight);
    widgets_->window->move(left_, top_);
}

void TForm::WindowClosed() {
    if (onClosed_) {
        onClosed_();
    }
}
