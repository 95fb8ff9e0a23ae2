#pragma once
// Scene files give the game texts as text widgets, labels or button titles; screens set them
// without caring which one the editor used.

#include <string_view>

namespace kite {
class Node;
class Widget;
}  // namespace kite

namespace quibo {

// Sets the shown text of a Text, Label or Button; false (with a log line) for anything else.
bool setNodeText(kite::Node* node, std::string_view text);

// The widget named `name` anywhere below `root`; null (with a log line naming it) when the
// scene file lacks it, so a screen with a broken file still opens.
kite::Widget* findWidget(const kite::Node* root, std::string_view name);
// The same for any node.
kite::Node* findNode(const kite::Node* root, std::string_view name);

}  // namespace quibo
