#pragma once
// The parameters of a request's query string, decoded by liburiparser, and their checks.
// Every check names the parameter and the problem so a 400 reply can say what was wrong.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quibo::server {

// True when `text` is well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool isValidUtf8(std::string_view text);
// Code points of valid UTF-8 text.
std::size_t utf8Length(std::string_view text);

class Query {
  public:
    // Decodes the part after '?'; an error for a malformed or repeated parameter, or a zero byte.
    static std::optional<Query> parse(std::string_view raw, std::string& error);

    bool has(std::string_view name) const { return values_.contains(std::string(name)); }

    // A present, valid UTF-8 text of `minChars` to `maxChars` characters.
    std::optional<std::string> text(std::string_view name, std::size_t minChars,
                                    std::size_t maxChars, std::string& error) const;
    // A text that names someone (a new ID or nickname): as text(), and without characters
    // that hide or turn text around, so no name can pass for another.
    std::optional<std::string> name(std::string_view name, std::size_t minChars,
                                    std::size_t maxChars, std::string& error) const;
    // A present decimal whole number within [low, high].
    std::optional<std::int64_t> integer(std::string_view name, std::int64_t low, std::int64_t high,
                                        std::string& error) const;
    // A present decimal number with an optional fraction, within [0, high].
    std::optional<double> decimal(std::string_view name, double high, std::string& error) const;

  private:
    const std::string* find(std::string_view name, std::string& error) const;

    std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace quibo::server
