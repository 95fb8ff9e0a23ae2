/*
 * Lays a localized text on a dark plate in the middle of the running scene and lets the plate
 * remove itself after three seconds. No pointer to it is kept between calls; the next call finds a
 * plate still up by its node name. The label is made first, since the plate's height follows from
 * the height of its text.
 */
#include "net/server_notices.hpp"

#include "app/globals.hpp"
#include "app/ui_font.hpp"
#include "data/game_data.hpp"
#include "kite/core/actions_compound.hpp"
#include "kite/core/actions_instant.hpp"
#include "kite/core/actions_interval.hpp"
#include "kite/core/director.hpp"
#include "kite/core/scene.hpp"
#include "kite/gfx/layer_color.hpp"
#include "kite/ui/label.hpp"

namespace quibo {

namespace {

constexpr const char* kNoticeName = "tooManyRequestsNotice";
constexpr int kNoticeZOrder = 1000;
constexpr float kNoticeFontSize = 40.0F;
constexpr float kNoticeSeconds = 3.0F;
constexpr float kPadding = 24.0F;

}  // namespace

void showTooManyRequestsNotice() {
    kite::Director* director = kite::Director::getInstance();
    kite::Scene* scene = director != nullptr ? director->getRunningScene() : nullptr;
    if (scene == nullptr) {
        return;
    }
    if (kite::Node* shown = scene->getChildByName(kNoticeName)) {
        shown->removeFromParent();  // the newest notice replaces the one still up
    }
    const Globals* globals = Globals::getInstance();
    // With a window 1000 wide the plate is 800, its text may take 752, and its left edge lies at
    // 100.
    const float width = globals->winSize.width * 0.8F;
    auto label = kite::Label::create(GameData::getInstance()->text("SERVER_TOO_MANY_REQUESTS"),
                                     uiFontFile(), kNoticeFontSize, {width - 2 * kPadding, 0},
                                     kite::TextHAlignment::Center, kite::TextVAlignment::Center);
    // A dark plate under the text: it reads over any screen.
    const kite::Size text = label->getContentSize();
    auto plate =
        kite::LayerColor::create(kite::Color4B{0, 0, 0, 190}, width, text.height + 2 * kPadding);
    plate->setName(kNoticeName);
    plate->setPosition(globals->winSize.width / 2.0F - width / 2.0F,
                       globals->winSize.height / 2.0F - plate->getContentSize().height / 2.0F);
    label->setPosition(width / 2.0F, plate->getContentSize().height / 2.0F);
    plate->addChild(label);
    // The label is the plate's child, so removing the plate takes both away.
    plate->runAction(kite::Sequence::create(kite::DelayTime::create(kNoticeSeconds),
                                            kite::RemoveSelf::create()));
    scene->addChild(plate, kNoticeZOrder);
}

}  // namespace quibo
