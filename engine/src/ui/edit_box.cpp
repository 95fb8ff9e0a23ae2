/*
 * Edits one line of text and shows it through a single label. text_ is the committed text and
 * composition_ what an input method is still working on; changes to either end in refresh, which
 * rebuilds the label from both. beginEditing takes the focus from TextInputRouter and starts
 * watching for touches outside the box, endEditing undoes both, and editing_ keeps the two paired.
 * The delegate is called after the box's own state and label are up to date.
 */
#include "kite/ui/edit_box.hpp"

#include "kite/base/utf8.hpp"
#include "kite/core/director.hpp"
#include "kite/ui/text_input.hpp"

namespace kite {
namespace {

constexpr std::string_view kBullet = "\u2022";
// Ahead of every scene-graph listener, so a tap elsewhere ends editing even when a button
// there swallows it.
constexpr int kOutsidePriority = -100;

// The reserve counts bytes: a bullet takes three in UTF-8, so four characters need twelve.
std::string bullets(std::size_t count) {
    std::string out;
    out.reserve(count * kBullet.size());
    for (std::size_t i = 0; i < count; ++i) {
        out.append(kBullet);
    }
    return out;
}

}  // namespace

EditBox::EditBox() : label_(make<Label>()) {
    setAnchorPoint(Vec2{0.5F, 0.5F});
    setClippingEnabled(true);
    setTouchEnabled(true);
    label_->setAnchorPoint(Vec2{0.0F, 0.5F});
    label_->setVerticalAlignment(TextVAlignment::Center);
    Node::addChild(label_);
}

// The touch listener and the router both refer to this box, so both must let go first. endEditing
// cannot do it here: it would take a Ptr to an object already being destroyed and call the
// delegate.
EditBox::~EditBox() {
    stopWatching();
    if (editing_) {
        TextInputRouter::instance().blur(this);
    }
}

Ptr<EditBox> EditBox::create(Size size, std::string_view background, const Rect& capInsets) {
    auto box = make<EditBox>();
    if (!background.empty()) {
        box->setBackgroundImage(background, capInsets);
    }
    box->setContentSize(size);
    return box;
}

// The limit counts code points, not bytes, and 0 means no limit: with a limit of 3, "hello"
// becomes "hel". The delegate is not told, unlike for typed text.
void EditBox::setText(std::string_view text) {
    std::string clean = utf8::sanitizeSingleLine(text);
    if (maxLength_ > 0) {
        clean = std::string(utf8::cutToCodePoints(clean, static_cast<std::size_t>(maxLength_)));
    }
    text_ = std::move(clean);
    refresh();
}

void EditBox::setPlaceholder(std::string_view text) {
    placeholder_ = text;
    refresh();
}

void EditBox::setFontName(std::string_view file) {
    label_->setFontFile(file);
    refresh();
}

void EditBox::setFontSize(float size) {
    label_->setFontSize(size);
    refresh();
}

void EditBox::setFontColor(Color4B color) {
    fontColor_ = color;
    refresh();
}

void EditBox::setPlaceholderFontColor(Color4B color) {
    placeholderColor_ = color;
    refresh();
}

// Negative lengths become 0. Setting the text again cuts what is already there; setText builds its
// result in a separate string first, so it can be given text_ itself.
void EditBox::setMaxLength(int length) {
    maxLength_ = length < 0 ? 0 : length;
    setText(text_);
}

void EditBox::setInputFlag(InputFlag flag) {
    flag_ = flag;
    refresh();
}

void EditBox::setContentSize(Size size) {
    Layout::setContentSize(size);
    refresh();
}

void EditBox::beginEditing() {
    if (editing_) {
        return;
    }
    // Set before any call out of the box, so a nested beginEditing returns at once.
    editing_ = true;
    TextInputRouter::instance().focus(this);
    watchOutsideTouches();
    refresh();
    if (delegate_ != nullptr) {
        delegate_->editBoxEditingDidBegin(this);
    }
}

void EditBox::endEditing() {
    if (!editing_) {
        return;
    }
    Ptr<EditBox> self(this);  // a delegate may drop the box
    // Cleared first, so that a delegate that removes the box, and thereby triggers onExit, does
    // not end the editing twice. Text still being composed is dropped, not committed.
    editing_ = false;
    composition_.clear();
    stopWatching();
    TextInputRouter::instance().blur(this);
    refresh();
    if (delegate_ != nullptr) {
        delegate_->editBoxEditingDidEnd(this);
    }
}

void EditBox::insertText(std::string_view utf8) {
    composition_.clear();
    std::string clean = utf8::sanitizeSingleLine(utf8);
    if (maxLength_ > 0) {
        const std::size_t have = utf8::countCodePoints(text_);
        // With a limit of 10 and 8 characters present there is room for 2, so "abc" goes in as
        // "ab". The comparison comes first because the subtraction is unsigned and would wrap to a
        // huge number.
        const std::size_t room =
            have >= static_cast<std::size_t>(maxLength_) ? 0 : maxLength_ - have;
        clean = std::string(utf8::cutToCodePoints(clean, room));
    }
    // Even with nothing to add the label needs a refresh, since the composition just cleared was
    // part of it. The text did not change, so the delegate is not called.
    if (clean.empty()) {
        refresh();
        return;
    }
    text_ += clean;
    refresh();
    if (delegate_ != nullptr) {
        delegate_->editBoxTextChanged(this, text_);
    }
}

// The length limit is not applied here but when the text is committed through insertText.
void EditBox::setComposition(std::string_view utf8) {
    composition_ = utf8::sanitizeSingleLine(utf8);
    refresh();
}

void EditBox::deleteBackward() {
    // While composing, the input method edits its own text and tells us through
    // setComposition; a committed character must not go as well.
    if (!composition_.empty() || !utf8::popLastCodePoint(text_)) {
        return;
    }
    refresh();
    if (delegate_ != nullptr) {
        delegate_->editBoxTextChanged(this, text_);
    }
}

void EditBox::pressReturn() {
    if (!editing_) {
        return;
    }
    // endEditing holds the box only until it returns, and its delegate call may drop the last
    // other reference. This one keeps delegate_ readable afterwards. The delegate hears of the end
    // of editing first, then of the return.
    Ptr<EditBox> self(this);
    endEditing();
    if (delegate_ != nullptr) {
        delegate_->editBoxReturn(this);
    }
}

void EditBox::onClicked() {
    beginEditing();
}

// A box that leaves the scene must not keep the keyboard focus or its outside listener.
void EditBox::onExit() {
    endEditing();
    Layout::onExit();
}

void EditBox::watchOutsideTouches() {
    Director* director = Director::getInstance();
    // At most one listener exists at a time. Without a director, editing still works but outside
    // touches do not end it.
    if (director == nullptr || outside_) {
        return;
    }
    outside_ = EventListenerTouchOneByOne::create();
    // The closure holds a bare pointer, so the listener must not outlive the box. Nothing of the
    // box is used after endEditing, where a delegate may have dropped it.
    outside_->onTouchBegan = [this](Touch& touch) {
        if (!hitTest(touch.getLocation())) {
            endEditing();
        }
        return false;  // only watching: the touch goes on to whatever is there
    };
    director->getEventDispatcher().addEventListenerWithFixedPriority(outside_, kOutsidePriority);
}

void EditBox::stopWatching() {
    if (!outside_) {
        return;
    }
    // The director may already be gone, or the listener no longer registered; then only the
    // reference is released.
    if (Director* director = Director::getInstance(); director && outside_->isRegistered()) {
        director->getEventDispatcher().removeEventListener(outside_.get());
    }
    outside_ = nullptr;
}

void EditBox::refresh() {
    const bool empty = text_.empty() && composition_.empty();
    showingPlaceholder_ = empty;
    std::string shown;
    if (empty) {
        shown = placeholder_;
    } else if (flag_ == InputFlag::Password) {
        // Composed characters are masked too, one bullet per code point.
        shown = bullets(utf8::countCodePoints(text_) + utf8::countCodePoints(composition_));
    } else {
        shown = text_ + composition_;
    }
    label_->setString(shown);
    label_->setTextColor(empty ? placeholderColor_ : fontColor_);
    const Size size = getContentSize();
    // Measured after setString, because the width depends on the new text.
    const float width = label_->getContentSize().width;
    // Long text keeps its end, where the typing happens, in view.
    const float room = size.width - 2.0F * kPadding;
    // The label is anchored at its left edge. For a box 200 wide, taking kPadding as 5, the room
    // is 190; a text 250 wide gets x = -55 and ends at 195, with its start clipped away. Shorter
    // text and any placeholder start at the padding.
    const float x = width > room && !empty ? size.width - kPadding - width : kPadding;
    label_->setPosition(x, size.height * 0.5F);
}

}  // namespace kite
