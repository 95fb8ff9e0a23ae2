#pragma once
// Scene files (".csb", JSON inside; docs/scene-format.md): a node tree made in the UI editor,
// and optionally its timeline. Files are read through kite::Files. A file that is missing or
// broken gives null and one log line naming it; a node of an unknown type becomes a plain
// node (with a log line), so a newer file still loads.

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "kite/base/ref.hpp"
#include "kite/core/node.hpp"
#include "kite/scenes/timeline.hpp"

namespace kite {

class SceneReader {
  public:
    struct Loaded {
        Ptr<Node> root;          // null when the file cannot be used
        Ptr<Timeline> timeline;  // null when the file has no (usable) timeline
    };

    // The node tree of the file.
    static Ptr<Node> load(std::string_view name);
    // A fresh timeline from the file's "timeline" section, not yet running: run it on the
    // root (root->runAction(timeline)) and play it.
    static Ptr<Timeline> loadTimeline(std::string_view name);
    // Both from one read; the timeline already runs on the root (paused at frame 0) when the
    // file has one. The running action keeps the root registered with the action manager, so
    // a root that is dropped without ever joining the tree should get cleanup().
    static Loaded loadWithTimeline(std::string_view name);
    // The same from text, `label` naming it in log lines.
    static Loaded loadFromText(std::string_view json, std::string_view label);

    // Builds a node of one type from its description; the common properties (name,
    // position, colour, ...) and children are applied afterwards by the reader. Null falls
    // back to a plain node.
    using NodeFactory = std::function<Ptr<Node>(const nlohmann::json& description)>;
    // The pictures the file's nodes show (nested files included), each once, in file order;
    // empty for a file that cannot be read. Lets a screen have them decoded before it builds.
    static std::vector<std::string> listPictures(std::string_view name);

    // Adds or replaces the builder of a node type (game-specific nodes).
    static void registerNodeType(std::string type, NodeFactory factory);
};

}  // namespace kite
