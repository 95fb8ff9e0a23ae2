/*
 * Turns the short forms a sheet recipe may use into a flat list of frame recipes.
 * expandSheetFrames copies the hand-written frames first, then lets expandBlockSet and
 * expandPieceSet append theirs to the same list, so the order of frames follows that order.
 * Mistakes are recorded on the shared fields object instead of thrown, and a set that fails its
 * checks adds no frames.
 */
#include "sheet_templates.hpp"

#include <array>

namespace quibo::baker {

namespace {

using nlohmann::json;

// Both the shape table and the size checks on a block set hang on this number, so a sixth colour
// also needs a sixth shape.
constexpr int kColours = 5;
// One shape per colour index, the same in every land.
constexpr std::array<const char*, kColours> kShapes{"circle", "star", "triangle", "square",
                                                    "diamond"};

// Gives an empty string for a missing or non-text item, so one bad entry does not throw while the
// frames are being built.
std::string entry(const json& list, std::size_t i) {
    return list.is_array() && i < list.size() && list[i].is_string() ? list[i].get<std::string>()
                                                                     : std::string();
}

// "land" L, five "colors" and "outlines", three "tiles" (checker light, checker dark, base):
// block_L_c.png, block_L_c_matching.png and block_bg_0..2.png.
void expandBlockSet(const RecipeFields& fields, const json& set, std::vector<json>& out) {
    // The tests run in this order because looking up an absent key on a const json object is
    // undefined.
    if (!set.is_object() || !set.contains("land") || !set["land"].is_number_integer()) {
        fields.fault("'blockSet' needs a whole-number 'land'");
        return;
    }
    const std::string land = std::to_string(set["land"].get<int>());
    // An absent list becomes an empty one, which the size check below then reports.
    const json& colors = set.value("colors", json::array());
    const json& outlines = set.value("outlines", json::array());
    const json& tiles = set.value("tiles", json::array());
    if (colors.size() != kColours || outlines.size() != kColours || tiles.size() != 3) {
        fields.fault("'blockSet' needs five 'colors', five 'outlines' and three 'tiles'");
        return;
    }
    for (std::size_t c = 0; c < kColours; ++c) {
        const std::string stem = "block_" + land + "_" + std::to_string(c);
        // For land 3 and colour 1 this yields block_3_1.png, a star. push_back copies the object,
        // so it can be altered and pushed again as the matching picture.
        json block = {{"kind", "block"},          {"shape", kShapes[c]},
                      {"fill", entry(colors, c)}, {"outline", entry(outlines, c)},
                      {"size", {120, 120}},       {"radius", 50}};
        block["name"] = stem + ".png";
        out.push_back(block);
        block["name"] = stem + "_matching.png";
        // The radius stays 50 while the half size grows from 60 to 75, which leaves 25 units
        // around the block for the glow.
        block["size"] = {150, 150};
        block["glow"] = true;
        out.push_back(block);
    }
    for (std::size_t t = 0; t < 2; ++t) {
        out.push_back({{"name", "block_bg_" + std::to_string(t) + ".png"},
                       {"kind", "tile"},
                       {"size", {120, 120}},
                       {"fill", entry(tiles, t)},
                       {"inset", 4},
                       {"radius", 20}});
    }
    // The base is opaque and wider than a cell, so neighbours merge into one backing.
    out.push_back({{"name", "block_bg_2.png"},
                   {"kind", "tile"},
                   {"size", {132, 132}},
                   {"fill", entry(tiles, 2)},
                   {"outlineWidth", 0},
                   {"inset", 0},
                   {"radius", 30}});
}

// "count" pieces with their "motifs" and "colors": piece_i_0.png and its twinkle piece_i_1.png.
void expandPieceSet(const RecipeFields& fields, const json& set, std::vector<json>& out) {
    const json& motifs = set.value("motifs", json::array());
    const json& colors = set.value("colors", json::array());
    const std::string prefix = set.value("prefix", "piece_");
    const int size = set.value("size", 120);
    const std::string kind = set.value("kind", "piece");
    // Motif and colour are paired by index, so lists of unequal length have no meaning.
    if (motifs.empty() || motifs.size() != colors.size()) {
        fields.fault("'pieceSet' needs as many 'motifs' as 'colors'");
        return;
    }
    for (std::size_t i = 0; i < motifs.size(); ++i) {
        const std::string stem = prefix + std::to_string(i);
        const bool twinkle = set.value("twinkle", true);
        // Piece 2 becomes piece_2_0.png with a twinkle, but plain piece_2.png without one.
        out.push_back({{"name", twinkle ? stem + "_0.png" : stem + ".png"},
                       {"kind", kind},
                       {"size", {size, size}},
                       {"motif", entry(motifs, i)},
                       {"fill", entry(colors, i)}});
        // The twinkle keeps the kind "piece" whatever kind the set names, because drawPiece is
        // what understands "shine". It returns before reading a motif, so none is given.
        if (twinkle) {
            out.push_back({{"name", stem + "_1.png"},
                           {"kind", "piece"},
                           {"size", {48, 48}},
                           {"shine", true}});
        }
    }
}

}  // namespace

std::vector<json> expandSheetFrames(const RecipeFields& fields) {
    std::vector<json> out;
    const json& recipe = fields.json();
    if (recipe.contains("frames")) {
        if (!recipe["frames"].is_array()) {
            fields.fault("'frames' must be a list");
        } else {
            out.insert(out.end(), recipe["frames"].begin(), recipe["frames"].end());
        }
    }
    if (recipe.contains("blockSet")) {
        expandBlockSet(fields, recipe["blockSet"], out);
    }
    if (recipe.contains("pieceSet")) {
        expandPieceSet(fields, recipe["pieceSet"], out);
    }
    // Complains only when nothing else has, so a rejected set does not also produce a misleading
    // second fault.
    if (out.empty() && fields.good()) {
        fields.fault("a sheet needs frames");
    }
    return out;
}

}  // namespace quibo::baker
