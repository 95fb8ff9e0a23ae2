#pragma once
// A text of fixed-size glyphs cut from one picture (scores, counters, timers): glyph i of the
// picture shows character first + i, laid out left to right and wrapping into rows by the
// picture's width.

#include <string>
#include <string_view>

#include "kite/core/node.hpp"
#include "kite/core/renderer.hpp"
#include "kite/core/texture.hpp"

namespace kite {

class LabelAtlas : public Node {
  public:
    LabelAtlas() = default;

    // Glyphs of itemWidth x itemHeight picture pixels; characters outside the picture leave
    // a blank cell. Null when the glyph size is not positive.
    static Ptr<LabelAtlas> create(std::string_view text, Ptr<Texture> texture, int itemWidth,
                                  int itemHeight, char firstChar);
    // The picture through the texture cache (the placeholder when missing).
    static Ptr<LabelAtlas> create(std::string_view text, std::string_view pictureName,
                                  int itemWidth, int itemHeight, char firstChar);

    // The content size follows: one glyph width per character, one glyph high.
    void setString(std::string_view text);
    const std::string& getString() const { return text_; }

    const Ptr<Texture>& getTexture() const { return texture_; }
    int getItemWidth() const { return itemWidth_; }
    int getItemHeight() const { return itemHeight_; }
    char getFirstChar() const { return first_; }

    void setBlendMode(BlendMode blend) { blend_ = blend; }
    void draw(Renderer& renderer, const AffineTransform& transform) override;

  private:
    Ptr<Texture> texture_;
    std::string text_;
    int itemWidth_ = 0;
    int itemHeight_ = 0;
    char first_ = '0';
    BlendMode blend_ = BlendMode::Alpha;
};

}  // namespace kite
