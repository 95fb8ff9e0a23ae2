/*
 * Collects the picture names a scene file refers to, without building a node. It parses the file,
 * walks the tree from its root and follows nested scene files on the way. Names come out once
 * each, in the order first met. A file that cannot be read or parsed is passed over silently.
 */
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "json_values.hpp"
#include "kite/files/files.hpp"
#include "kite/gfx/sprite_sheet.hpp"
#include "kite/scenes/scene_reader.hpp"

namespace kite {
namespace {

using scenes::Json;

// Deeper than the reader itself goes, a file is broken anyway.
constexpr int kMaxDepth = 64;
// Counts the files open on the current chain, the outermost included, so a ninth is not entered.
constexpr std::size_t kMaxFiles = 8;

// The node members that name pictures (sprites, image views, buttons, loading bars).
constexpr std::string_view kPictureKeys[] = {"picture", "normal", "pressed", "disabled"};

class PictureLister {
  public:
    std::vector<std::string> names;

    void file(std::string_view name) {
        if (files_.size() >= kMaxFiles ||
            std::find(files_.begin(), files_.end(), name) != files_.end()) {
            return;
        }
        auto text = Files::instance().readText(name);
        if (!text) {
            return;
        }
        Json json = Json::parse(*text, nullptr, false);
        if (json.is_discarded() || !json.is_object()) {
            return;
        }
        // The name is on the list only while its tree is walked: a file cannot enter itself, yet
        // two sibling nodes may both include it.
        files_.emplace_back(name);
        if (const Json* root = scenes::member(json, "root"); root != nullptr) {
            node(*root, 0);
        }
        files_.pop_back();
    }

  private:
    void node(const Json& desc, int depth) {
        // The root has depth 0, and the count starts again at 0 in each nested file.
        if (!desc.is_object() || depth > kMaxDepth) {
            return;
        }
        for (std::string_view key : kPictureKeys) {
            add(scenes::stringMember(desc, key));
        }
        // A missing type counts as a nested scene, while the file of a particle node is left alone
        // because its type differs.
        if (auto nested = scenes::stringMember(desc, "file");
            nested && isSafeAssetName(*nested) &&
            scenes::stringMember(desc, "type").value_or("file") == "file") {
            file(*nested);
        }
        if (const Json* children = scenes::member(desc, "children");
            children != nullptr && children->is_array()) {
            for (const Json& child : *children) {
                node(child, depth + 1);
            }
        }
    }

    void add(const std::optional<std::string>& name) {
        if (name && !name->empty() && isSafeAssetName(*name) &&
            std::find(names.begin(), names.end(), *name) == names.end()) {
            names.push_back(*name);
        }
    }

    std::vector<std::string> files_;
};

}  // namespace

std::vector<std::string> SceneReader::listPictures(std::string_view name) {
    PictureLister lister;
    lister.file(name);
    // Returning a member of a local object would copy it without the explicit move.
    return std::move(lister.names);
}

}  // namespace kite
