// Scene files: the JSON sources under content/scenes/ become the .csb file of the same path
// below the asset tree, after checking that every asset they name was baked.

#include <algorithm>
#include <array>
#include <filesystem>
#include <pugixml.hpp>
#include <set>

#include "bake_steps.hpp"
#include "json_source.hpp"
#include "safe_path.hpp"

namespace quibo::baker {

namespace fs = std::filesystem;

namespace {

// checkNode looks for asset names under these keys alone. A new node field that names an asset has
// to be added here, or a missing asset in it goes unreported.
constexpr std::array<std::string_view, 7> kAssetKeys{
    "picture", "normal", "pressed", "disabled", "font", "file", "backgroundPicture",
};
// Bounds the recursion of checkNode. The root has depth 0, so a node at depth 64 passes and one at
// depth 65 is refused.
constexpr int kMaxDepth = 64;

// The frame names a baked sheet lists (the keys of its "frames" dictionary).
std::set<std::string> sheetFrames(const fs::path& plist) {
    // A sheet that cannot be loaded gives an empty set, so plain names that rely on it are then
    // reported as no frame.
    std::set<std::string> out;
    pugi::xml_document doc;
    if (!doc.load_file(plist.c_str())) {
        return out;
    }
    const pugi::xml_node top = doc.child("plist").child("dict");
    for (pugi::xml_node key = top.child("key"); key; key = key.next_sibling("key")) {
        if (std::string_view(key.text().get()) != "frames") {
            continue;
        }
        // In a property list the value follows its key as a sibling, so the dictionary after the
        // "frames" key is the one wanted. Its direct key children are the frame names; keys nested
        // inside each frame's own dictionary are not visited.
        const pugi::xml_node frames = key.next_sibling("dict");
        for (pugi::xml_node name = frames.child("key"); name; name = name.next_sibling("key")) {
            out.insert(name.text().get());
        }
    }
    return out;
}

// The state of checking one scene file. Once good turns false it stays so, and bakeScenes then
// writes nothing for that file. It is filled by position there, so a reordered or added field
// needs that line changed too.
struct SceneCheck {
    BakeContext& context;
    std::string source;
    bool hasSheets = false;
    bool good = true;
    std::set<std::string> frames;  // of every sheet the file lists

    void fault(const std::string& where, const std::string& message) {
        context.diagnostics.error(source, 0, "node " + where + ": " + message);
        good = false;
    }

    // Names with a folder are files; plain names are frames of the file's sprite sheets.
    void checkAsset(const std::string& where, std::string_view key, const nlohmann::json& value) {
        if (!value.is_string()) {
            fault(where, "'" + std::string(key) + "' must be a text");
            return;
        }
        const std::string name = value.get<std::string>();
        // With sheets listed, a picture "play.png" is looked up among the frames, while
        // "ui/play.png" is looked up as a baked file. Font and file values are treated as files
        // even without a folder, and so is every name when the file lists no sheets.
        if (name.find('/') == std::string::npos && hasSheets && key != "font" && key != "file") {
            if (frames.count(name) == 0) {
                fault(where, std::string(key) + " '" + name + "' is no frame of the file's sheets");
            }
            return;
        }
        // The name's form is tested first, so a malformed path is refused without asking the
        // output tree about it.
        if (!isSafeAssetName(name) || !context.out.has(name)) {
            fault(where, std::string(key) + " '" + name + "' is not a baked asset");
        }
    }

    // Walks the tree depth first and builds a path such as "root/menu/button" for the errors. A
    // fault in one child does not stop the check of its siblings.
    void checkNode(const nlohmann::json& node, const std::string& parent, int depth) {
        if (!node.is_object()) {
            fault(parent, "a child must be an object");
            return;
        }
        // A missing name is not a fault; the node just shows up as "(unnamed)" in the paths.
        const bool named = node.contains("name") && node["name"].is_string();
        const std::string name = named ? node["name"].get<std::string>() : "(unnamed)";
        const std::string where = parent.empty() ? name : parent + "/" + name;
        if (depth > kMaxDepth) {
            fault(where, "the tree is deeper than 64 levels");
            return;
        }
        if (node.contains("tag") && !node["tag"].is_number_integer()) {
            fault(where, "'tag' must be a whole number");
        }
        for (const std::string_view key : kAssetKeys) {
            // The contains test is required: on a const nlohmann::json object, operator[] with an
            // absent key is undefined behaviour.
            if (node.contains(key)) {
                checkAsset(where, key, node[std::string(key)]);
            }
        }
        if (node.contains("children")) {
            if (!node["children"].is_array()) {
                fault(where, "'children' must be a list");
                return;
            }
            for (const auto& child : node["children"]) {
                checkNode(child, where, depth + 1);
            }
        }
    }

    void checkScene(const nlohmann::json& scene) {
        if (!scene.is_object() || !scene.contains("root")) {
            fault("(file)", "a scene file is an object with a \"root\" node");
            return;
        }
        // Sheets have to be read before the nodes, because checkAsset needs hasSheets and the full
        // set of frames to judge a plain name.
        if (scene.contains("sheets")) {
            for (const auto& sheet : scene["sheets"]) {
                checkAsset("(sheets)", "sheet", sheet);
                if (sheet.is_string() && context.out.has(sheet.get<std::string>())) {
                    // Frames of all sheets end up in one set, so a node may use a frame from any
                    // of them, and a name found in two sheets is kept once.
                    frames.merge(sheetFrames(context.out.pathOf(sheet.get<std::string>())));
                }
                hasSheets = true;
            }
        }
        checkNode(scene["root"], "", 0);
    }
};

// Directory order is unspecified, so the paths are sorted to keep the order of errors and writes
// the same between runs. Stepping with increment(ec) ends the walk on an error instead of
// throwing, and a missing folder gives an empty list.
std::vector<fs::path> sceneSources(const fs::path& folder) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
        if (it->is_regular_file() && it->path().extension() == ".csb") {
            out.push_back(it->path());
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

void bakeScenes(BakeContext& context) {
    const fs::path folder = context.contentPath("scenes");
    for (const fs::path& path : sceneSources(folder)) {
        const std::string source = context.sourceName(path);
        const auto text = context.readSource(path);
        const auto scene =
            text ? parseJsonSource(*text, source, context.diagnostics) : std::nullopt;
        if (!scene) {
            continue;
        }
        // A new check for each file keeps the frames and faults of one scene from affecting the
        // next.
        SceneCheck check{context, source, false, true, {}};
        check.checkScene(*scene);
        if (check.good) {
            const std::string name = path.lexically_relative(folder).generic_string();
            // The output is the parsed JSON written out again in compact form, so spacing in the
            // source does not reach the .csb file. Fields the checks above do not know are carried
            // over unchanged.
            context.out.write(name, scene->dump(), source, context.diagnostics);
        }
    }
}

}  // namespace quibo::baker
