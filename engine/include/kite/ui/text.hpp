#pragma once
// A text widget: a TrueType label that can also be touched. Its content size follows the
// label's.

#include <string_view>

#include "kite/ui/label.hpp"
#include "kite/ui/widget.hpp"

namespace kite {

class Text : public Widget {
  public:
    Text();
    static Ptr<Text> create(std::string_view text, std::string_view fontFile, float fontSize);

    void setString(std::string_view text);
    const std::string& getString() const { return label_->getString(); }
    void setFontName(std::string_view file);
    void setFontSize(float size);
    void setTextColor(Color4B color);
    void setTextHorizontalAlignment(TextHAlignment align);
    void setTextVerticalAlignment(TextVAlignment align);
    // A fixed area the text wraps and aligns in; zero for "as large as the text".
    void setTextAreaSize(Size size);
    void enableOutline(Color4B color, int width);
    Label* getLabel() const { return label_.get(); }

  private:
    void fit();

    Ptr<Label> label_;
};

}  // namespace kite
