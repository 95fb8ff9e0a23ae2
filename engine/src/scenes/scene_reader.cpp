/*
 * Turns the JSON of a scene into a node tree and, on request, a timeline running on it. The public
 * loaders parse the text and pass it to loadJson(), which loads the sprite sheets, builds the tree
 * and attaches the timeline, in that order. loadRoot() and TreeBuilder call each other for nested
 * files and share one list of open file names, which stops cycles. An unusable node costs a log
 * line and becomes a plain node, whereas a file without a root object gives null.
 */
#include "kite/scenes/scene_reader.hpp"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "json_values.hpp"
#include "kite/base/log.hpp"
#include "kite/files/files.hpp"
#include "kite/gfx/sprite.hpp"
#include "kite/gfx/sprite_sheet.hpp"
#include "node_types.hpp"
#include "timeline_json.hpp"

namespace kite {
namespace {

using scenes::Json;

// Deeper trees or file nesting than this are a broken (or hostile) file; it would only
// exhaust the stack.
constexpr int kMaxTreeDepth = 64;
// The outermost file counts too: with eight open, the ninth is refused.
constexpr std::size_t kMaxFileNesting = 8;

// A fresh read of a file, or null with one log line.
std::optional<Json> readJson(std::string_view name) {
    auto text = Files::instance().readText(name);
    if (!text) {
        log("scene %.*s: cannot read the file", static_cast<int>(name.size()), name.data());
        return std::nullopt;
    }
    // The last argument turns a syntax error into a discarded value in place of an exception.
    Json json = Json::parse(*text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        log("scene %.*s: not a JSON object", static_cast<int>(name.size()), name.data());
        return std::nullopt;
    }
    return json;
}

// A member that is absent or of the wrong kind leaves the value the node's builder gave it.
void applyGeometry(Node& node, const Json& desc, bool sizeFromPicture) {
    if (auto p = scenes::vec2Member(desc, "position")) {
        node.setPosition(*p);
    }
    if (auto a = scenes::vec2Member(desc, "anchor")) {
        node.setAnchorPoint(*a);
    }
    if (auto s = scenes::sizeMember(desc, "size"); s && !sizeFromPicture) {
        node.setContentSize(*s);
    }
    // The common scale comes first so that scaleX or scaleY in the same node has the last word:
    // scale 2 with scaleX 3 ends as 3 by 2.
    if (auto s = scenes::floatMember(desc, "scale")) {
        node.setScale(*s);
    }
    if (auto sx = scenes::floatMember(desc, "scaleX")) {
        node.setScaleX(*sx);
    }
    if (auto sy = scenes::floatMember(desc, "scaleY")) {
        node.setScaleY(*sy);
    }
    if (auto r = scenes::floatMember(desc, "rotation")) {
        node.setRotation(*r);
    }
}

void applyCommon(Node& node, const Json& desc, bool sizeFromPicture) {
    if (auto name = scenes::stringMember(desc, "name")) {
        node.setName(*name);
    }
    if (auto tag = scenes::intMember(desc, "tag")) {
        node.setTag(*tag);
    }
    applyGeometry(node, desc, sizeFromPicture);
    if (auto f = scenes::boolMember(desc, "flipX")) {
        node.setFlippedX(*f);
    }
    if (auto f = scenes::boolMember(desc, "flipY")) {
        node.setFlippedY(*f);
    }
    if (auto v = scenes::boolMember(desc, "visible")) {
        node.setVisible(*v);
    }
    if (auto o = scenes::floatMember(desc, "opacity")) {
        // Adding a half after the clamp rounds to nearest: 127.5 gives 128, and 255 becomes 255.5,
        // which truncates back to 255.
        node.setOpacity(static_cast<std::uint8_t>(std::clamp(*o, 0.0F, 255.0F) + 0.5F));
    }
    if (auto c = scenes::colorMember(desc, "color")) {
        node.setColor(*c);
    }
    // The node has no parent yet; addChildren() reads this order back when it attaches the node.
    if (auto z = scenes::intMember(desc, "z")) {
        node.setLocalZOrder(*z);
    }
}

class TreeBuilder {
  public:
    // The list of open files is held by reference and has to outlive the builder; nested loads
    // push to and pop from that same list.
    TreeBuilder(std::string label, std::vector<std::string>& openFiles)
        : label_(std::move(label)), openFiles_(openFiles) {}

    Ptr<Node> build(const Json& desc, int depth) {
        if (!desc.is_object()) {
            log("scene %s: a node is not an object; plain node instead", label_.c_str());
            return Node::create();
        }
        // A node naming only a file is a nested scene file.
        const bool fileOnly =
            scenes::member(desc, "type") == nullptr && scenes::member(desc, "file") != nullptr;
        const std::string type =
            scenes::stringMember(desc, "type").value_or(fileOnly ? "file" : "node");
        Ptr<Node> node = type == "file" ? nested(desc) : typed(type, desc);
        if (!node) {
            node = Node::create();
        }
        // These take their size from what they show.
        const bool ownSize = type == "sprite" || type == "particle" || type == "text";
        // Runs after a nested file is built, so properties on the including node override those of
        // the nested root, for example to position it. For types that size themselves, the "size"
        // member is ignored.
        applyCommon(*node, desc, ownSize);
        scenes::applyWidgetFlags(*node, desc);
        // The container for children can differ from the node itself. Children listed beside a
        // nested file join those its own root already has.
        addChildren(scenes::childHolder(*node), desc, depth);
        return node;
    }

  private:
    Ptr<Node> typed(const std::string& type, const Json& desc) {
        const SceneReader::NodeFactory* factory = scenes::NodeTypes::instance().find(type);
        if (factory == nullptr) {
            log("scene %s: unknown node type '%s'; plain node instead", label_.c_str(),
                type.c_str());
            return nullptr;
        }
        return (*factory)(desc);
    }

    // Defined after loadRoot(), since the two call each other.
    Ptr<Node> nested(const Json& desc);

    void addChildren(Node& node, const Json& desc, int depth) {
        const Json* children = scenes::member(desc, "children");
        if (children == nullptr) {
            return;
        }
        if (!children->is_array()) {
            log("scene %s: children of '%s' is not a list", label_.c_str(), node.getName().c_str());
            return;
        }
        // The root has depth 0, so children of a node at depth 64 are left out. Each nested file
        // starts again at 0, and the limit on open files bounds the total.
        if (depth >= kMaxTreeDepth) {
            log("scene %s: nodes nested deeper than %d; the rest is left out", label_.c_str(),
                kMaxTreeDepth);
            return;
        }
        for (const Json& child : *children) {
            Ptr<Node> built = build(child, depth + 1);
            node.addChild(built, built->getLocalZOrder());
        }
    }

    std::string label_;
    std::vector<std::string>& openFiles_;
};

// The root of a file, with the file's name on the stack of files being read so that a file
// including itself (directly or not) is caught.
Ptr<Node> loadRoot(const Json& file, const std::string& label, std::vector<std::string>& open) {
    const Json* root = scenes::member(file, "root");
    if (root == nullptr || !root->is_object()) {
        log("scene %s: no root node", label.c_str());
        return nullptr;
    }
    // The name must be listed before building and taken off after it; that way a file included
    // twice side by side is allowed and one included from within itself is not.
    open.push_back(label);
    Ptr<Node> node = TreeBuilder(label, open).build(*root, 0);
    open.pop_back();
    return node;
}

Ptr<Node> TreeBuilder::nested(const Json& desc) {
    auto file = scenes::assetMember(desc, "file", label_);
    if (!file) {
        log("scene %s: a file node names no usable file", label_.c_str());
        return nullptr;
    }
    // Names are compared as written, so the label of the outermost file takes part in the check as
    // well.
    if (std::find(openFiles_.begin(), openFiles_.end(), *file) != openFiles_.end() ||
        openFiles_.size() >= kMaxFileNesting) {
        log("scene %s: %s includes itself or nests too deep; plain node instead", label_.c_str(),
            file->c_str());
        return nullptr;
    }
    auto json = readJson(*file);
    // Of a nested file, loadRoot() uses the root alone; its "sheets" and "timeline" members are
    // not read here.
    return json ? loadRoot(*json, *file, openFiles_) : nullptr;
}

// A missing section gives null without a message, while an unusable one is logged with the
// parser's reason.
Ptr<Timeline> timelineOf(const Json& file, const std::string& label) {
    const Json* section = scenes::member(file, "timeline");
    if (section == nullptr) {
        return nullptr;
    }
    std::string error;
    auto data = scenes::parseTimeline(*section, error);
    if (!data) {
        log("scene %s: timeline unusable: %s", label.c_str(), error.c_str());
        return nullptr;
    }
    return Timeline::create(std::move(data));
}

void loadSheets(const Json& file, const std::string& label) {
    const Json* sheets = scenes::member(file, "sheets");
    if (sheets == nullptr || !sheets->is_array()) {
        return;
    }
    for (const Json& sheet : *sheets) {
        // The kind is tested first because get<std::string>() throws for other values. One bad
        // name is skipped and the remaining sheets still load.
        if (!sheet.is_string() || !isSafeAssetName(sheet.get<std::string>())) {
            log("scene %s: a sheet name is not usable", label.c_str());
            continue;
        }
        loadSpriteSheet(sheet.get<std::string>());
    }
}

SceneReader::Loaded loadJson(const Json& file, const std::string& label, bool withTimeline) {
    SceneReader::Loaded loaded;
    // Sheets go first, since a sprite's picture may name a frame from one of them.
    loadSheets(file, label);
    std::vector<std::string> open;
    loaded.root = loadRoot(file, label, open);
    if (loaded.root && withTimeline) {
        loaded.timeline = timelineOf(file, label);
        if (loaded.timeline) {
            // The timeline needs a target before it can move any node, so it is run first and then
            // set to frame 0. It stays paused there until something plays it.
            loaded.root->runAction(loaded.timeline);
            loaded.timeline->gotoFrameAndPause(0);
        }
    }
    return loaded;
}

}  // namespace

// Loads the sheets as well, but ignores a "timeline" section.
Ptr<Node> SceneReader::load(std::string_view name) {
    auto json = readJson(name);
    return json ? loadJson(*json, std::string(name), false).root : nullptr;
}

Ptr<Timeline> SceneReader::loadTimeline(std::string_view name) {
    auto json = readJson(name);
    if (!json) {
        return nullptr;
    }
    // The result is not attached to a node; the caller has to run it on one. timelineOf() is
    // silent about a missing section, so the message below covers that case.
    Ptr<Timeline> timeline = timelineOf(*json, std::string(name));
    if (!timeline) {
        log("scene %.*s: no usable timeline", static_cast<int>(name.size()), name.data());
    }
    return timeline;
}

SceneReader::Loaded SceneReader::loadWithTimeline(std::string_view name) {
    auto json = readJson(name);
    return json ? loadJson(*json, std::string(name), true) : Loaded{};
}

// The label serves in log lines and also as this text's name in the cycle check.
SceneReader::Loaded SceneReader::loadFromText(std::string_view text, std::string_view label) {
    Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        log("scene %.*s: not a JSON object", static_cast<int>(label.size()), label.data());
        return {};
    }
    return loadJson(json, std::string(label), true);
}

// Affects later loads through the shared table. The type "file" is handled before the table is
// consulted, so registering that name has no effect.
void SceneReader::registerNodeType(std::string type, NodeFactory factory) {
    scenes::NodeTypes::instance().add(std::move(type), std::move(factory));
}

}  // namespace kite
