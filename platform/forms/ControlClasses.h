#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/forms/LayoutText.h"
#include "platform/forms/TControl.h"

class TForm;

// Sets one property of a control from its stored value. The form is there to
// look up event handlers by name.
using TPropertySetter = std::function<void(TControl&, const TLayoutProperty&, const TForm&)>;

// A control class that stored layouts can name: how to create one on a form
// and the table of its properties (those of its base classes included).
struct TControlClass {
    std::string name;
    std::function<std::unique_ptr<TControl>(TForm& owner)> create;
    std::map<std::string, TPropertySetter, std::less<>> properties;
};

// The class of that name, or nullptr when there is none.
const TControlClass* FindControlClass(std::string_view name);
