#pragma once

#include <string>

#include "platform/forms/TControl.h"

class TForm;

// A push button with a caption. A mouse click, or Enter or Space without
// Shift, Ctrl or Alt while it has the focus, fires OnClick. Never the
// default or cancel button of its form.
class TButton : public TControl {
  public:
    // The button's widget goes into `parent`, the client area of `owner`;
    // its clicks run through `dispatch`. The form gives it both.
    TButton(TForm& owner, const grayside::ControlParent& parent, grayside::Dispatcher dispatch);
    ~TButton() override;

    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string caption);

    const TNotifyEvent& OnClick() const { return onClick_; }
    void SetOnClick(TNotifyEvent onClick) { onClick_ = std::move(onClick); }

    bool CanFocus() const override { return true; }

    // Fires OnClick through the form's dispatcher, as a click of the user does.
    void Click();

  private:
    grayside::Dispatcher dispatch_;
    std::string caption_;
    TNotifyEvent onClick_;
};
