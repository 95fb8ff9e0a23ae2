// The bulb counter in the map's corner, and the one switch for all of the map's input.

#include <string>

#include "app/globals.hpp"
#include "app/ui_font.hpp"
#include "data/game_data.hpp"
#include "kite/files/files.hpp"
#include "worldmap/world_map_scene.hpp"

namespace quibo {

namespace {

constexpr const char* kBulbPanelPicture = "images/worldmap/bg_bulb.png";
constexpr const char* kPlusNormal = "images/worldmap/btn_plus_nor.png";
constexpr const char* kPlusPressed = "images/worldmap/btn_plus_sel.png";
constexpr const char* kCountPicture = "images/game/count_num.png";
constexpr const char* kBulbFont = "fonts/NanumBarunGothicBold.ttf";
constexpr float kBulbFontSize = 36.0F;
constexpr float kPanelInset = 90.0F;
constexpr float kPlusInsetX = 10.0F;
constexpr float kPlusInsetY = 100.0F;
constexpr kite::Vec2 kClockPosition{200.0F, 63.0F};
constexpr kite::Vec2 kCountPosition{64.0F, 76.0F};
constexpr float kCountScale = 0.8F;
constexpr kite::Color3B kCountColor{0, 0, 255};
constexpr int kCountWidth = 42;
constexpr int kCountHeight = 50;
constexpr int kCounterZ = 60;
// Dark on the panel's light face; white would vanish into it.
constexpr kite::Color4B kPanelTextColor{96, 56, 20, 255};

// Falls back to the general interface font when the bulb font did not ship.
std::string bulbFont() {
    return kite::Files::instance().exists(kBulbFont) ? std::string(kBulbFont) : uiFontFile();
}

// The clock and the MAX text are both made here and share one position, so only one of them may be
// visible at a time; showBulbs sees to that.
kite::Ptr<kite::Text> panelText(const char* text) {
    auto label = kite::Text::create(text, bulbFont(), kBulbFontSize);
    label->setTextHorizontalAlignment(kite::TextHAlignment::Center);
    label->setTextVerticalAlignment(kite::TextVAlignment::Center);
    label->setTextColor(kPanelTextColor);
    label->setAnchorPoint({0.5F, 0.5F});
    label->setPosition(kClockPosition);
    return label;
}

}  // namespace

// Builds the panel first, then the texts and the count as its children, so their positions are
// relative to the panel. The plus button belongs to the scene itself, at the same depth.
void WorldMapScene::drawBulbCounter() {
    const kite::Size win = globals_->winSize;
    const kite::Vec2 origin = globals_->originSize;
    bulbPanel_ = kite::Sprite::create(kBulbPanelPicture);
    bulbPanel_->setAnchorPoint({1.0F, 0.5F});
    bulbPanel_->setPosition(win.width - origin.x - kPanelInset,
                            win.height - origin.y - kPanelInset);
    addChild(bulbPanel_, kCounterZ);

    bulbPlusButton_ = kite::Button::create(kPlusNormal, kPlusPressed);
    bulbPlusButton_->setAnchorPoint({1.0F, 0.5F});
    bulbPlusButton_->setPosition(
        {win.width - origin.x - kPlusInsetX, win.height - origin.y - kPlusInsetY});
    bulbPlusButton_->addTouchEventListener(
        [this](kite::Widget* sender, kite::TouchEventType type) { selectBulb(sender, type); });
    addChild(bulbPlusButton_, kCounterZ);

    // Placeholder; showBulbs puts the real clock text in before this function ends.
    bulbTimeText_ = panelText("00:00");
    bulbMaxText_ = panelText("MAX");
    bulbPanel_->addChild(bulbTimeText_);
    bulbPanel_->addChild(bulbMaxText_);

    bulbCountLabel_ = kite::LabelAtlas::create(std::to_string(gameData_->bulbCount), kCountPicture,
                                               kCountWidth, kCountHeight, '0');
    bulbCountLabel_->setAnchorPoint({0.5F, 0.5F});
    bulbCountLabel_->setScale(kCountScale);
    bulbCountLabel_->setColor(kCountColor);
    bulbCountLabel_->setPosition(kCountPosition);
    bulbPanel_->addChild(bulbCountLabel_);

    // Needs the count label and both texts, so it comes after all of them are made.
    showBulbs();
    if (gameData_->bulbCount < kBulbCap) {
        // The countdown runs whenever a bulb is missing, whoever stopped it last.
        gameData_->stopBulbThread();
        gameData_->startBulbThread();
    }
}

// Reads everything afresh from the game data and keeps no state. At kBulbCap or above MAX replaces
// the clock; one bulb below it the clock shows.
void WorldMapScene::showBulbs() {
    const bool full = gameData_->bulbCount >= kBulbCap;
    bulbCountLabel_->setString(std::to_string(gameData_->bulbCount));
    bulbTimeText_->setString(gameData_->bulbClockText());
    bulbTimeText_->setVisible(!full);
    bulbMaxText_->setVisible(full);
}

void WorldMapScene::bulbTimer(float /*elapsed*/) {
    // The timer may fire before drawBulbCounter has made the label; showBulbs would then use null
    // pointers.
    if (bulbCountLabel_) {
        showBulbs();
    }
}

void WorldMapScene::selectBulb(kite::Widget* /*sender*/, kite::TouchEventType type) {
    if (type != kite::TouchEventType::Ended) {
        return;
    }
    // Locks the map before the shop data is asked for, so no stage or second shop can be opened
    // meanwhile.
    enableButton(false);
    // Must be set before the request; the shop button of selectInPopup takes the same path with
    // false.
    shopBulbTab = true;
    doGetSpecial();
}

// Switches stages, main buttons, plus button and scrolling together, so a popup locks the map with
// one call. Whoever passes false must see that true follows, or the map stays dead.
void WorldMapScene::enableButton(bool on) {
    mapEnabled_ = on;
    for (const kite::Ptr<kite::Button>& button : stageButtons_) {
        // The stage button under a showing bonus stays off even when the map is switched on, so a
        // touch there cannot open the stage as well.
        const bool underBonus = bonusShowing && button->getTag() == bonusStage;
        button->setEnabled(on && !underBonus);
    }
    for (const kite::Ptr<kite::Widget>& button : mainButtons_) {
        button->setEnabled(on);
    }
    // The plus button and the scroll view may not exist yet when the map is first switched.
    if (bulbPlusButton_) {
        bulbPlusButton_->setEnabled(on);
    }
    if (scrollView_ != nullptr) {
        scrollView_->setTouchEnabled(on);
    }
}

}  // namespace quibo
