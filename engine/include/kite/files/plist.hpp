#pragma once
// XML property lists (dict, array, string, integer, real, true, false, date and data as
// text) read into a value tree. Used for localization tables, sprite sheets and particles.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kite {

class Files;

class PlistValue {
  public:
    using Array = std::vector<PlistValue>;
    using Dict = std::map<std::string, PlistValue, std::less<>>;

    PlistValue() = default;
    explicit PlistValue(bool b) : value_(b) {}
    explicit PlistValue(std::int64_t i) : value_(i) {}
    explicit PlistValue(double d) : value_(d) {}
    explicit PlistValue(std::string s) : value_(std::move(s)) {}
    explicit PlistValue(Array a) : value_(std::move(a)) {}
    explicit PlistValue(Dict d) : value_(std::move(d)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(value_); }
    bool isBool() const { return std::holds_alternative<bool>(value_); }
    bool isInt() const { return std::holds_alternative<std::int64_t>(value_); }
    bool isReal() const { return std::holds_alternative<double>(value_); }
    bool isString() const { return std::holds_alternative<std::string>(value_); }
    bool isArray() const { return std::holds_alternative<Array>(value_); }
    bool isDict() const { return std::holds_alternative<Dict>(value_); }

    // Lenient reads: numbers convert between integer and real, strings holding numbers
    // convert to numbers, booleans read as 1 and 0 (and "true"/"yes"/"false"/"no" as
    // booleans), anything else gives the fallback. Reals that no integer holds give it too.
    bool asBool(bool fallback = false) const;
    std::int64_t asInt(std::int64_t fallback = 0) const;
    double asReal(double fallback = 0.0) const;
    // Strings as they are, numbers and booleans as text; fallback otherwise.
    std::string asString(std::string_view fallback = {}) const;

    // Empty containers when the value is of another kind.
    const Array& array() const;
    const Dict& dict() const;
    // Member of a dict, or null when absent or not a dict.
    const PlistValue* find(std::string_view key) const;

  private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string, Array, Dict> value_;
};

struct PlistResult {
    std::optional<PlistValue> value;  // the root object when parsing succeeded
    std::string error;                // why it failed, otherwise empty
};

PlistResult parsePlist(std::string_view xml);
// Reads a property list through the search paths.
PlistResult loadPlist(const Files& files, std::string_view name);

}  // namespace kite
