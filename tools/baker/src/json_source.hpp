#pragma once
// JSON sources (picture and sound recipes, scene files) read with errors that name the file
// and the line, and typed reads of recipe fields that report what is wrong with a field.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "diagnostics.hpp"

namespace quibo::baker {

std::optional<nlohmann::json> parseJsonSource(std::string_view text, const std::string& source,
                                              Diagnostics& diagnostics);

struct Rgba {
    double r = 0, g = 0, b = 0, a = 1;
};

// One entry of a recipe list; faults are reported once each and mark the recipe bad.
class RecipeFields {
  public:
    RecipeFields(const nlohmann::json& json, std::string source, std::string what,
                 Diagnostics& diagnostics);

    std::string text(std::string_view key, std::string_view fallback = {}) const;
    std::string requiredText(std::string_view key) const;
    double number(std::string_view key, double fallback) const;
    int whole(std::string_view key, int fallback) const;
    bool flag(std::string_view key, bool fallback) const;
    // "#rrggbb" or "#rrggbbaa".
    Rgba color(std::string_view key, std::string_view fallback) const;
    // [width, height], each 1..4096.
    std::pair<int, int> size(std::string_view key) const;
    std::vector<std::string> texts(std::string_view key) const;
    const nlohmann::json& json() const { return json_; }
    bool good() const { return good_; }
    void fault(const std::string& message) const;

  private:
    const nlohmann::json& json_;
    std::string source_;
    std::string what_;
    Diagnostics& diagnostics_;
    mutable bool good_ = true;
};

std::optional<Rgba> parseColor(std::string_view text);

}  // namespace quibo::baker
