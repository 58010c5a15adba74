#pragma once

#include <functional>

// Root of the component classes: anything that can be the sender of an event.
class TObject {
  public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};

// An event handler: a method of the form, called with the control that fired.
using TNotifyEvent = std::function<void(TObject* Sender)>;

namespace grayside {

// Runs an event handler for its sender: how a control fires its events.
using Dispatcher = std::function<void(TObject* sender, const TNotifyEvent& handler)>;

}  // namespace grayside
