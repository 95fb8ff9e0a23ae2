/*
 * Draws text as a row of equal cells cut from a grid picture, where a byte's distance from the
 * first character selects the cell. create refuses sizes that are not positive, which the
 * divisions in draw rely on. setString sets the node's size from the text, and draw works out the
 * cells afresh each time.
 */
#include "kite/gfx/label_atlas.hpp"

#include "kite/base/log.hpp"
#include "kite/gfx/texture_cache.hpp"

namespace kite {

Ptr<LabelAtlas> LabelAtlas::create(std::string_view text, Ptr<Texture> texture, int itemWidth,
                                   int itemHeight, char firstChar) {
    if (itemWidth <= 0 || itemHeight <= 0) {
        log("number label: glyph size %dx%d is not usable", itemWidth, itemHeight);
        return nullptr;
    }
    Ptr<LabelAtlas> label = make<LabelAtlas>();
    // A null texture is accepted: the label keeps its text and size, and draw does nothing.
    label->texture_ = std::move(texture);
    label->itemWidth_ = itemWidth;
    label->itemHeight_ = itemHeight;
    label->first_ = firstChar;
    // Must follow the item sizes, since setString multiplies them into the content size.
    label->setString(text);
    return label;
}

Ptr<LabelAtlas> LabelAtlas::create(std::string_view text, std::string_view pictureName,
                                   int itemWidth, int itemHeight, char firstChar) {
    Ptr<Texture> texture;
    if (TextureCache* cache = TextureCache::getInstance()) {
        texture = cache->addImage(pictureName);
        if (!texture) {
            texture = cache->placeholder();
        }
    }
    return create(text, std::move(texture), itemWidth, itemHeight, firstChar);
}

void LabelAtlas::setString(std::string_view text) {
    text_ = text;
    // Counts bytes, so a character of two UTF-8 bytes takes two cells, and bytes without a glyph
    // still add width.
    setContentSize({static_cast<float>(itemWidth_) * static_cast<float>(text_.size()),
                    static_cast<float>(itemHeight_)});
}

void LabelAtlas::draw(Renderer& renderer, const AffineTransform& transform) {
    if (!texture_ || text_.empty()) {
        return;
    }
    // Cells are measured in the picture file's pixels, whatever size the GPU copy has.
    const Size picture = texture_->getContentSize();
    // The division drops partial cells at the edge: a picture 100 wide with cells of 30 has 3
    // columns.
    const int columns = static_cast<int>(picture.width) / itemWidth_;
    const int rows = static_cast<int>(picture.height) / itemHeight_;
    // Also guards the modulo and division by columns below.
    if (columns <= 0 || rows <= 0) {
        return;
    }
    const float tw = picture.width;
    const float th = picture.height;
    const float w = static_cast<float>(itemWidth_);
    const float h = static_cast<float>(itemHeight_);
    const Color4B color(getDisplayedColor(), getDisplayedOpacity());
    for (std::size_t i = 0; i < text_.size(); ++i) {
        // Through unsigned char so bytes above 127 count upwards, not as negatives.
        const int glyph = static_cast<int>(static_cast<unsigned char>(text_[i])) -
                          static_cast<int>(static_cast<unsigned char>(first_));
        // Skipping leaves a blank cell, because the position comes from i and not from the number
        // of glyphs drawn.
        if (glyph < 0 || glyph >= columns * rows) {
            continue;
        }
        // Cells are numbered row by row: with 10 columns, glyph 13 is column 3 of row 1, counting
        // from 0.
        const float u = static_cast<float>(glyph % columns) * w / tw;
        const float v = static_cast<float>(glyph / columns) * h / th;
        const Rect local{static_cast<float>(i) * w, 0.0F, w, h};
        renderer.drawQuad(texture_.get(), transform, local, Rect{u, v, w / tw, h / th}, color,
                          blend_);
    }
}

}  // namespace kite
