/*
 * Helpers that take any node and find its kind by dynamic_cast, so panels can pass on the result
 * of a lookup: a null or unsuitable node is skipped, or gives an empty text. The flashed message
 * and its pending hide are tied together by one action tag.
 */
#include "title/title_widgets.hpp"

#include "app/node_text.hpp"
#include "kite/core/actions_compound.hpp"
#include "kite/core/actions_instant.hpp"
#include "kite/core/actions_interval.hpp"
#include "kite/core/node.hpp"
#include "kite/ui/button.hpp"
#include "kite/ui/edit_box.hpp"
#include "kite/ui/label.hpp"
#include "kite/ui/text.hpp"
#include "kite/ui/widget.hpp"

namespace quibo {

void flashText(kite::Node* node, std::string_view text, float seconds) {
    if (node == nullptr) {
        return;
    }
    // Without this, a 2-second message replaced after 1.5 seconds would have its old hide action
    // remove the new text half a second later.
    node->stopAllActionsByTag(kMessageActionTag);
    setNodeText(node, text);
    node->setVisible(true);
    kite::Ptr<kite::Action> hide =
        kite::Sequence::create(kite::DelayTime::create(seconds), kite::Hide::create());
    hide->setTag(kMessageActionTag);
    node->runAction(hide);
}

void setControlEnabled(kite::Node* node, bool enabled, bool dim) {
    auto* widget = dynamic_cast<kite::Widget*>(node);
    if (widget == nullptr) {
        return;
    }
    widget->setEnabled(enabled);
    if (dim) {
        widget->setBright(enabled);
    }
}

std::string shownText(const kite::Node* node) {
    if (const auto* text = dynamic_cast<const kite::Text*>(node)) {
        return text->getString();
    }
    if (const auto* label = dynamic_cast<const kite::Label*>(node)) {
        return label->getString();
    }
    if (const auto* button = dynamic_cast<const kite::Button*>(node)) {
        return button->getTitleText();
    }
    if (const auto* box = dynamic_cast<const kite::EditBox*>(node)) {
        return box->getText();
    }
    return {};
}

}  // namespace quibo
