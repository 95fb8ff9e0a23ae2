/*
 * Shows a button as up to three state pictures and an optional title, all of them children of the
 * widget. For each state, states_ keeps the picture's name and its node. Loading a picture or
 * resizing the button goes through layoutChildren, which settles the size, centres the parts and
 * ends in refreshLook; a press or brightness change needs refreshLook alone. refreshLook leaves at
 * most one picture visible and applies the press zoom.
 */
#include "kite/ui/button.hpp"

#include "kite/gfx/scale9_sprite.hpp"
#include "kite/gfx/sprite.hpp"

namespace kite {
namespace {

// These three index states_, and the loops below count from 0 to 2, so the values must stay in
// that range without gaps.
constexpr int kNormal = 0;
constexpr int kPressed = 1;
constexpr int kDisabled = 2;
// The title has an order of its own so that pictures reloaded after it was added do not cover it.
constexpr int kTitleZ = 10;

}  // namespace

Button::Button() {
    setAnchorPoint(Vec2{0.5F, 0.5F});
    // The widget is drawn by its parts: its colour is theirs.
    setCascadeColorEnabled(true);
    setTouchEnabled(true);
}

Ptr<Button> Button::create(std::string_view normal, std::string_view pressed,
                           std::string_view disabled) {
    auto button = make<Button>();
    button->loadTextures(normal, pressed, disabled);
    return button;
}

void Button::loadTextures(std::string_view normal, std::string_view pressed,
                          std::string_view disabled) {
    loadState(kNormal, normal);
    loadState(kPressed, pressed);
    loadState(kDisabled, disabled);
    layoutChildren();
}

void Button::loadTextureNormal(std::string_view name) {
    loadState(kNormal, name);
    layoutChildren();
}

void Button::loadTexturePressed(std::string_view name) {
    loadState(kPressed, name);
    layoutChildren();
}

void Button::loadTextureDisabled(std::string_view name) {
    loadState(kDisabled, name);
    layoutChildren();
}

// Replaces one state's picture; an empty name just clears it. The name is kept even if no node
// could be created. Layout is left to the callers, so loading three pictures costs one pass.
void Button::loadState(int index, std::string_view name) {
    State& state = states_[index];
    if (state.node) {
        state.node->removeFromParent();
        state.node = nullptr;
    }
    state.name = name;
    if (name.empty()) {
        return;
    }
    if (scale9_) {
        state.node = Scale9Sprite::create(name, capInsets_);
    } else {
        state.node = Sprite::create(name);
    }
    if (state.node) {
        // The qualified call goes straight to Node, past any override of addChild.
        Node::addChild(state.node);
    }
}

void Button::rebuildPictures() {
    for (int i = 0; i < 3; ++i) {
        // A copy is needed because loadState takes a view and assigns it to this same string, so
        // the view would point into the text being overwritten.
        const std::string name = states_[i].name;
        loadState(i, name);
    }
    layoutChildren();
}

void Button::setScale9Enabled(bool enabled) {
    if (enabled != scale9_) {
        scale9_ = enabled;
        rebuildPictures();
    }
}

void Button::setCapInsets(const Rect& insets) {
    // Remembered for pictures loaded later, while existing nine-slice parts are updated in place.
    // Plain sprites and empty states fail the cast and are skipped.
    capInsets_ = insets;
    for (State& state : states_) {
        if (auto* nine = dynamic_cast<Scale9Sprite*>(state.node.get())) {
            nine->setCapInsets(insets);
        }
    }
}

// Nothing here clears sizedByHand_ again. layoutChildren calls Widget's version instead of this
// one, which avoids both recursion and taking the picture's size for one set by hand.
void Button::setContentSize(Size size) {
    sizedByHand_ = true;
    Widget::setContentSize(size);
    layoutChildren();
}

void Button::layoutChildren() {
    const Node* normal = states_[kNormal].node.get();
    // Take a 64 by 32 picture and a size set by hand to 200 by 60. With scale9 the button stays
    // 200 by 60, the pictures are stretched to it and the centre is (100, 30). Without it the
    // button goes back to 64 by 32, with the centre at (32, 16).
    if (normal != nullptr && !(sizedByHand_ && scale9_)) {
        // Without nine slices the picture decides the size.
        Widget::setContentSize(normal->getContentSize());
    }
    const Size size = getContentSize();
    const Vec2 centre{size.width * 0.5F, size.height * 0.5F};
    for (State& state : states_) {
        if (state.node) {
            if (scale9_) {
                state.node->setContentSize(size);
            }
            state.node->setPosition(centre);
        }
    }
    if (title_) {
        title_->setPosition(centre);
    }
    refreshLook();
}

// Disabled comes before pressed, and a state without a picture is passed over, down to normal. If
// normal has none either, the result is -1, which matches no index, so refreshLook hides whatever
// pictures exist.
int Button::getShownState() const {
    int shown = kNormal;
    if (!isBright() && states_[kDisabled].node) {
        shown = kDisabled;
    } else if (isHighlighted() && states_[kPressed].node) {
        shown = kPressed;
    }
    return states_[shown].node ? shown : -1;
}

void Button::refreshLook() {
    const int shown = getShownState();
    for (int i = 0; i < 3; ++i) {
        if (states_[i].node) {
            states_[i].node->setVisible(i == shown);
        }
    }
    // With a zoomScale_ of 0.1 a press gives 1.1. The scale goes to the parts, hidden ones
    // included, and leaves the widget's own scale alone.
    const float zoom = zoomOnPress_ && isHighlighted() ? 1.0F + zoomScale_ : 1.0F;
    for (State& state : states_) {
        if (state.node) {
            state.node->setScale(zoom);
        }
    }
    if (title_) {
        title_->setScale(zoom);
    }
}

void Button::onPressStateChanged() {
    refreshLook();
}
void Button::onBrightStateChanged() {
    refreshLook();
}

void Button::setPressedActionEnabled(bool enabled) {
    zoomOnPress_ = enabled;
    refreshLook();
}

// Creates the label on first need from titleFont_ and titleSize_, which is why the font and size
// setters store their value before calling this. The layout pass puts the new label in the centre.
Label& Button::ensureTitle() {
    if (!title_) {
        title_ = Label::create("", titleFont_, titleSize_, {}, TextHAlignment::Center,
                               TextVAlignment::Center);
        title_->setAnchorPoint(Vec2{0.5F, 0.5F});
        Node::addChild(title_, kTitleZ);
        layoutChildren();
    }
    return *title_;
}

void Button::setTitleText(std::string_view text) {
    ensureTitle().setString(text);
}

std::string Button::getTitleText() const {
    return title_ ? title_->getString() : std::string{};
}

void Button::setTitleFontName(std::string_view file) {
    titleFont_ = file;
    ensureTitle().setFontFile(file);
}

void Button::setTitleFontSize(float size) {
    titleSize_ = size;
    ensureTitle().setFontSize(size);
}

void Button::setTitleColor(Color3B color) {
    ensureTitle().setTextColor(Color4B{color, 255});
}

}  // namespace kite
