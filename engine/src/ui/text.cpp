/*
 * A widget that shows text through a Label held as its child. Setters that can change the text's
 * measurements pass the value on and then call fit, which copies the label's size to the widget;
 * colour and alignment are only passed on.
 */
#include "kite/ui/text.hpp"

namespace kite {

Text::Text() : label_(make<Label>()) {
    setAnchorPoint(Vec2{0.5F, 0.5F});
    // The widget is drawn by its parts: its colour is theirs.
    setCascadeColorEnabled(true);
    Node::addChild(label_);
}

Ptr<Text> Text::create(std::string_view text, std::string_view fontFile, float fontSize) {
    auto widget = make<Text>();
    widget->label_->setFontSize(fontSize);
    widget->label_->setString(text);
    // The file comes last so that the font is opened at the final size only.
    widget->label_->setFontFile(fontFile);
    widget->fit();
    return widget;
}

void Text::fit() {
    const Size size = label_->getContentSize();
    setContentSize(size);
    // The label is anchored at its middle, so it is placed at the centre: a size of 80 by 20 gives
    // 40, 10.
    label_->setPosition(size.width * 0.5F, size.height * 0.5F);
}

void Text::setString(std::string_view text) {
    label_->setString(text);
    fit();
}

void Text::setFontName(std::string_view file) {
    label_->setFontFile(file);
    fit();
}

void Text::setFontSize(float size) {
    label_->setFontSize(size);
    fit();
}

void Text::setTextColor(Color4B color) {
    label_->setTextColor(color);
}

void Text::setTextHorizontalAlignment(TextHAlignment align) {
    label_->setHorizontalAlignment(align);
}

void Text::setTextVerticalAlignment(TextVAlignment align) {
    label_->setVerticalAlignment(align);
}

void Text::setTextAreaSize(Size size) {
    label_->setDimensions(size);
    fit();
}

void Text::enableOutline(Color4B color, int width) {
    label_->enableOutline(color, width);
    fit();
}

}  // namespace kite
