#pragma once

#include <memory>
#include <string>

#include "platform/forms/TObject.h"

namespace grayside {
struct ControlWidget;  // the toolkit's side, known to the layer itself (FormWidgets.h)
struct ControlParent;
}  // namespace grayside
class TForm;

// A control on a form: a name, a rectangle in the form's client area, and the
// toolkit widget that shows it. The form owns the control; the widget belongs
// to the form's widget tree, and the control only refers to it.
class TControl : public TObject {
  public:
    ~TControl() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string name);

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int left) { SetBounds(left, top_, width_, height_); }
    void SetTop(int top) { SetBounds(left_, top, width_, height_); }
    void SetWidth(int width) { SetBounds(left_, top_, width, height_); }
    void SetHeight(int height) { SetBounds(left_, top_, width_, height); }
    void SetBounds(int left, int top, int width, int height);

    // Whether the control takes part in keyboard focus and the tab order.
    virtual bool CanFocus() const { return false; }
    int TabOrder() const { return tabOrder_; }
    void SetTabOrder(int tabOrder) { tabOrder_ = tabOrder; }

    // The form the control is on.
    TForm& Owner() const { return owner_; }

    const grayside::ControlWidget& Toolkit() const { return *widget_; }

  protected:
    // `widget` refers to the control's widget, already a child in `owner`'s tree.
    TControl(TForm& owner, std::unique_ptr<grayside::ControlWidget> widget);

  private:
    TForm& owner_;
    std::unique_ptr<grayside::ControlWidget> widget_;
    std::string name_;
    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    int tabOrder_ = -1;
};
