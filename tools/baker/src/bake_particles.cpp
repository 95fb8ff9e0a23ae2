// Particle descriptions from content/particles/*.json: each entry's fields become the keys of
// the description's property list (docs/scene-format.md), after checking the texture is baked.

#include <pugixml.hpp>
#include <sstream>

#include "bake_steps.hpp"
#include "json_source.hpp"
#include "recipe_files.hpp"

namespace quibo::baker {

namespace {

// "{1,2}" for a list of numbers; false when the list holds anything else.
bool bracedNumbers(const nlohmann::json& list, std::string& out) {
    // An empty list gives "{}". When the result is false, out is left holding a partial text,
    // which addValue does not use.
    out = "{";
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!list[i].is_number()) {
            return false;
        }
        // A stream's default format keeps six significant digits and drops trailing zeros, so
        // [1.0, 2.5] becomes "{1,2.5}".
        std::ostringstream number;
        number << list[i].get<double>();
        out += (i == 0 ? "" : ",") + number.str();
    }
    out += "}";
    return true;
}

// Appends a key and its value as neighbouring siblings, or returns false and leaves dict as it
// was. The value's JSON type picks the element; booleans, nulls, objects and lists with anything
// but numbers are refused.
bool addValue(pugi::xml_node dict, const std::string& key, const nlohmann::json& value) {
    std::string text;
    // This test must come before is_number, which is true for integers as well. A source value of
    // 3 becomes an integer element, while 3.0 becomes a real element with the text 3.
    if (value.is_number_integer()) {
        text = std::to_string(value.get<long long>());
        dict.append_child("key").text().set(key.c_str());
        dict.append_child("integer").text().set(text.c_str());
    } else if (value.is_number()) {
        std::ostringstream number;
        number << value.get<double>();
        dict.append_child("key").text().set(key.c_str());
        dict.append_child("real").text().set(number.str().c_str());
    } else if (value.is_string() || (value.is_array() && bracedNumbers(value, text))) {
        dict.append_child("key").text().set(key.c_str());
        // For a list, text was filled by bracedNumbers in the condition above. For a string, the
        // temporary lives until the end of this statement, long enough for set to copy it.
        dict.append_child("string").text().set(value.is_string() ? value.get<std::string>().c_str()
                                                                 : text.c_str());
    } else {
        return false;
    }
    return true;
}

// Faults are gathered on fields while the document is being built, and the document is thrown away
// if there are any.
void bakeParticle(BakeContext& context, const RecipeEntry& entry) {
    const RecipeFields fields(entry.json, entry.source, "particle " + entry.what,
                              context.diagnostics);
    const std::string name = fields.requiredText("name");
    const std::string texture = fields.text("texture");
    // The texture is optional. When given it must already be in the output tree, which is why bake
    // runs the particles after the pictures and sheets.
    if (!texture.empty() && !context.out.has(texture)) {
        fields.fault("texture '" + texture + "' is not a baked asset");
    }
    pugi::xml_document doc;
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    auto plist = doc.append_child("plist");
    plist.append_attribute("version") = "1.0";
    auto dict = plist.append_child("dict");
    // The name is the output path, so it stays out of the property list. nlohmann::json iterates
    // an object by sorted key, so reordering fields in the source does not change the output.
    for (const auto& [key, value] : entry.json.items()) {
        if (key != "name" && !addValue(dict, key, value)) {
            fields.fault("'" + key + "' must be a number, a text or a list of numbers");
        }
    }
    // Tested after the loop, so a recipe with several bad fields has all of them reported in one
    // bake.
    if (!fields.good()) {
        return;
    }
    std::ostringstream out;
    doc.save(out, "    ", pugi::format_default, pugi::encoding_utf8);
    context.out.write(name, out.str(), entry.source, context.diagnostics);
}

}  // namespace

void bakeParticles(BakeContext& context) {
    for (const RecipeEntry& entry : readRecipes(context, "particles", "particles")) {
        bakeParticle(context, entry);
    }
}

}  // namespace quibo::baker
