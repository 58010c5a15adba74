#include "platform/forms/internal/layout/ControlClasses.h"

#include <type_traits>
#include <vector>

#include "platform/forms/TButton.h"
#include "platform/forms/TImage.h"

namespace {

// Adds a property of control class T.
template <class T>
void Add(TControlClass& cls, std::string name,
         std::function<void(T&, const TLayoutProperty&, const TLayoutHandlers&)> set) {
    cls.properties.emplace(
        std::move(name), [set = std::move(set)](TControl& control, const TLayoutProperty& property,
                                                const TLayoutHandlers& handlers) {
            set(static_cast<T&>(control), property, handlers);
        });
}

template <class T>
TControlClass MakeClass(std::string name) {
    TControlClass cls;
    cls.name = std::move(name);
    cls.create = [](TForm& owner, const ControlParent& parent,
                    const TDispatcher& dispatch) -> std::unique_ptr<TControl> {
        if constexpr (std::is_constructible_v<T, TForm&, const ControlParent&, TDispatcher>) {
            return std::make_unique<T>(owner, parent, dispatch);
        } else {
            return std::make_unique<T>(owner, parent);
        }
    };
    Add<TControl>(cls, "Left", [](TControl& c, const TLayoutProperty& p, const TLayoutHandlers&) {
        c.SetLeft(LayoutInteger(p));
    });
    Add<TControl>(cls, "Top", [](TControl& c, const TLayoutProperty& p, const TLayoutHandlers&) {
        c.SetTop(LayoutInteger(p));
    });
    Add<TControl>(cls, "Width", [](TControl& c, const TLayoutProperty& p, const TLayoutHandlers&) {
        c.SetWidth(LayoutInteger(p));
    });
    Add<TControl>(cls, "Height", [](TControl& c, const TLayoutProperty& p, const TLayoutHandlers&) {
        c.SetHeight(LayoutInteger(p));
    });
    return cls;
}

TControlClass ButtonClass() {
    TControlClass cls = MakeClass<TButton>("TButton");
    Add<TButton>(cls, "Caption", [](TButton& b, const TLayoutProperty& p, const TLayoutHandlers&) {
        b.SetCaption(LayoutString(p));
    });
    Add<TButton>(cls, "TabOrder", [](TButton& b, const TLayoutProperty& p, const TLayoutHandlers&) {
        b.SetTabOrder(LayoutInteger(p));
    });
    Add<TButton>(cls, "OnClick",
                 [](TButton& b, const TLayoutProperty& p, const TLayoutHandlers& handlers) {
                     const std::string& name = LayoutIdentifier(p);
                     const TNotifyEvent* handler = handlers.find(name);
                     if (handler == nullptr) {
                         ThrowLayoutError(p.line, handlers.formClass + " has no handler " + name);
                     }
                     b.SetOnClick(*handler);
                 });
    return cls;
}

const std::vector<TControlClass>& Classes() {
    static const std::vector<TControlClass> classes = {MakeClass<TImage>("TImage"), ButtonClass()};
    return classes;
}

}  // namespace

const TControlClass* FindControlClass(std::string_view name) {
    for (const TControlClass& cls : Classes()) {
        if (cls.name == name) {
            return &cls;
        }
    }
    return nullptr;
}
