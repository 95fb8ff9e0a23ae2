/*
 * A widget box that can fill itself with a colour, carry a stretched picture behind its children
 * and clip what is drawn to its own rectangle. The colour is drawn by draw, the picture is a child
 * node that follows the content size, and the clip is put around the whole visit.
 */
#include "kite/ui/layout.hpp"

#include "kite/core/renderer.hpp"

namespace kite {
namespace {

// The background is a child like the others, so its very low order is what keeps it behind them.
constexpr int kBackgroundZ = -1000;

}  // namespace

Layout::Layout() = default;

void Layout::setBackgroundColor(Color4B color) {
    color_ = color;
    hasColor_ = true;
}

void Layout::removeBackgroundColor() {
    hasColor_ = false;
}

// The old picture goes first, so a name that cannot be loaded leaves no background at all.
void Layout::setBackgroundImage(std::string_view name, const Rect& capInsets) {
    removeBackgroundImage();
    background_ = Scale9Sprite::create(name, capInsets);
    if (background_) {
        Node::addChild(background_, kBackgroundZ);
        fitBackground();
    }
}

void Layout::removeBackgroundImage() {
    if (background_) {
        background_->removeFromParent();
        background_ = nullptr;
    }
}

void Layout::setContentSize(Size size) {
    Widget::setContentSize(size);
    fitBackground();
}

void Layout::fitBackground() {
    if (background_) {
        const Size size = getContentSize();
        background_->setContentSize(size);
        background_->setPosition(size.width * 0.5F, size.height * 0.5F);
    }
}

void Layout::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    if (!clipping_ || !isVisible()) {
        Widget::visit(renderer, parentTransform);
        return;
    }
    const Size size = getContentSize();
    const AffineTransform world = parentTransform * getNodeToParentTransform();
    // The clip must be in place before Widget::visit so that it cuts this node's own drawing as
    // well as its children, and each push needs the matching pop below.
    renderer.pushClip(transformRect(Rect{0.0F, 0.0F, size.width, size.height}, world));
    Widget::visit(renderer, parentTransform);
    renderer.popClip();
}

void Layout::draw(Renderer& renderer, const AffineTransform& transform) {
    if (!hasColor_) {
        return;
    }
    const Size size = getContentSize();
    // The colour's alpha is scaled by the node's opacity: 128 with an opacity of 128 gives 64.
    const auto alpha = static_cast<std::uint8_t>(color_.a * getDisplayedOpacity() / 255);
    renderer.drawQuad(nullptr, transform, Rect{0.0F, 0.0F, size.width, size.height},
                      Rect{0.0F, 0.0F, 1.0F, 1.0F}, Color4B{color_.r, color_.g, color_.b, alpha});
}

}  // namespace kite
