// Pictures drawn by code from recipes in content/pictures/*.json. Each entry names the asset,
// its kind (see picture_kinds.cpp) and, optionally, the screens whose loading preloads it.

#include "bake_steps.hpp"
#include "json_source.hpp"
#include "parallel.hpp"
#include "picture_kinds.hpp"
#include "recipe_files.hpp"
#include "screens.hpp"

namespace quibo::baker {

namespace {

// Runs on several threads at once, one entry per call. Its own data is local, and what it shares
// goes through the output tree and the diagnostics in context, so those must accept concurrent
// calls.
void bakePicture(BakeContext& context, const RecipeEntry& entry) {
    const RecipeFields fields(entry.json, entry.source, "picture " + entry.what,
                              context.diagnostics);
    const std::string name = fields.requiredText("name");
    const std::string kind = fields.requiredText("kind");
    const std::vector<std::string> screens = fields.texts("screens");
    for (const std::string& screen : screens) {
        if (!isPreloadScreen(screen)) {
            fields.fault("screen '" + screen + "' has no preload list");
        }
    }
    const PictureDrawer drawer = pictureDrawer(kind);
    if (drawer == nullptr) {
        fields.fault("unknown kind '" + kind + "'");
    }
    // Waiting until here lets one bake report bad screens and an unknown kind together, before any
    // drawing is done.
    if (!fields.good() || drawer == nullptr) {
        return;
    }
    const auto png = drawer(fields);
    // Tags are set only after a successful write. bakeFileNameLists later turns them into the
    // preload lists, so a picture that failed does not get listed.
    if (png && context.out.write(name, *png, entry.source, context.diagnostics)) {
        for (const std::string& screen : screens) {
            context.out.tag(name, screen);
        }
    }
}

}  // namespace

void bakePictures(BakeContext& context) {
    const auto entries = readRecipes(context, "pictures", "pictures");
    // The lambda holds entries by reference, so the entries must outlive all the workers.
    forEachParallel(entries.size(), context.settings.jobs,
                    [&](std::size_t i) { bakePicture(context, entries[i]); });
}

}  // namespace quibo::baker
