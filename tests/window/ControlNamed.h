#pragma once

#include <string_view>

#include "platform/forms/TControl.h"
#include "platform/forms/TForm.h"

// The control of that name among the form's controls, or nullptr.
inline const TControl* ControlNamed(const TForm& form, std::string_view name) {
    for (const auto& control : form.Controls()) {
        if (control->Name() == name) {
            return control.get();
        }
    }
    return nullptr;
}
