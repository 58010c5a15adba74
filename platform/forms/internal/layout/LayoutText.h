#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace grayside {

// The stored layout of a form, as read from its text:
//
//   object Form1: TForm1
//     Caption = 'Form1'
//     Font.Style = []
//     object Button2: TButton
//       Left = 200
//       OnClick = Button2Click
//     end
//   end
//
// Values are integers, 'quoted strings' ('' for a quote), identifiers
// (True, clBtnFace, handler names) or sets of identifiers in brackets.
struct LayoutValue {
    enum class Kind { Integer, String, Identifier, Set };
    Kind kind = Kind::Integer;
    std::int64_t integer = 0;
    std::string text;                // String and Identifier
    std::vector<std::string> items;  // Set
};

struct LayoutProperty {
    std::string name;
    LayoutValue value;
    int line = 0;
};

struct LayoutObject {
    std::string name;
    std::string className;
    int line = 0;
    std::vector<LayoutProperty> properties;
    std::vector<LayoutObject> children;
};

// Parses one top-level object; throws Exception naming the line of any error.
LayoutObject ParseLayout(std::string_view text);

// Typed access to a property's value; each throws Exception naming the
// property and its line when the value is of another kind or out of range.
int LayoutInteger(const LayoutProperty& property);
const std::string& LayoutString(const LayoutProperty& property);
const std::string& LayoutIdentifier(const LayoutProperty& property);
bool LayoutBoolean(const LayoutProperty& property);
const std::vector<std::string>& LayoutSet(const LayoutProperty& property);

// "line 12: " + message, as an Exception.
[[noreturn]] void ThrowLayoutError(int line, const std::string& message);

}  // namespace grayside
