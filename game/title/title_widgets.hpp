#pragma once
// Small steps the title's panels repeat: a message line shown for a while, a control switched
// on or off, and the text a node shows.

#include <string>
#include <string_view>

namespace kite {
class Node;
}

namespace quibo {

// Tag of the action that hides or restores a message line, so a new message stops the old one.
inline constexpr int kMessageActionTag = 5100;

// Shows `text` on the node at once and hides the node again after `seconds`.
void flashText(kite::Node* node, std::string_view text, float seconds);

// Enables or disables a widget; `dim` also greys it out (and brightens it again).
void setControlEnabled(kite::Node* node, bool enabled, bool dim = false);

// The text a Text, Label, Button or EditBox shows; empty for any other node.
std::string shownText(const kite::Node* node);

}  // namespace quibo
