#pragma once

#include <cctype>
#include <string>

// A test case's description as a GoogleTest name: letters and digits kept,
// everything else an underscore.
inline std::string TestName(const std::string& description) {
    std::string name;
    for (const char c : description) {
        name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
    }
    return name;
}

// Names parameterised cases by their `what` member.
struct NameByWhat {
    template <class Info>
    std::string operator()(const Info& info) const {
        return TestName(info.param.what);
    }
};

// Names parameterised cases by their position in the table.
struct NameByIndex {
    template <class Info>
    std::string operator()(const Info& info) const {
        return "case" + std::to_string(info.index);
    }
};
