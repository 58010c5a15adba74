#pragma once

// Where the main window's stored layout (app/Unit1.layout) puts the window
// and its controls, read from the layout the program is built with, so that
// tests which need a place take it from there instead of repeating it.

#include <stdexcept>
#include <string>

#include "app/Unit1Layout.h"
#include "platform/forms/internal/layout/LayoutText.h"

struct StoredBounds {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The stored bounds of `name`: "Form1" for the window (on the screen, its outer
// size), a control's name for the control (in the client area).
inline StoredBounds StoredLayoutBounds(const std::string& name) {
    const grayside::LayoutObject root = grayside::ParseLayout(Unit1Layout());
    const grayside::LayoutObject* object = root.name == name ? &root : nullptr;
    for (const grayside::LayoutObject& child : root.children) {
        if (child.name == name) {
            object = &child;
        }
    }
    if (object == nullptr) {
        throw std::runtime_error("the stored layout has no object " + name);
    }
    StoredBounds bounds;
    for (const grayside::LayoutProperty& property : object->properties) {
        int* field = property.name == "Left"     ? &bounds.left
                     : property.name == "Top"    ? &bounds.top
                     : property.name == "Width"  ? &bounds.width
                     : property.name == "Height" ? &bounds.height
                                                 : nullptr;
        if (field != nullptr) {
            *field = grayside::LayoutInteger(property);
        }
    }
    return bounds;
}
