/*
 * Shows text by painting it into a texture and drawing that as one quad. Changes that affect
 * measurements go through relayout, which sets the content size at once, while colour and
 * alignment only mark the texture as out of date. The painting itself waits until getTexture is
 * called, usually from draw, so several changes in a row cost one repaint. Without a font nothing
 * is drawn.
 */
#include "kite/ui/label.hpp"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "font_cache.hpp"
#include "kite/base/log.hpp"
#include "kite/core/renderer.hpp"
#include "text_layout.hpp"

namespace kite {
namespace {

// Rounds up so that a fraction of a pixel is not cut off: 10.2 gives 11.
int pixels(float v) {
    return static_cast<int>(std::ceil(v));
}

// Larger pictures would not fit in a GPU texture on phones anyway.
constexpr int kMaxCanvas = 4096;

Color4B withDisplayed(Color3B color, std::uint8_t opacity) {
    return Color4B{color, opacity};
}

}  // namespace

Label::Label() {
    setAnchorPoint(Vec2{0.5F, 0.5F});
}
Label::~Label() = default;

Ptr<Label> Label::create(std::string_view text, std::string_view fontFile, float fontSize,
                         Size dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    // The fields are set directly so that the font is loaded and the text laid out once, by
    // reloadFont, and not after each value.
    auto label = make<Label>();
    label->text_ = text;
    label->fontFile_ = fontFile;
    label->fontSize_ = fontSize;
    label->dimensions_ = dimensions;
    label->hAlign_ = hAlign;
    label->vAlign_ = vAlign;
    label->reloadFont();
    return label;
}

void Label::setString(std::string_view text) {
    if (text != text_) {
        text_ = text;
        relayout();
    }
}

void Label::setFontFile(std::string_view file) {
    if (file != fontFile_) {
        fontFile_ = file;
        reloadFont();
    }
}

void Label::setFontSize(float size) {
    if (size != fontSize_) {
        fontSize_ = size;
        reloadFont();
    }
}

// A colour changes no measurements, so a repaint is enough.
void Label::setTextColor(Color4B color) {
    if (!(color == textColor_)) {
        textColor_ = color;
        textureDirty_ = true;
    }
}

// The outline takes room on each side of the text, so the lines must be wrapped and measured
// again. A negative width counts as 0.
void Label::enableOutline(Color4B color, int width) {
    outlineColor_ = color;
    outline_ = width < 0 ? 0 : width;
    relayout();
}

void Label::disableOutline() {
    enableOutline(outlineColor_, 0);
}

void Label::setHorizontalAlignment(TextHAlignment align) {
    hAlign_ = align;
    textureDirty_ = true;
}

void Label::setVerticalAlignment(TextVAlignment align) {
    vAlign_ = align;
    textureDirty_ = true;
}

void Label::setDimensions(Size dimensions) {
    dimensions_ = dimensions;
    relayout();
}

void Label::reloadFont() {
    // Taking off 0.5 before rounding up gives the nearest whole size, with halves going down: 12.5
    // becomes 12 and 12.6 becomes 13. A size that ends up at 0 or below gets no font from the
    // cache.
    font_ = fontFile_.empty() ? nullptr
                              : FontCache::instance().get(fontFile_, pixels(fontSize_ - 0.5F));
    relayout();
}

void Label::relayout() {
    textureDirty_ = true;
    if (!font_) {
        lineCount_ = 0;
        textSize_ = {};
        setContentSize(dimensions_);
        return;
    }
    // The outline needs room on both sides, so a width of 100 with an outline of 2 wraps at 96. A
    // wrap of 0 means the lines are not wrapped.
    const int wrap = dimensions_.width > 0 ? pixels(dimensions_.width) - 2 * outline_ : 0;
    const TextLines lines = layoutLines(font_->ttf(), text_, wrap > 0 ? wrap : 0);
    // layoutLines gives one empty line even for empty text, so the empty case is set to zero here.
    lineCount_ = text_.empty() ? 0 : static_cast<int>(lines.lines.size());
    const float textW = text_.empty() ? 0.0F : static_cast<float>(lines.width + 2 * outline_);
    const float textH = text_.empty() ? 0.0F : static_cast<float>(lines.height() + 2 * outline_);
    textSize_ = Size{textW, textH};
    // Each dimension is chosen on its own: 200 by 0 fixes the width and lets the height follow the
    // text.
    setContentSize(Size{dimensions_.width > 0 ? dimensions_.width : textW,
                        dimensions_.height > 0 ? dimensions_.height : textH});
}

Texture* Label::getTexture(Renderer& renderer) {
    if (!textureDirty_) {
        return texture_.get();
    }
    // Cleared before the early returns, so a label that cannot be painted is not tried again each
    // frame, only after the next change.
    textureDirty_ = false;
    texture_ = nullptr;
    const Size size = getContentSize();
    if (!font_ || text_.empty() || size.width <= 0 || size.height <= 0) {
        return nullptr;
    }
    // This must be the same wrap width as in relayout, or the painted lines would not match the
    // content size.
    const int wrap = dimensions_.width > 0 ? pixels(dimensions_.width) - 2 * outline_ : 0;
    const TextLines lines = layoutLines(font_->ttf(), text_, wrap > 0 ? wrap : 0);
    const TextPaint paint{textColor_, outlineColor_, outline_, hAlign_, vAlign_};
    const int w = pixels(size.width);
    const int h = pixels(size.height);
    if (w > kMaxCanvas || h > kMaxCanvas) {
        log("label: %dx%d is too large to draw; cut to %d", w, h, kMaxCanvas);
    }
    SurfacePtr surface =
        paintLines(font_->ttf(), lines, paint, std::min(w, kMaxCanvas), std::min(h, kMaxCanvas));
    if (surface) {
        texture_ =
            Texture::createFromSurface(renderer, surface.get(), PixelFormat::RGBA8888, "<label>");
    }
    return texture_.get();
}

void Label::draw(Renderer& renderer, const AffineTransform& transform) {
    Texture* texture = getTexture(renderer);
    if (texture == nullptr) {
        return;
    }
    const Rect local{0.0F, 0.0F, static_cast<float>(texture->getPixelsWide()),
                     static_cast<float>(texture->getPixelsHigh())};
    // The canvas is rounded up to whole pixels; its top edge stays on the content's top.
    const float top = getContentSize().height - local.size.height;
    // The local y axis points up, so a canvas of 21 pixels on a content 20.4 high starts at y =
    // -0.6. The text colour is already in the texture; the colour passed here is the node's own,
    // with its opacity.
    renderer.drawQuad(
        texture, transform, Rect{local.origin.x, top, local.size.width, local.size.height},
        Rect{0.0F, 0.0F, 1.0F, 1.0F}, withDisplayed(getDisplayedColor(), getDisplayedOpacity()));
}

}  // namespace kite
