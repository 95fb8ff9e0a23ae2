// Sprite sheets from content/sheets/*.json: every frame is drawn like a picture (any picture
// kind), then all are packed into the sheet's picture with its property list beside it.

#include <set>

#include "bake_steps.hpp"
#include "json_source.hpp"
#include "parallel.hpp"
#include "picture_kinds.hpp"
#include "recipe_files.hpp"
#include "screens.hpp"
#include "sheet_packer.hpp"
#include "sheet_templates.hpp"

namespace quibo::baker {

namespace {

// A frame name is looked up as a sprite frame, so it has no folder part.
bool goodFrameName(const std::string& name) {
    // Both separators are refused, so a name such as "ui\play.png" fails just as "ui/play.png"
    // does.
    return !name.empty() && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

// Draws one frame, or reports its faults and returns nothing. The caller passes the same seen set
// for all frames of a sheet, which is how a repeated name is noticed.
std::optional<SheetPiece> drawFrame(BakeContext& context, const RecipeEntry& entry,
                                    const nlohmann::json& frame, std::set<std::string>& seen) {
    // The label goes into the error prefix, so it is needed before fields exists. The frame may be
    // something other than an object or lack a name, hence the tests before reading it.
    const std::string label =
        frame.is_object() && frame.contains("name") && frame["name"].is_string()
            ? frame["name"].get<std::string>()
            : "(no name)";
    const RecipeFields fields(frame, entry.source, "sheet " + entry.what + " frame " + label,
                              context.diagnostics);
    const std::string name = fields.requiredText("name");
    const PictureDrawer drawer = pictureDrawer(fields.requiredText("kind"));
    if (!goodFrameName(name)) {
        fields.fault("a frame name has no folder");
    }
    // The name is recorded even when the frame has other faults, so a later frame with the same
    // name is still reported as a repeat.
    if (!seen.insert(name).second) {
        fields.fault("the sheet names this frame twice");
    }
    if (drawer == nullptr) {
        fields.fault("unknown kind '" + fields.text("kind") + "'");
    }
    if (!fields.good() || drawer == nullptr) {
        return std::nullopt;
    }
    auto png = drawer(fields);
    return png ? std::optional(SheetPiece{name, std::move(*png)}) : std::nullopt;
}

// A sheet is all or nothing: a single bad frame stops the packing, so no picture is written with a
// frame missing.
void bakeSheet(BakeContext& context, const RecipeEntry& entry) {
    const RecipeFields fields(entry.json, entry.source, "sheet " + entry.what, context.diagnostics);
    const std::string name = fields.requiredText("name");
    const std::string texture = fields.requiredText("texture");
    const std::vector<std::string> screens = fields.texts("screens");
    for (const std::string& screen : screens) {
        if (!isPreloadScreen(screen)) {
            fields.fault("screen '" + screen + "' has no preload list");
        }
    }
    const std::vector<nlohmann::json> frames = expandSheetFrames(fields);
    std::vector<SheetPiece> pieces;
    // One set per sheet, so two different sheets may use the same frame name.
    std::set<std::string> seen;
    // Read after expandSheetFrames has been given fields, so faults recorded on them up to then
    // count as well.
    bool good = fields.good();
    for (const nlohmann::json& frame : frames) {
        auto piece = drawFrame(context, entry, frame, seen);
        // The loop goes on after a failed frame so that the remaining frames are drawn and checked
        // too, and one bake shows all their faults.
        good = good && piece.has_value();
        if (piece) {
            pieces.push_back(std::move(*piece));
        }
    }
    if (!good) {
        return;
    }
    std::string error;
    // When packing fails the result is empty and error holds the reason, which is then reported
    // against the sheet.
    const auto sheet = packSheet(pieces, texture, error);
    if (!sheet) {
        fields.fault(error);
        return;
    }
    // The property list is written only if the picture was, and the tags are set only if both
    // were. The tag goes on the texture, so the preload list names the picture and not the
    // property list.
    if (context.out.write(texture, sheet->png, entry.source, context.diagnostics) &&
        context.out.write(name, sheet->plist, entry.source, context.diagnostics)) {
        for (const std::string& screen : screens) {
            context.out.tag(texture, screen);
        }
    }
}

}  // namespace

void bakeSheets(BakeContext& context) {
    const auto entries = readRecipes(context, "sheets", "sheets");
    // The work is split by sheet, and the frames within one sheet are drawn in turn on one thread.
    // That is why pieces and seen need no lock, while context is shared between the threads.
    forEachParallel(entries.size(), context.settings.jobs,
                    [&](std::size_t i) { bakeSheet(context, entries[i]); });
}

}  // namespace quibo::baker
