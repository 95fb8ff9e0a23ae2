/*
 * Draws a plain screen with a name and an optional second line, and adds the back key handling.
 * The constructor only stores and logs the texts; the nodes are added on the first entry and stay
 * for later ones.
 */
#include "app/placeholder_scenes.hpp"

#include "app/back_key_exit.hpp"
#include "app/globals.hpp"
#include "app/scene_flow.hpp"
#include "app/ui_font.hpp"
#include "data/game_data.hpp"
#include "kite/base/log.hpp"
#include "kite/gfx/layer_color.hpp"
#include "kite/ui/label.hpp"

namespace quibo {

namespace {

constexpr float kNameFontSize = 72.0F;
constexpr float kDetailFontSize = 48.0F;
constexpr float kDetailGap = 120.0F;

kite::Ptr<kite::Label> centredLabel(const std::string& text, float size) {
    return kite::Label::create(text, uiFontFile(), size, {}, kite::TextHAlignment::Center,
                               kite::TextVAlignment::Center);
}

}  // namespace

PlaceholderScreen::PlaceholderScreen(std::string screenName, std::string detail)
    : globals_(Globals::getInstance()),
      gameData_(GameData::getInstance()),
      screenName_(std::move(screenName)),
      detail_(std::move(detail)) {
    setName(screenName_);
    kite::log("placeholder screen %s %s", screenName_.c_str(), detail_.c_str());
}

void PlaceholderScreen::onEnter() {
    Layer::onEnter();
    // Without this a second entry would add another background, more labels and another back key
    // exit to those already there.
    if (built_) {
        return;
    }
    built_ = true;
    // Built on entering, not in the constructor: a listener needs a node already referenced.
    addChild(kite::LayerColor::create({24, 32, 48, 255}), -1);
    const kite::Size win = globals_->winSize;
    // The origin is added because the window area need not start at zero: with an origin of 20 and
    // a width of 1080, x is 20 + 540 = 560.
    const kite::Vec2 centre{globals_->originSize.x + win.width / 2.0F,
                            globals_->originSize.y + win.height / 2.0F};
    auto name = centredLabel(screenName_, kNameFontSize);
    name->setName("placeholderName");
    name->setPosition(centre);
    addChild(name);
    if (!detail_.empty()) {
        auto detail = centredLabel(detail_, kDetailFontSize);
        detail->setName("placeholderDetail");
        detail->setPosition(centre - kite::Vec2{0.0F, kDetailGap});
        addChild(detail);
    }
    addBackKeyExit(*this);
}

}  // namespace quibo
