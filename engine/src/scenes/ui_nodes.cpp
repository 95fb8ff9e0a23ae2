/*
 * Builds UI widgets from the JSON descriptions in a scene. addUiNodeTypes registers one build
 * function per type name, and each function creates its widget and then applies the members it
 * finds in the description, mostly leaving the widget's own setting where an optional member is
 * absent. Bad or unknown words are passed over without an error. Two helpers work on a node that
 * already exists: applyWidgetFlags sets touch and enabled state, and childHolder tells which node
 * should receive its children.
 */
#include <string>

#include "json_values.hpp"
#include "kite/ui/button.hpp"
#include "kite/ui/image_view.hpp"
#include "kite/ui/layout.hpp"
#include "kite/ui/loading_bar.hpp"
#include "kite/ui/scroll_view.hpp"
#include "kite/ui/text.hpp"
#include "kite/ui/text_field_placeholder.hpp"
#include "node_types.hpp"

namespace kite::scenes {
namespace {

// Font files follow the same rule as pictures: inside the asset tree.
std::string fontOf(const Json& desc) {
    // No usable font gives an empty name. applyTitle takes that as a reason to leave the button's
    // font alone, while buildText and buildTextField pass it on to the widget.
    return assetMember(desc, "font", "font").value_or("");
}

Ptr<Node> buildImageView(const Json& desc) {
    auto view = ImageView::create(assetMember(desc, "picture", "imageView").value_or(""));
    // capInsets is looked at only when scale9 is on; without it the member has no effect.
    if (boolMember(desc, "scale9").value_or(false)) {
        view->setScale9Enabled(true);
        if (auto insets = rectMember(desc, "capInsets")) {
            view->setCapInsets(*insets);
        }
    }
    return view;
}

// The Button setters used here create the title label on first use. Calling them only for members
// that are present means a button described without any title members gets no label at all.
void applyTitle(Button& button, const Json& desc) {
    if (auto font = fontOf(desc); !font.empty()) {
        button.setTitleFontName(font);
    }
    if (auto size = floatMember(desc, "fontSize")) {
        button.setTitleFontSize(*size);
    }
    if (auto color = colorMember(desc, "titleColor")) {
        button.setTitleColor(*color);
    }
    if (auto title = stringMember(desc, "title")) {
        button.setTitleText(*title);
    }
}

Ptr<Node> buildButton(const Json& desc) {
    auto button = Button::create(assetMember(desc, "normal", "button").value_or(""),
                                 assetMember(desc, "pressed", "button").value_or(""),
                                 assetMember(desc, "disabled", "button").value_or(""));
    // When this changes the button's mode, the button reloads its pictures by name as nine-slice
    // sprites. The insets follow and reach those new parts.
    if (boolMember(desc, "scale9").value_or(false)) {
        button->setScale9Enabled(true);
        if (auto insets = rectMember(desc, "capInsets")) {
            button->setCapInsets(*insets);
        }
    }
    // An explicit false is passed on as well; only an absent member keeps the button's own
    // setting.
    if (auto zoom = boolMember(desc, "pressedZoom")) {
        button->setPressedActionEnabled(*zoom);
    }
    applyTitle(*button, desc);
    return button;
}

// "hAlign": "left" | "center" | "right"; "vAlign": "top" | "center" | "bottom".
void applyAlignment(Label& label, const Json& desc) {
    // The two axes are independent, and a word outside the lists changes nothing, so a misspelt
    // alignment leaves the label as it was.
    if (auto h = stringMember(desc, "hAlign")) {
        if (*h == "center") {
            label.setHorizontalAlignment(TextHAlignment::Center);
        } else if (*h == "right") {
            label.setHorizontalAlignment(TextHAlignment::Right);
        } else if (*h == "left") {
            label.setHorizontalAlignment(TextHAlignment::Left);
        }
    }
    if (auto v = stringMember(desc, "vAlign")) {
        if (*v == "center") {
            label.setVerticalAlignment(TextVAlignment::Center);
        } else if (*v == "bottom") {
            label.setVerticalAlignment(TextVAlignment::Bottom);
        } else if (*v == "top") {
            label.setVerticalAlignment(TextVAlignment::Top);
        }
    }
}

Ptr<Node> buildText(const Json& desc) {
    auto text = Text::create(stringMember(desc, "text").value_or(""), fontOf(desc),
                             floatMember(desc, "fontSize").value_or(24.0F));
    if (auto color = color4Member(desc, "textColor")) {
        text->setTextColor(*color);
    }
    if (auto area = sizeMember(desc, "areaSize")) {
        text->setTextAreaSize(*area);
    }
    applyAlignment(*text->getLabel(), desc);
    if (auto outline = color4Member(desc, "outlineColor")) {
        // The cast drops the fraction, so a width of 2.9 becomes 2. A width of zero or less turns
        // the outline off even when a colour is given.
        const float width = floatMember(desc, "outlineWidth").value_or(2.0F);
        if (width > 0.0F) {
            text->enableOutline(*outline, static_cast<int>(width));
        }
    }
    return text;
}

Ptr<Node> buildTextField(const Json& desc) {
    auto field = TextFieldPlaceholder::create();
    // Members read with value_or are written every time, so leaving one out sets the fallback
    // given here, such as length 0 or password off, whatever the field started with. Font size and
    // the two colours are touched only when described.
    field->setPlaceholder(stringMember(desc, "placeholder").value_or(""));
    field->setText(stringMember(desc, "text").value_or(""));
    field->setFontName(fontOf(desc));
    if (auto size = floatMember(desc, "fontSize")) {
        field->setFontSize(*size);
    }
    if (auto color = color4Member(desc, "textColor")) {
        field->setTextColor(*color);
    }
    if (auto color = color4Member(desc, "placeholderColor")) {
        field->setPlaceholderColor(*color);
    }
    field->setMaxLength(intMember(desc, "maxLength").value_or(0));
    field->setPasswordEnabled(boolMember(desc, "password").value_or(false));
    return field;
}

Ptr<Node> buildLoadingBar(const Json& desc) {
    auto bar = LoadingBar::create(assetMember(desc, "picture", "loadingBar").value_or(""),
                                  floatMember(desc, "percent").value_or(100.0F));
    // Only the word "right" calls the setter. The "left" fallback just makes the comparison fail,
    // so any other word keeps the direction the bar was created with.
    if (stringMember(desc, "direction").value_or("left") == "right") {
        bar->setDirection(LoadingBar::Direction::Right);
    }
    return bar;
}

// Takes a Layout so that panels and scroll views share the same background members. Unlike for
// images and buttons, capInsets needs no scale9 flag here: it goes along with the picture, as an
// empty rectangle when absent.
void applyBackground(Layout& layout, const Json& desc) {
    if (auto color = color4Member(desc, "backgroundColor")) {
        layout.setBackgroundColor(*color);
    }
    if (auto picture = assetMember(desc, "backgroundPicture", "panel")) {
        layout.setBackgroundImage(*picture, rectMember(desc, "capInsets").value_or(Rect{}));
    }
    if (auto clip = boolMember(desc, "clip")) {
        layout.setClippingEnabled(*clip);
    }
}

Ptr<Node> buildPanel(const Json& desc) {
    auto panel = Layout::create();
    // The size first: a background is fitted to it.
    if (auto size = sizeMember(desc, "size")) {
        panel->setContentSize(*size);
    }
    applyBackground(*panel, desc);
    return panel;
}

Ptr<Node> buildScrollView(const Json& desc) {
    auto view = ScrollView::create();
    // The inner container is at least the view's size, so the view's size comes first.
    if (auto size = sizeMember(desc, "size")) {
        view->setContentSize(*size);
    }
    if (auto inner = sizeMember(desc, "innerSize")) {
        view->setInnerContainerSize(*inner);
    }
    applyBackground(*view, desc);
    return view;
}

}  // namespace

// A new widget type needs a builder above and a line here; the string is the name it is registered
// under.
void addUiNodeTypes(NodeTypes& types) {
    types.add("imageView", buildImageView);
    types.add("button", buildButton);
    types.add("text", buildText);
    types.add("textField", buildTextField);
    types.add("loadingBar", buildLoadingBar);
    types.add("panel", buildPanel);
    types.add("scrollView", buildScrollView);
}

// Children of a scroll view belong in its inner container, not in the view itself. The cast also
// catches classes derived from ScrollView; every other node holds its own children. The result is
// a plain reference and does not keep the view alive.
Node& childHolder(Node& node) {
    if (auto* scroll = dynamic_cast<ScrollView*>(&node)) {
        return *scroll->getInnerContainer();
    }
    return node;
}

// Can be called on any node, since one that is not a Widget is left alone. Absent members matter:
// a button turns touch on in its constructor, so leaving touchEnabled out keeps it on and only an
// explicit false turns it off.
void applyWidgetFlags(Node& node, const Json& desc) {
    auto* widget = dynamic_cast<Widget*>(&node);
    if (widget == nullptr) {
        return;
    }
    if (auto touch = boolMember(desc, "touchEnabled")) {
        widget->setTouchEnabled(*touch);
    }
    if (auto enabled = boolMember(desc, "enabled")) {
        widget->setEnabled(*enabled);
    }
}

}  // namespace kite::scenes
