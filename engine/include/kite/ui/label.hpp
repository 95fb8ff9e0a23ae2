#pragma once
// Text in a TrueType font. The text is drawn into a texture when something about it changes
// (never per frame) and shown as one quad. The content size is the given dimensions, or the
// size of the laid-out text; it is up to date right after each setter.

#include <memory>
#include <string>
#include <string_view>

#include "kite/core/node.hpp"
#include "kite/core/texture.hpp"

namespace kite {

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

class Font;

class Label : public Node {
  public:
    // Anchored at its centre, like sprites.
    Label();
    ~Label() override;

    // `fontFile` is read through kite::Files (absolute paths work too). A font that cannot
    // be read gives one log line and a label that draws nothing. A zero dimension means
    // "as wide (or high) as the text"; a width wraps the text within it.
    static Ptr<Label> create(std::string_view text, std::string_view fontFile, float fontSize,
                             Size dimensions = {}, TextHAlignment hAlign = TextHAlignment::Left,
                             TextVAlignment vAlign = TextVAlignment::Top);

    void setString(std::string_view text);
    const std::string& getString() const { return text_; }
    void setFontFile(std::string_view file);
    const std::string& getFontFile() const { return fontFile_; }
    void setFontSize(float size);
    float getFontSize() const { return fontSize_; }
    // Colour of the glyphs (the node colour still tints the whole label on top).
    void setTextColor(Color4B color);
    Color4B getTextColor() const { return textColor_; }
    // An outline of `width` pixels around each glyph, drawn beneath the text.
    void enableOutline(Color4B color, int width);
    void disableOutline();
    int getOutlineWidth() const { return outline_; }
    Color4B getOutlineColor() const { return outlineColor_; }
    void setHorizontalAlignment(TextHAlignment align);
    TextHAlignment getHorizontalAlignment() const { return hAlign_; }
    void setVerticalAlignment(TextVAlignment align);
    TextVAlignment getVerticalAlignment() const { return vAlign_; }
    void setDimensions(Size dimensions);
    Size getDimensions() const { return dimensions_; }

    // False when the font could not be opened (the label then draws nothing).
    bool hasFont() const { return font_ != nullptr; }
    // Lines after wrapping.
    int getLineCount() const { return lineCount_; }
    // What the laid-out text covers (its widest line by all its lines, outline included),
    // whatever the dimensions: a text wider or taller than its dimensions spills over them.
    Size getTextSize() const { return textSize_; }
    // The texture of the current text, drawn now if needed; null without a font or text.
    Texture* getTexture(Renderer& renderer);

    void draw(Renderer& renderer, const AffineTransform& transform) override;

  private:
    void reloadFont();
    void relayout();

    std::string text_;
    std::string fontFile_;
    float fontSize_ = 24.0F;
    Color4B textColor_{255, 255, 255, 255};
    Color4B outlineColor_{0, 0, 0, 255};
    int outline_ = 0;
    TextHAlignment hAlign_ = TextHAlignment::Left;
    TextVAlignment vAlign_ = TextVAlignment::Top;
    Size dimensions_;
    std::shared_ptr<Font> font_;
    Ptr<Texture> texture_;
    int lineCount_ = 0;
    Size textSize_;
    bool textureDirty_ = true;
};

}  // namespace kite
