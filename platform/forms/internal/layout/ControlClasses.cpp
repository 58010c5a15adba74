/*
 * Builds the table of control classes, each with a factory and a map of setters keyed by property
 * name. MakeClass supplies the factory and the position and size properties; ButtonClass adds the
 * button's own. A caller looks a class up with FindControlClass, creates a control with it and
 * then runs a setter for each stored property.
 */
#include "platform/forms/internal/layout/ControlClasses.h"

#include <type_traits>
#include <vector>

#include "platform/forms/TButton.h"
#include "platform/forms/TImage.h"

namespace grayside {

namespace {

// Adds a property of control class T.
template <class T>
void Add(ControlClass& cls, std::string name,
         std::function<void(T&, const LayoutProperty&, const LayoutHandlers&)> set) {
    // The typed setter is wrapped in one that takes any TControl. The static_cast is unchecked, so
    // a class's setters may be run only on controls made by its own create. As emplace keeps an
    // existing entry, adding a name twice leaves the first setter in force.
    cls.properties.emplace(std::move(name),
                           [set = std::move(set)](TControl& control, const LayoutProperty& property,
                                                  const LayoutHandlers& handlers) {
                               set(static_cast<T&>(control), property, handlers);
                           });
}

template <class T>
ControlClass MakeClass(std::string name) {
    ControlClass cls;
    cls.name = std::move(name);
    cls.create = [](TForm& owner, const ControlParent& parent,
                    const Dispatcher& dispatch) -> std::unique_ptr<TControl> {
        // Decided at compile time: a class whose constructor takes a dispatcher receives it,
        // another is built without.
        if constexpr (std::is_constructible_v<T, TForm&, const ControlParent&, Dispatcher>) {
            return std::make_unique<T>(owner, parent, dispatch);
        } else {
            return std::make_unique<T>(owner, parent);
        }
    };
    // TControl is spelled out because the template argument cannot be deduced from a lambda.
    Add<TControl>(cls, "Left", [](TControl& c, const LayoutProperty& p, const LayoutHandlers&) {
        c.SetLeft(LayoutInteger(p));
    });
    Add<TControl>(cls, "Top", [](TControl& c, const LayoutProperty& p, const LayoutHandlers&) {
        c.SetTop(LayoutInteger(p));
    });
    Add<TControl>(cls, "Width", [](TControl& c, const LayoutProperty& p, const LayoutHandlers&) {
        c.SetWidth(LayoutInteger(p));
    });
    Add<TControl>(cls, "Height", [](TControl& c, const LayoutProperty& p, const LayoutHandlers&) {
        c.SetHeight(LayoutInteger(p));
    });
    return cls;
}

ControlClass ButtonClass() {
    ControlClass cls = MakeClass<TButton>("TButton");
    Add<TButton>(cls, "Caption", [](TButton& b, const LayoutProperty& p, const LayoutHandlers&) {
        b.SetCaption(LayoutString(p));
    });
    Add<TButton>(cls, "TabOrder", [](TButton& b, const LayoutProperty& p, const LayoutHandlers&) {
        b.SetTabOrder(LayoutInteger(p));
    });
    Add<TButton>(cls, "OnClick",
                 [](TButton& b, const LayoutProperty& p, const LayoutHandlers& handlers) {
                     const std::string& name = LayoutIdentifier(p);
                     const TNotifyEvent* handler = handlers.find(name);
                     if (handler == nullptr) {
                         ThrowLayoutError(p.line, handlers.formClass + " has no handler " + name);
                     }
                     b.SetOnClick(*handler);
                 });
    return cls;
}

const std::vector<ControlClass>& Classes() {
    // Built on first use and not changed afterwards, so the pointers FindControlClass returns stay
    // valid.
    static const std::vector<ControlClass> classes = {MakeClass<TImage>("TImage"), ButtonClass()};
    return classes;
}

}  // namespace

const ControlClass* FindControlClass(std::string_view name) {
    for (const ControlClass& cls : Classes()) {
        if (cls.name == name) {
            return &cls;
        }
    }
    return nullptr;
}

}  // namespace grayside
