#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/forms/TControl.h"
#include "platform/forms/TObject.h"
#include "platform/forms/internal/layout/LayoutText.h"

class TForm;

namespace grayside {

// The event handlers of the form whose layout is read, by name, for the
// properties that name one.
struct LayoutHandlers {
    const std::string& formClass;
    std::function<const TNotifyEvent*(std::string_view name)> find;
};

// Sets one property of a control from its stored value.
using PropertySetter = std::function<void(TControl&, const LayoutProperty&, const LayoutHandlers&)>;

// A control class that stored layouts can name: how to create one on a form,
// in the form's client area and with the dispatcher its events go through,
// and the table of its properties (those of its base classes included).
struct ControlClass {
    std::string name;
    std::function<std::unique_ptr<TControl>(TForm& owner, const ControlParent& parent,
                                            const Dispatcher& dispatch)>
        create;
    std::map<std::string, PropertySetter, std::less<>> properties;
};

// The class of that name, or nullptr when there is none.
const ControlClass* FindControlClass(std::string_view name);

}  // namespace grayside
