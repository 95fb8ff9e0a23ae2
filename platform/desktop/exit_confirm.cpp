/*
 * Draws a modal panel with two texts and two buttons and acts on the button that a touch both
 * starts and ends on. create builds the children once; the listener made in the constructor then
 * finds buttons by name through buttonAt, remembers the pressed one in pressed_ and hands a
 * matching release to selectButton. The listener is attached in onEnter and detached in onExit, so
 * it works only while the node is entered.
 */
#include "exit_confirm.hpp"

#include "app/fixed_listener.hpp"
#include "app/ui_font.hpp"
#include "kite/core/director.hpp"
#include "kite/gfx/layer_color.hpp"
#include "kite/ui/label.hpp"

namespace quibo {

namespace {

// The button row follows from these sizes: Cancel spans x 80 to 460, and OK starts at 1000 - 80 -
// 380 = 540 and ends at 920, which leaves 80 between them.
constexpr kite::Size kPanelSize{1000.0F, 720.0F};
constexpr kite::Size kButtonSize{380.0F, 140.0F};
constexpr float kButtonInset = 80.0F;
constexpr float kTextWidth = 860.0F;

// The text width of 860 leaves 70 on either side of the 1000 wide panel when the label is centred
// on it.
kite::Ptr<kite::Label> panelLabel(const std::string& text, float size, kite::Vec2 at) {
    auto label = kite::Label::create(text, uiFontFile(), size, {kTextWidth, 0.0F},
                                     kite::TextHAlignment::Center, kite::TextVAlignment::Center);
    label->setPosition(at);
    return label;
}

kite::Ptr<kite::Node> drawButton(const char* name, const char* title, kite::Vec2 at,
                                 kite::Color4B colour) {
    auto button = kite::LayerColor::create(colour, kButtonSize.width, kButtonSize.height);
    button->setName(name);
    button->setPosition(at);
    // The fill colour is the button's own; its title keeps the label's colour.
    button->setCascadeColorEnabled(false);
    auto label = kite::Label::create(title, uiFontFile(), 52.0F);
    label->setPosition(kButtonSize.width / 2.0F, kButtonSize.height / 2.0F);
    button->addChild(label);
    return button;
}

// Compares in the node's own space, where its corner is at 0,0, so the panel's offset on the
// screen needs no handling here. Points exactly on an edge count as inside.
bool contains(const kite::Node& node, kite::Vec2 world) {
    const kite::Vec2 local = node.convertToNodeSpace(world);
    const kite::Size size = node.getContentSize();
    return local.x >= 0.0F && local.y >= 0.0F && local.x <= size.width && local.y <= size.height;
}

}  // namespace

ExitConfirm::ExitConfirm() : listener_(kite::EventListenerTouchOneByOne::create()) {
    setName("exitConfirm");
    // Modal: every touch is taken; only a press and release on the same button acts.
    listener_->setSwallowTouches(true);
    // The handlers capture a raw this, so the listener must not fire once the node is gone; onExit
    // detaches it. Returning true even when no button was hit keeps the touch from reaching what
    // lies below.
    listener_->onTouchBegan = [this](kite::Touch& touch) {
        pressed_ = buttonAt(touch.getLocation());
        return true;
    };
    listener_->onTouchEnded = [this](kite::Touch& touch) {
        kite::Node* released = buttonAt(touch.getLocation());
        // Clears pressed_ before acting, so no press is left over whatever selectButton does.
        // Pressing OK and releasing on Cancel gives two different nodes and does nothing;
        // releasing outside gives null and does nothing either.
        kite::Node* pressed = std::exchange(pressed_, nullptr);
        if (released != nullptr && released == pressed) {
            selectButton(*released);
        }
    };
    // A cancelled touch only forgets the press, so it can't trigger a button.
    listener_->onTouchCancelled = [this](kite::Touch& /*touch*/) { pressed_ = nullptr; };
}

kite::Ptr<ExitConfirm> ExitConfirm::create(const std::string& title, const std::string& message) {
    auto confirm = kite::make<ExitConfirm>();
    confirm->drawPanel(title, message);
    return confirm;
}

void ExitConfirm::drawPanel(const std::string& title, const std::string& message) {
    // The dimming layer goes in first so that the panel is drawn over it.
    addChild(kite::LayerColor::create({0, 0, 0, 160}));
    const kite::Director* director = kite::Director::getInstance();
    const kite::Size visible = director != nullptr ? director->getVisibleSize() : kite::Size{};
    const kite::Vec2 origin = director != nullptr ? director->getVisibleOrigin() : kite::Vec2{};
    auto panel =
        kite::LayerColor::create({250, 246, 236, 255}, kPanelSize.width, kPanelSize.height);
    panel->setName("panel");
    panel->setCascadeColorEnabled(false);
    // Centres the panel in the visible area. With a visible width of 1200 and origin 0, x is (1200
    // - 1000) / 2 = 100; a width below 1000 gives a negative offset and the panel overhangs both
    // sides equally.
    panel->setPosition(origin.x + (visible.width - kPanelSize.width) / 2.0F,
                       origin.y + (visible.height - kPanelSize.height) / 2.0F);
    addChild(panel);
    const float midX = kPanelSize.width / 2.0F;
    auto titleLabel = panelLabel(title, 64.0F, {midX, kPanelSize.height - 110.0F});
    titleLabel->setName("title");
    titleLabel->setTextColor({40, 40, 40, 255});
    panel->addChild(titleLabel);
    auto messageLabel = panelLabel(message, 46.0F, {midX, kPanelSize.height / 2.0F + 30.0F});
    messageLabel->setName("message");
    messageLabel->setTextColor({60, 60, 60, 255});
    panel->addChild(messageLabel);
    panel->addChild(drawButton(kExitCancelButton, "Cancel", {kButtonInset, kButtonInset},
                               {130, 130, 130, 255}));
    panel->addChild(drawButton(kExitConfirmButton, "OK",
                               {kPanelSize.width - kButtonInset - kButtonSize.width, kButtonInset},
                               {220, 90, 60, 255}));
}

// Searches all descendants because the buttons are children of the panel, not of this node. The
// names must stay those given in drawPanel, or a button can't be pressed.
kite::Node* ExitConfirm::buttonAt(kite::Vec2 world) const {
    for (const char* name : {kExitConfirmButton, kExitCancelButton}) {
        kite::Node* button = findDescendantByName(name);
        if (button != nullptr && contains(*button, world)) {
            return button;
        }
    }
    return nullptr;
}

// Confirming ends the director and leaves the panel in place. Any other button closes the panel.
void ExitConfirm::selectButton(const kite::Node& button) {
    if (button.getName() == kExitConfirmButton) {
        if (kite::Director* director = kite::Director::getInstance()) {
            director->end();
        }
        return;
    }
    // Removing drops this node's listener; keep the node alive until the handler returns.
    const kite::Ptr<ExitConfirm> self(this);
    removeFromParent();
}

void ExitConfirm::onEnter() {
    Node::onEnter();
    attachFixedListener(listener_, kExitConfirmPriority);
}

void ExitConfirm::onExit() {
    detachFixedListener(listener_);
    Node::onExit();
}

}  // namespace quibo
