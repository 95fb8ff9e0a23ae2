/*
 * Draws a picture stretched over a node while its corners keep their size, by cutting picture and
 * node into matching 3x3 grids and drawing one quad per pair of cells. The grid is worked out
 * afresh in each draw from the frame, the cap insets and the content size, so a change to one of
 * them needs no further call. Setting a frame resets the content size to the frame's, so a custom
 * size has to be set afterwards. Without a frame or texture nothing is drawn.
 */
#include "kite/gfx/scale9_sprite.hpp"

#include <algorithm>
#include <array>

#include "frame_uv.hpp"
#include "kite/gfx/sprite_frame_cache.hpp"
#include "kite/gfx/texture_cache.hpp"

namespace kite {
namespace {

// Four cut lines per axis bound three cells: cell i lies between entries i and i + 1. Picture and
// node arrays share that index, which is why nodeY falls from the node's height to 0 while
// pictureY rises.
struct Slices {
    // Picture edges (y down from the top) and node edges (y up from the bottom).
    std::array<float, 4> pictureX;
    std::array<float, 4> pictureY;
    std::array<float, 4> nodeX;
    std::array<float, 4> nodeY;
};

// Caps wider than the node shrink together so they still meet.
std::array<float, 2> fitCaps(float first, float second, float available) {
    const float total = first + second;
    if (total <= available || total <= 0.0F) {
        return {first, second};
    }
    // Caps of 10 and 10 in a node 15 wide get the factor 0.75, so 7.5 each and no middle. A
    // negative size counts as 0.
    const float scale = std::max(available, 0.0F) / total;
    return {first * scale, second * scale};
}

// `insets` is the stretchable middle in picture pixels, not the cap widths; without a positive
// width and height the middle third stands in. For a picture 30 wide with the middle at x 10,
// width 10, both caps are 10, and a node 100 wide is cut at 0, 10, 90 and 100.
Slices slice(Size picture, Rect insets, Size node) {
    if (insets.size.width <= 0.0F || insets.size.height <= 0.0F) {
        insets = Rect{picture.width / 3.0F, picture.height / 3.0F, picture.width / 3.0F,
                      picture.height / 3.0F};
    }
    const float left = std::clamp(insets.minX(), 0.0F, picture.width);
    // Limited to what the left cap leaves over, so the cut lines cannot cross.
    const float right = std::clamp(picture.width - insets.maxX(), 0.0F, picture.width - left);
    const float top = std::clamp(insets.minY(), 0.0F, picture.height);
    const float bottom = std::clamp(picture.height - insets.maxY(), 0.0F, picture.height - top);
    const auto [nodeLeft, nodeRight] = fitCaps(left, right, node.width);
    const auto [nodeTop, nodeBottom] = fitCaps(top, bottom, node.height);
    Slices s;
    s.pictureX = {0.0F, left, picture.width - right, picture.width};
    s.pictureY = {0.0F, top, picture.height - bottom, picture.height};
    s.nodeX = {0.0F, nodeLeft, node.width - nodeRight, node.width};
    // Row 0 is the top row of the picture, which lies at the top of the node.
    s.nodeY = {node.height, node.height - nodeTop, nodeBottom, 0.0F};
    return s;
}

// Smooth filtering of a stretched piece would blend in the texels of its neighbours at its
// edges (visible seams); sampling half a texel inside keeps each piece to its own pixels.
Rect insetIfStretched(Rect part, const Rect& local) {
    constexpr float kHalfTexel = 0.5F;
    // A stretched piece 10 texels wide is sampled from 0.5 over a width of 9. One of a single
    // texel or less stays whole, as nothing would remain of it.
    if (local.size.width != part.size.width && part.size.width > 2.0F * kHalfTexel) {
        part.origin.x += kHalfTexel;
        part.size.width -= 2.0F * kHalfTexel;
    }
    if (local.size.height != part.size.height && part.size.height > 2.0F * kHalfTexel) {
        part.origin.y += kHalfTexel;
        part.size.height -= 2.0F * kHalfTexel;
    }
    return part;
}

}  // namespace

Scale9Sprite::Scale9Sprite() {
    setAnchorPoint({0.5F, 0.5F});
}

Ptr<Scale9Sprite> Scale9Sprite::create(Ptr<SpriteFrame> frame, const Rect& capInsets) {
    Ptr<Scale9Sprite> sprite = make<Scale9Sprite>();
    sprite->setSpriteFrame(std::move(frame));
    sprite->setCapInsets(capInsets);
    return sprite;
}

Ptr<Scale9Sprite> Scale9Sprite::create(Ptr<Texture> texture, const Rect& capInsets) {
    if (!texture) {
        return create(Ptr<SpriteFrame>(), capInsets);
    }
    // Measured before the next statement moves the texture away.
    const Rect whole{Vec2{}, texture->getContentSize()};
    return create(SpriteFrame::create(std::move(texture), whole), capInsets);
}

// A cached frame of this name wins over a picture file.
Ptr<Scale9Sprite> Scale9Sprite::create(std::string_view name, const Rect& capInsets) {
    if (Ptr<SpriteFrame> frame = SpriteFrameCache::instance().getSpriteFrameByName(name)) {
        return create(std::move(frame), capInsets);
    }
    Ptr<Texture> texture;
    if (TextureCache* cache = TextureCache::getInstance()) {
        texture = cache->addImage(name);
        if (!texture) {
            texture = cache->placeholder();
        }
    }
    return create(std::move(texture), capInsets);
}

void Scale9Sprite::setSpriteFrame(Ptr<SpriteFrame> frame) {
    frame_ = std::move(frame);
    setContentSize(getOriginalSize());
}

// The size of the frame's rect, not its untrimmed size: trimmed borders are not restored here.
Size Scale9Sprite::getOriginalSize() const {
    return frame_ ? frame_->getRect().size : Size{};
}

void Scale9Sprite::draw(Renderer& renderer, const AffineTransform& transform) {
    if (!frame_ || !frame_->getTexture()) {
        return;
    }
    const Color4B color(getDisplayedColor(), getDisplayedOpacity());
    const Texture* texture = frame_->getTexture().get();
    const detail::FrameSource source{frame_->getRect(), frame_->isRotated(),
                                     texture->getContentSize()};
    const Slices s = slice(getOriginalSize(), insets_, getContentSize());
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const Rect part{s.pictureX[col], s.pictureY[row], s.pictureX[col + 1] - s.pictureX[col],
                            s.pictureY[row + 1] - s.pictureY[row]};
            const Rect local{s.nodeX[col], s.nodeY[row + 1], s.nodeX[col + 1] - s.nodeX[col],
                             s.nodeY[row] - s.nodeY[row + 1]};
            // Happens in normal use: caps that fill the node leave the middle cells empty.
            if (part.size.width <= 0.0F || part.size.height <= 0.0F || local.size.width <= 0.0F ||
                local.size.height <= 0.0F) {
                continue;
            }
            Vec2 uv[4];
            // The inset changes just the sampled area; `local` keeps its full size, so
            // neighbouring quads still meet.
            detail::partCorners(source, insetIfStretched(part, local), false, false, uv);
            renderer.drawQuadCorners(texture, transform, local, uv, color, blend_);
        }
    }
}

}  // namespace kite
