#pragma once
// Marks where a text field goes in a scene file: it carries the look the field should have
// and draws nothing; the game swaps it for an EditBox of the same size and place.

#include <string>
#include <string_view>

#include "kite/ui/widget.hpp"

namespace kite {

class TextFieldPlaceholder : public Widget {
  public:
    TextFieldPlaceholder() { setAnchorPoint(Vec2{0.5F, 0.5F}); }
    static Ptr<TextFieldPlaceholder> create() { return make<TextFieldPlaceholder>(); }

    void setPlaceholder(std::string_view text) { placeholder_ = text; }
    const std::string& getPlaceholder() const { return placeholder_; }
    void setText(std::string_view text) { text_ = text; }
    const std::string& getText() const { return text_; }
    void setFontName(std::string_view file) { fontName_ = file; }
    const std::string& getFontName() const { return fontName_; }
    void setFontSize(float size) { fontSize_ = size; }
    float getFontSize() const { return fontSize_; }
    void setTextColor(Color4B color) { textColor_ = color; }
    Color4B getTextColor() const { return textColor_; }
    void setPlaceholderColor(Color4B color) { placeholderColor_ = color; }
    Color4B getPlaceholderColor() const { return placeholderColor_; }
    // In characters; 0 means no limit.
    void setMaxLength(int length) { maxLength_ = length < 0 ? 0 : length; }
    int getMaxLength() const { return maxLength_; }
    void setPasswordEnabled(bool enabled) { password_ = enabled; }
    bool isPasswordEnabled() const { return password_; }

  private:
    std::string placeholder_;
    std::string text_;
    std::string fontName_;
    float fontSize_ = 24.0F;
    Color4B textColor_{255, 255, 255, 255};
    Color4B placeholderColor_{128, 128, 128, 255};
    int maxLength_ = 0;
    bool password_ = false;
};

}  // namespace kite
