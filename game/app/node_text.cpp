/*
 * Finds nodes of a loaded scene file by name and sets text on whichever of three classes a node
 * turns out to be. A failure is logged and reported as null or false, so a caller can carry on
 * without the node.
 */
#include "app/node_text.hpp"

#include <string>

#include "kite/base/log.hpp"
#include "kite/ui/button.hpp"
#include "kite/ui/label.hpp"
#include "kite/ui/text.hpp"

namespace quibo {

bool setNodeText(kite::Node* node, std::string_view text) {
    if (auto* widget = dynamic_cast<kite::Text*>(node)) {
        widget->setString(text);
        return true;
    }
    if (auto* label = dynamic_cast<kite::Label*>(node)) {
        label->setString(text);
        return true;
    }
    if (auto* button = dynamic_cast<kite::Button*>(node)) {
        button->setTitleText(text);
        return true;
    }
    const std::string name = node != nullptr ? node->getName() : std::string("(none)");
    kite::log("no text to set on node %s", name.c_str());
    return false;
}

kite::Node* findNode(const kite::Node* root, std::string_view name) {
    kite::Node* node = root != nullptr ? root->findDescendantByName(name) : nullptr;
    if (node == nullptr) {
        kite::log("node %.*s is missing", static_cast<int>(name.size()), name.data());
    }
    return node;
}

kite::Widget* findWidget(const kite::Node* root, std::string_view name) {
    auto* widget = dynamic_cast<kite::Widget*>(findNode(root, name));
    // findNode has already logged a missing name. The second search picks out a node that exists
    // but has the wrong class, which gets a line of its own.
    if (widget == nullptr && root != nullptr && root->findDescendantByName(name) != nullptr) {
        kite::log("node %.*s is not a widget", static_cast<int>(name.size()), name.data());
    }
    return widget;
}

}  // namespace quibo
