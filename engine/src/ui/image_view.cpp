/*
 * Shows one named picture as a child node, either as a plain sprite or as a stretchable nine-slice
 * one. A new name or a switch of mode goes through rebuild, which replaces the child, while a new
 * size only goes through layoutPicture.
 */
#include "kite/ui/image_view.hpp"

#include "kite/gfx/scale9_sprite.hpp"
#include "kite/gfx/sprite.hpp"

namespace kite {

ImageView::ImageView() {
    setAnchorPoint(Vec2{0.5F, 0.5F});
    // The widget is drawn by its parts: its colour is theirs.
    setCascadeColorEnabled(true);
}

Ptr<ImageView> ImageView::create(std::string_view name) {
    auto view = make<ImageView>();
    view->loadTexture(name);
    return view;
}

void ImageView::loadTexture(std::string_view name) {
    name_ = name;
    rebuild();
}

void ImageView::setScale9Enabled(bool enabled) {
    if (enabled != scale9_) {
        scale9_ = enabled;
        rebuild();
    }
}

// The insets are kept even while the picture is plain, and rebuild passes them on once nine slices
// are enabled.
void ImageView::setCapInsets(const Rect& insets) {
    capInsets_ = insets;
    if (auto* nine = dynamic_cast<Scale9Sprite*>(picture_.get())) {
        nine->setCapInsets(insets);
    }
}

void ImageView::rebuild() {
    const Size keep = getContentSize();
    if (picture_) {
        picture_->removeFromParent();
        picture_ = nullptr;
    }
    // An empty name leaves no picture, but the widget keeps the size it had.
    if (name_.empty()) {
        return;
    }
    if (scale9_) {
        picture_ = Scale9Sprite::create(name_, capInsets_);
    } else {
        picture_ = Sprite::create(name_);
    }
    if (!picture_) {
        return;
    }
    Node::addChild(picture_);
    // Nine slices keep a size given by hand; a plain picture brings its own.
    if (!scale9_ || keep.width <= 0.0F || keep.height <= 0.0F) {
        // The base version is called because this class's own setContentSize would lay the picture
        // out a second time.
        Widget::setContentSize(picture_->getContentSize());
    }
    layoutPicture();
}

void ImageView::setContentSize(Size size) {
    Widget::setContentSize(size);
    layoutPicture();
}

void ImageView::layoutPicture() {
    if (!picture_) {
        return;
    }
    const Size size = getContentSize();
    // Only nine slices are stretched; a plain picture keeps its own size and is just centred.
    if (scale9_) {
        picture_->setContentSize(size);
    }
    picture_->setPosition(size.width * 0.5F, size.height * 0.5F);
}

}  // namespace kite
