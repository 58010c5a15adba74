/*
 * Reads XPM without parsing the C around it: only the quoted strings count, taken in order as
 * header, colour entries and pixel rows. The colour table has to be filled before the rows, since
 * each row character is looked up in it. The strings are views into the caller's text, which must
 * outlive the call, while the returned picture owns its pixels.
 */
#include "tools/icon/Xpm.h"

#include <array>
#include <charconv>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

// The quoted strings of the file, in order; C comments are skipped.
std::vector<std::string_view> QuotedStrings(std::string_view text) {
    std::vector<std::string_view> strings;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, 2, "/*") == 0) {
            const std::size_t end = text.find("*/", i + 2);
            if (end == std::string_view::npos) {
                throw std::runtime_error("unterminated comment");
            }
            i = end + 2;
        } else if (text[i] == '"') {
            const std::size_t end = text.find('"', i + 1);
            if (end == std::string_view::npos) {
                throw std::runtime_error("unterminated string");
            }
            strings.push_back(text.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            ++i;
        }
    }
    return strings;
}

// Removes what it read from the caller's view, so repeated calls walk along the header: "5 3 4 1"
// yields 5, 3, 4 and 1. Zero, negative, missing and overflowing numbers all throw.
int ParseInt(std::string_view& rest) {
    while (!rest.empty() && rest.front() == ' ') {
        rest.remove_prefix(1);
    }
    int value = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    if (error != std::errc() || value <= 0) {
        throw std::runtime_error("bad number in the XPM header");
    }
    rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
    return value;
}

std::uint32_t ParseColour(std::string_view text) {
    if (text == "None") {
        return 0;
    }
    if (text.size() != 7 || text[0] != '#') {
        throw std::runtime_error("colour must be #RRGGBB or None: " + std::string(text));
    }
    std::uint32_t rgb = 0;
    const auto [end, error] = std::from_chars(text.data() + 1, text.data() + 7, rgb, 16);
    // The end test catches digits that stop early: "#12G456" parses as 12 without an error code.
    if (error != std::errc() || end != text.data() + 7) {
        throw std::runtime_error("bad colour: " + std::string(text));
    }
    return 0xFF000000u | rgb;
}

}  // namespace

RgbaImage ParseXpm(std::string_view text) {
    const std::vector<std::string_view> strings = QuotedStrings(text);
    if (strings.empty()) {
        throw std::runtime_error("no XPM header");
    }
    std::string_view header = strings[0];
    RgbaImage image;
    image.width = ParseInt(header);
    image.height = ParseInt(header);
    const int colours = ParseInt(header);
    if (ParseInt(header) != 1) {
        throw std::runtime_error("only one character per pixel is supported");
    }
    // The lookups below rely on this count. The header "5 3 4 1" calls for 1 + 4 + 3 = 8 strings.
    if (strings.size() != 1 + static_cast<std::size_t>(colours + image.height)) {
        throw std::runtime_error("XPM has the wrong number of rows");
    }

    // Optional entries tell an undefined character from None, whose value is 0.
    std::array<std::optional<std::uint32_t>, 256> table{};
    for (int c = 0; c < colours; ++c) {
        const std::string_view entry = strings[1 + c];
        if (entry.size() < 5 || entry.substr(1, 3) != " c ") {
            throw std::runtime_error("colour entry must read \"X c VALUE\": " + std::string(entry));
        }
        // The cast keeps characters above 127 from becoming negative indexes where char is signed.
        // The key may be a space, as in "  c None", and a repeated key takes the later colour.
        table[static_cast<unsigned char>(entry[0])] = ParseColour(entry.substr(4));
    }

    image.pixels.reserve(static_cast<std::size_t>(image.width) * image.height);
    for (int y = 0; y < image.height; ++y) {
        const std::string_view row = strings[1 + colours + y];
        if (row.size() != static_cast<std::size_t>(image.width)) {
            throw std::runtime_error("row " + std::to_string(y) + " has the wrong width");
        }
        for (const char ch : row) {
            const auto& colour = table[static_cast<unsigned char>(ch)];
            if (!colour) {
                throw std::runtime_error(std::string("undefined pixel character '") + ch + "'");
            }
            image.pixels.push_back(*colour);
        }
    }
    return image;
}
