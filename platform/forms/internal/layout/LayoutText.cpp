#include "platform/forms/internal/layout/LayoutText.h"

#include <cctype>
#include <limits>

#include "platform/errors/Exception.h"

namespace grayside {

namespace {

bool IsIdentifierStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_';
}

bool IsIdentifierPart(char c) {
    return IsIdentifierStart(c) || std::isdigit(static_cast<unsigned char>(c)) != 0 || c == '.';
}

struct Token {
    enum class Kind { End, Identifier, Integer, String, Symbol };
    Kind kind = Kind::End;
    std::string text;
    std::int64_t integer = 0;
    int line = 1;
};

class Lexer {
  public:
    explicit Lexer(std::string_view text) : text_(text) {}

    Token Next() {
        SkipBlanks();
        Token token;
        token.line = line_;
        if (pos_ >= text_.size()) {
            return token;
        }
        const char c = text_[pos_];
        if (IsIdentifierStart(c)) {
            token.kind = Token::Kind::Identifier;
            while (pos_ < text_.size() && IsIdentifierPart(text_[pos_])) {
                token.text += text_[pos_++];
            }
        } else if (std::isdigit(static_cast<unsigned char>(c)) != 0 || c == '-') {
            token.kind = Token::Kind::Integer;
            token.integer = ReadInteger(token.line);
        } else if (c == '\'') {
            token.kind = Token::Kind::String;
            token.text = ReadString(token.line);
        } else {
            token.kind = Token::Kind::Symbol;
            token.text = std::string(1, c);
            ++pos_;
        }
        return token;
    }

  private:
    void SkipBlanks() {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (std::isspace(static_cast<unsigned char>(c)) != 0) {
                ++pos_;
            } else {
                return;
            }
        }
    }

    std::int64_t ReadInteger(int line) {
        const bool negative = text_[pos_] == '-';
        if (negative) {
            ++pos_;
        }
        if (pos_ >= text_.size() || std::isdigit(static_cast<unsigned char>(text_[pos_])) == 0) {
            ThrowLayoutError(line, "a number is expected after '-'");
        }
        // The sign decides the limit: -2147483648 fits, 2147483648 does not.
        const std::int64_t most = negative ? -std::int64_t{std::numeric_limits<std::int32_t>::min()}
                                           : std::numeric_limits<std::int32_t>::max();
        std::int64_t value = 0;
        while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_])) != 0) {
            value = value * 10 + (text_[pos_++] - '0');
            if (value > most) {
                ThrowLayoutError(line, "number too large");
            }
        }
        return negative ? -value : value;
    }

    std::string ReadString(int line) {
        std::string value;
        ++pos_;  // opening quote
        for (;;) {
            if (pos_ >= text_.size() || text_[pos_] == '\n') {
                ThrowLayoutError(line, "string not closed");
            }
            if (text_[pos_] == '\'') {
                if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
                    value += '\'';
                    pos_ += 2;
                    continue;
                }
                ++pos_;
                return value;
            }
            value += text_[pos_++];
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

class Parser {
  public:
    explicit Parser(std::string_view text) : lexer_(text) { Advance(); }

    LayoutObject ParseDocument() {
        LayoutObject root = ParseObject();
        if (current_.kind != Token::Kind::End) {
            ThrowLayoutError(current_.line, "text after the end of the form");
        }
        return root;
    }

  private:
    void Advance() { current_ = lexer_.Next(); }

    bool IsWord(const char* word) const {
        return current_.kind == Token::Kind::Identifier && current_.text == word;
    }

    bool IsSymbol(char symbol) const {
        return current_.kind == Token::Kind::Symbol && current_.text[0] == symbol;
    }

    std::string ExpectIdentifier(const char* what) {
        if (current_.kind != Token::Kind::Identifier) {
            ThrowLayoutError(current_.line, std::string(what) + " expected");
        }
        std::string text = current_.text;
        Advance();
        return text;
    }

    void ExpectSymbol(char symbol) {
        if (!IsSymbol(symbol)) {
            ThrowLayoutError(current_.line, std::string("'") + symbol + "' expected");
        }
        Advance();
    }

    LayoutObject ParseObject() {
        if (!IsWord("object")) {
            ThrowLayoutError(current_.line, "'object' expected");
        }
        LayoutObject object;
        object.line = current_.line;
        Advance();
        object.name = ExpectIdentifier("object name");
        ExpectSymbol(':');
        object.className = ExpectIdentifier("class name");
        for (;;) {
            if (current_.kind == Token::Kind::End) {
                ThrowLayoutError(object.line, "object " + object.name + " has no 'end'");
            }
            if (IsWord("end")) {
                Advance();
                return object;
            }
            if (IsWord("object")) {
                object.children.push_back(ParseObject());
                continue;
            }
            LayoutProperty property;
            property.line = current_.line;
            property.name = ExpectIdentifier("property name");
            ExpectSymbol('=');
            property.value = ParseValue();
            object.properties.push_back(std::move(property));
        }
    }

    LayoutValue ParseValue() {
        LayoutValue value;
        switch (current_.kind) {
            case Token::Kind::Integer:
                value.kind = LayoutValue::Kind::Integer;
                value.integer = current_.integer;
                break;
            case Token::Kind::String:
                value.kind = LayoutValue::Kind::String;
                value.text = current_.text;
                break;
            case Token::Kind::Identifier:
                value.kind = LayoutValue::Kind::Identifier;
                value.text = current_.text;
                break;
            case Token::Kind::Symbol:
                if (IsSymbol('[')) {
                    Advance();
                    value.kind = LayoutValue::Kind::Set;
                    while (!IsSymbol(']')) {
                        value.items.push_back(ExpectIdentifier("set element"));
                        if (!IsSymbol(']')) {
                            ExpectSymbol(',');
                        }
                    }
                    break;
                }
                [[fallthrough]];
            case Token::Kind::End:
                ThrowLayoutError(current_.line, "value expected");
        }
        Advance();
        return value;
    }

    Lexer lexer_;
    Token current_;
};

[[noreturn]] void ThrowKindError(const LayoutProperty& property, const char* kind) {
    ThrowLayoutError(property.line, "property " + property.name + " needs " + kind);
}

}  // namespace

void ThrowLayoutError(int line, const std::string& message) {
    throw Exception("Layout error, line " + std::to_string(line) + ": " + message);
}

LayoutObject ParseLayout(std::string_view text) {
    return Parser(text).ParseDocument();
}

int LayoutInteger(const LayoutProperty& property) {
    if (property.value.kind != LayoutValue::Kind::Integer) {
        ThrowKindError(property, "an integer");
    }
    return static_cast<int>(property.value.integer);
}

const std::string& LayoutString(const LayoutProperty& property) {
    if (property.value.kind != LayoutValue::Kind::String) {
        ThrowKindError(property, "a quoted string");
    }
    return property.value.text;
}

const std::string& LayoutIdentifier(const LayoutProperty& property) {
    if (property.value.kind != LayoutValue::Kind::Identifier) {
        ThrowKindError(property, "a name");
    }
    return property.value.text;
}

bool LayoutBoolean(const LayoutProperty& property) {
    const std::string& word = LayoutIdentifier(property);
    if (word == "True") {
        return true;
    }
    if (word != "False") {
        ThrowKindError(property, "True or False");
    }
    return false;
}

const std::vector<std::string>& LayoutSet(const LayoutProperty& property) {
    if (property.value.kind != LayoutValue::Kind::Set) {
        ThrowKindError(property, "a set in brackets");
    }
    return property.value.items;
}

}  // namespace grayside
