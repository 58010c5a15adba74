#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/TControl.h"
#include "platform/forms/TObject.h"

namespace grayside {
struct FormWidgets;  // the toolkit's side, known to the layer itself (FormWidgets.h)
}  // namespace grayside

// A window made from a stored layout. A derived form names its fields and
// handlers in its constructor (BindField, BindHandler) and then reads its
// layout (ReadLayout): the controls are created by class name, their
// properties set, and each is bound to the field of its name; OnClick values
// name handlers. Any name that does not match is an Exception.
//
// The form owns its controls and its window; the controls' widgets live in the
// window. Its client area scrolls: while it is smaller than the controls'
// extent, scroll bars show the rest.
class TForm : public TObject {
  public:
    ~TForm() override;

    const std::string& ClassName() const { return className_; }
    const std::string& Name() const { return name_; }
    const std::string& Caption() const { return caption_; }

    // The stored place and outer size (frame included) in screen pixels.
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    // Text height of "0" in the window's font, as measured when it was created.
    int MeasuredTextHeight() const { return measuredTextHeight_; }

    void Show();
    void Close();

    // Called once the form's window has been closed (the owner ends the
    // program when its main form closes); nothing by default.
    void SetOnClosed(std::function<void()> onClosed) { onClosed_ = std::move(onClosed); }

    const std::vector<std::unique_ptr<TControl>>& Controls() const { return controls_; }

    const grayside::FormWidgets& Toolkit() const { return *widgets_; }

  protected:
    explicit TForm(std::string className);

    template <class T>
    void BindField(std::string name, T*& field) {
        fields_.push_back({std::move(name), [&field](TControl* control) {
                               field = dynamic_cast<T*>(control);
                               return field != nullptr;
                           }});
    }

    template <class F>
    void BindHandler(std::string name, void (F::*method)(TObject*)) {
        handlers_.emplace(std::move(name), [this, method](TObject* sender) {
            (static_cast<F*>(this)->*method)(sender);
        });
    }

    void ReadLayout(std::string_view text);

  private:
    struct Field {
        std::string name;
        std::function<bool(TControl*)> bind;  // false when the control's class does not fit
        bool bound = false;
    };

    Field* FindField(std::string_view name);
    void FocusFirstControl();

    // The window's life events.
    void WindowShown();
    void WindowActivated();
    void WindowMovedOrResized();
    void WindowClosed();

    std::string className_;
    // As the layout says (ReadLayout).
    std::string name_;
    std::string caption_;
    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    int measuredTextHeight_ = 0;

    bool frameAdjusted_ = false;

    std::vector<Field> fields_;
    std::map<std::string, TNotifyEvent, std::less<>> handlers_;

    std::function<void()> onClosed_;
    // Handed to the controls that fire events: runs each handler as one step
    // of the form (DispatchEvent, which says what that means).
    grayside::Dispatcher dispatcher_;

    std::vector<std::unique_ptr<TControl>> controls_;
    std::vector<TControl*> tabOrder_;  // the focusable controls, first in tab order first
    std::unique_ptr<grayside::FormWidgets> widgets_;
};
