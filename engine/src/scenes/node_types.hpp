#pragma once
// Which builder makes which node type of a scene file.

#include <map>
#include <string>
#include <string_view>

#include "kite/scenes/scene_reader.hpp"

namespace kite::scenes {

class NodeTypes {
  public:
    static NodeTypes& instance();

    void add(std::string type, SceneReader::NodeFactory factory);
    // Null for an unknown type.
    const SceneReader::NodeFactory* find(std::string_view type) const;

  private:
    NodeTypes();
    std::map<std::string, SceneReader::NodeFactory, std::less<>> factories_;
};

// The widgets of the ui module (ui_nodes.cpp).
void addUiNodeTypes(NodeTypes& types);
// Where a node's children from the file go (a scroll view's inner container).
Node& childHolder(Node& node);
// touchEnabled / enabled of any widget.
void applyWidgetFlags(Node& node, const nlohmann::json& desc);

}  // namespace kite::scenes
