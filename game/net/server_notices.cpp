#include "net/server_notices.hpp"

#include "app/globals.hpp"
#include "app/ui_font.hpp"
#include "data/game_data.hpp"
#include "kite/core/actions_compound.hpp"
#include "kite/core/actions_instant.hpp"
#include "kite/core/actions_interval.hpp"
#include "kite/core/director.hpp"
#include "kite/core/scene.hpp"
#include "kite/ui/label.hpp"

namespace quibo {

namespace {

constexpr const char* kNoticeName = "tooManyRequestsNotice";
constexpr int kNoticeZOrder = 1000;
constexpr float kNoticeFontSize = 40.0F;
constexpr float kNoticeSeconds = 3.0F;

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
    auto label =
        kite::Label::create(GameData::getInstance()->text("SERVER_TOO_MANY_REQUESTS"), uiFontFile(),
                            kNoticeFontSize, {globals->winSize.width * 0.8F, 0},
                            kite::TextHAlignment::Center, kite::TextVAlignment::Center);
    label->setName(kNoticeName);
    label->setPosition(globals->winSize.width / 2.0F, globals->winSize.height / 2.0F);
    label->runAction(kite::Sequence::create(kite::DelayTime::create(kNoticeSeconds),
                                            kite::RemoveSelf::create()));
    scene->addChild(label, kNoticeZOrder);
}

}  // namespace quibo
