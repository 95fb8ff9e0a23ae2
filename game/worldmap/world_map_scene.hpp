#pragma once
// The hub between stages: a map of ten lands of ten stages that scrolls up the screen, drawn
// from the player's progress each time it is built, with the bulbs a stage costs, the stage
// entry popup with its ranking, and the server replies that move it on.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kite/base/ref.hpp"
#include "kite/core/scene.hpp"
#include "kite/gfx/label_atlas.hpp"
#include "kite/gfx/layer_color.hpp"
#include "kite/gfx/sprite.hpp"
#include "kite/scenes/timeline.hpp"
#include "kite/ui/button.hpp"
#include "kite/ui/edit_box.hpp"
#include "kite/ui/scroll_view.hpp"
#include "kite/ui/text.hpp"
#include "kite/ui/widget.hpp"
#include "worldmap/rank_data.hpp"

namespace quibo {

class Globals;
class GameData;
class SellingData;
class Dialogdata;

inline constexpr const char* kWorldMapSceneFile = "images/worldmap/node_worldmap.csb";
inline constexpr const char* kStageNodeAnimation = "images/worldmap/node_stage.csb";
inline constexpr const char* kLockAnimation = "images/worldmap/lock.csb";
inline constexpr const char* kCloudCoverFile = "images/worldmap/ani_cloud_new.csb";
inline constexpr const char* kEnterPopupFile = "images/ui/popup_enter.csb";
inline constexpr const char* kBuyConfirmFile = "images/ui/nodeBuyConfirm.csb";
inline constexpr const char* kWorldMapMusic = "sound/bgm_worldmap.mp3";
inline constexpr const char* kMapSelectSound = "sound/fx_select.mp3";
// The mark the invention button wears while a new invention waits to be looked at.
inline constexpr int kNewMarkTag = 5555;
inline constexpr int kMapPopupZOrder = 100;

// The tags the scene files give the buttons that share selectInPopup.
enum MAP_BUTTON {
    TAG_START = 0,
    TAG_CLOSE = 1,
    TAG_OPTION = 2,
    TAG_INVENTION = 3,
    TAG_SHOP = 4,
    TAG_RETRY = 5,
    TAG_NEXT_STAGE = 6,
    TAG_NOTHING = 7,
    TAG_INVENTION_CLOSE = 8,
    TAG_INVENTION_OK = 9,
};

class WorldMapScene : public kite::Layer, public kite::EditBoxDelegate {
  public:
    WorldMapScene();
    ~WorldMapScene() override;
    static kite::Ptr<kite::Scene> createScene();
    // Null when the layer could not be built.
    static kite::Ptr<WorldMapScene> create();
    // The map layer of the running scene, if the map is what is up; null otherwise.
    static WorldMapScene* running();
    bool init();

    void setLocalization();
    void enableButton(bool on);
    void bulbTimer(float elapsed);
    void selectBulb(kite::Widget* sender, kite::TouchEventType type);
    void drawNewInvention();
    void selectLock(kite::Widget* sender, kite::TouchEventType type);

    // Result and progression: the mission result popup with its stars, the next stage's
    // opening, the land lock and its jigsaw, the clouds lifting, the bonus offer, the gifts of
    // a story and the ending.
    void drawMissionStart(kite::Node* popup, int star);
    void playStarSound(float elapsed);
    void drawNextStageAni();
    void endOfPuzzle();
    void removeNextCloud();
    void drawBonus();
    void selectBonus(kite::Widget* sender, kite::TouchEventType type);
    void drawItemGet(const Dialogdata& line);
    void doCleared();
    // Asks for the ending once per run of the program.
    void requestEnding();
    // The bonus roll after a cleared stage: true for 30 of every 100 values.
    static bool bonusRollWins(std::uint32_t value);
    kite::LayerColor* dimLayer() const { return dimLayer_.get(); }
    kite::Node* bonusNode() const { return bonusNode_.get(); }
    kite::Node* openingLock() const { return openingLock_.get(); }
    kite::Node* itemGetPopup() const { return itemGetPopup_.get(); }

    // The stage entry.
    void selectStage(kite::Widget* sender, kite::TouchEventType type);
    // Opens the stage's start (intro) or end story over the map.
    void openStory(bool intro);
    void doRanking();
    void drawEnterNode();
    void selectRanking(kite::Widget* sender, kite::TouchEventType type);
    void selectInPopup(kite::Widget* sender, kite::TouchEventType type);
    void doUseBulb();
    void drawNoBulb();
    void selectInBuySuccess(kite::Widget* sender, kite::TouchEventType type);
    void doGetSpecial();

    // Server replies, by their TYPE. A text that is not a typed JSON object changes nothing.
    void parseNetworkResult(const std::string& replyText);

    // Where the screens still to come take over; each logs and hands the map back.
    void drawMissionResultPopup(bool success);
    void drawOption();
    void drawInvention();
    void drawShop(bool bulbTab);

    // Inventions and shop: the collection with its detail popup, and the shop with its pages,
    // the item detail, the too-many notice and the purchase confirmation.
    void selectInvention(kite::Widget* sender, kite::TouchEventType type);
    void draWInventionDetail(int index);
    void closeInventionDetail();
    void selectTabInShop(kite::Widget* sender, kite::TouchEventType type);
    void selectItemInList(kite::Widget* sender, kite::TouchEventType type);
    void selectBuyInList(kite::Widget* sender, kite::TouchEventType type);
    void selectBuyBulb(kite::Widget* sender, kite::TouchEventType type);
    void selectBuySpecial(kite::Widget* sender, kite::TouchEventType type);
    void selectInBuyDetail(kite::Widget* sender, kite::TouchEventType type);
    void selectInBuyExceed(kite::Widget* sender, kite::TouchEventType type);
    void setItemExplain();
    void drawBuyItemDetail();
    void drawBuyExceed();
    void drawBuySuccess(kite::Node* unused, int kind);
    void setEnableShop(bool on);
    void setEnableBuyDetail(bool on);
    bool checkIsExceed(const SellingData& product) const;
    void buyItem(SellingData* product);
    void doBuyItem();
    void setLabelBulb();
    void drawBuyItem();
    void drawBuyBulb();
    void drawBuySpecial();
    void findSellingData(int productNo);
    kite::ScrollView* collectionScroll() const { return collectionScroll_.get(); }
    kite::Widget* collectionCloseButton() const { return collectionCloseButton_.get(); }
    kite::Node* detailPopup() const { return detailPopup_.get(); }
    bool isDetailOpen() const { return detailOpen_; }
    const std::vector<kite::Ptr<kite::Widget>>& shopButtons() const { return shopButtons_; }
    const std::vector<kite::Ptr<kite::Button>>& itemButtons() const { return itemButtons_; }
    const std::vector<kite::Ptr<kite::Button>>& bulbBuyButtons() const { return bulbBuyButtons_; }
    const std::vector<kite::Ptr<SellingData>>& shopProducts() const { return shopProducts_; }
    kite::Node* itemPage() const { return itemPage_.get(); }
    kite::Node* bulbPage() const { return bulbPage_.get(); }
    kite::Node* specialPage() const { return specialPage_.get(); }
    SellingData* selectedSelling() const { return selectedSelling_.get(); }
    SellingData* buyingSelling() const { return buyingSelling_.get(); }
    kite::Node* itemDetailPopup() const { return itemDetailPopup_.get(); }
    kite::Node* noticePopup() const { return noticePopup_.get(); }

    // Options and membership: the options popup, and a guest's sign-up from it.
    void selectOption(kite::Widget* sender, kite::TouchEventType type);
    void makeSignUp();
    void makeEditBox();
    void selectSignUp(kite::Widget* sender, kite::TouchEventType type);
    void selectAvatar(kite::Widget* sender, kite::TouchEventType type);
    void doIDCheck();
    void doNickNameCheck();
    void doSignUp();
    void endOfNickNameError();
    kite::Button* bgmButton() const { return bgmButton_; }
    kite::Button* fxButton() const { return fxButton_; }
    kite::Button* koreaButton() const { return koreaButton_; }
    kite::Button* englishButton() const { return englishButton_; }
    kite::Button* membershipButton() const { return membershipButton_; }
    kite::Button* loginButton() const { return loginButton_; }
    kite::Node* optionTitleText() const { return optionTitleText_; }
    kite::Node* optionBgmText() const { return optionBgmText_; }
    kite::Node* optionFxText() const { return optionFxText_; }
    kite::Node* signUpNode() const { return signUpNode_.get(); }
    kite::Node* avatarNode() const { return avatarNode_.get(); }
    const std::vector<kite::Node*>& avatarList() const { return avatarList_; }
    kite::EditBox* signUpIdBox() const { return signUpIdBox_.get(); }
    kite::EditBox* signUpPasswordBox() const { return signUpPasswordBox_.get(); }
    kite::EditBox* signUpRetypeBox() const { return signUpRetypeBox_.get(); }
    kite::EditBox* nicknameBox() const { return nicknameBox_.get(); }
    kite::Button* nicknameCheckButton() const { return nicknameCheck_; }

    void editBoxEditingDidBegin(kite::EditBox* box) override;
    void editBoxEditingDidEnd(kite::EditBox* box) override;
    void editBoxTextChanged(kite::EditBox* box, const std::string& text) override;
    void editBoxReturn(kite::EditBox* box) override;

    void onEnterTransitionDidFinish() override;
    void onExit() override;

    // The map's parts, for its own steps and for tests.
    kite::ScrollView* scrollView() const { return scrollView_; }
    kite::Node* landNode() const { return landNode_; }
    const std::vector<kite::Ptr<kite::Node>>& stageNodes() const { return stageNodes_; }
    const std::vector<kite::Ptr<kite::Button>>& stageButtons() const { return stageButtons_; }
    const std::vector<kite::Ptr<kite::Node>>& dots() const { return dots_; }
    const std::vector<kite::Ptr<kite::Node>>& lockNodes() const { return lockNodes_; }
    const std::vector<kite::Ptr<kite::Node>>& lockOpenNodes() const { return lockOpenNodes_; }
    const std::vector<kite::Ptr<kite::Node>>& hiddenClouds() const { return hiddenClouds_; }
    const std::vector<kite::Ptr<kite::Widget>>& mainButtons() const { return mainButtons_; }
    kite::Node* cloudCover() const { return cloudCover_.get(); }
    kite::Sprite* currentMark() const { return currentMark_.get(); }
    kite::Sprite* pantryolMark() const { return pantryolMark_.get(); }
    kite::Sprite* bulbPanel() const { return bulbPanel_.get(); }
    kite::Button* bulbPlusButton() const { return bulbPlusButton_.get(); }
    kite::LabelAtlas* bulbCountLabel() const { return bulbCountLabel_.get(); }
    kite::Text* bulbTimeText() const { return bulbTimeText_.get(); }
    kite::Text* bulbMaxText() const { return bulbMaxText_.get(); }
    kite::Node* popupNode() const { return popupNode_.get(); }
    const std::vector<kite::Ptr<RankData>>& top3Ranks() const { return top3Ranks_; }
    const std::vector<kite::Ptr<RankData>>& nearRanks() const { return nearRanks_; }
    bool isEntryShown() const { return entryShown_; }
    bool isMapEnabled() const { return mapEnabled_; }
    bool specialOnOffer() const { return specialOnOffer_; }
    const std::string& specialCode() const { return specialCode_; }
    const std::string& specialPeriod() const { return specialPeriod_; }
    SellingData* specialSelling() const { return specialSelling_.get(); }

    // Flow flags the result popup, the shop and the progression steps share.
    bool inventionGotThisStage = false;
    bool bonusShowing = false;
    int bonusStage = 0;
    bool puzzlePending = false;
    bool openEntryAfterAni = false;
    bool nextPending = false;
    bool endingRequested = false;
    bool shopBulbTab = false;
    bool loggingOut = false;

  private:
    // Construction, in the order the map is put together.
    bool loadMapFile();
    void collectLocksAndClouds();
    void collectDots();
    void rebuildProgress();
    void openCompletedLands();
    void drawStageButtons();
    void drawStageButton(int stage, kite::Node* node, const kite::Ptr<kite::Timeline>& openLook);
    void drawMarks();
    void scrollToCurrentStage();
    // The current-stage mark follows the player on when Next or the opening animation moves
    // them to the next stage.
    void moveCurrentMark();
    void collectMainButtons();
    void drawCloudCover();
    void drawBulbCounter();
    void showBulbs();
    kite::Vec2 mapPosition(const kite::Node* node) const;

    // Result and progression.
    void closeMapPopup();
    void selectRetry();
    void selectNextStage();
    void stopStars();
    void setResultButtonsEnabled(bool on);
    void closeResultPopupThen(std::function<void()> step);
    void afterResultClose();
    void rollBonus();
    void startLockPuzzle();
    void finishNextStageAni();
    void advanceToNextStage();
    void drawDimLayer();
    void removeDimLayer();
    void drawPlainItem(const std::string& picture);
    void drawInventionGet(const Dialogdata& line);
    void closeInventionGet();
    void blockStory(bool blocked);

    // The entry popup's parts.
    void drawEnterTalker(kite::Node* sprite);
    void drawEnterMission(kite::Node* sprite);
    void drawEnterRanking(kite::Node* sprite);
    void fillRankRow(kite::Node* row, const RankData& rank);
    void drawRankPlace(kite::Node* row, const RankData& rank);
    void closeEntryPopup();
    void closePopup(kite::Ptr<kite::Node> popup);

    // Sends and waits for the reply of the same TYPE; false when the request was refused.
    bool sendAndWait(const char* type, const std::vector<std::string>& arguments);
    void onRankingReply(const std::string& replyText);
    void onUseBulbReply(const std::string& replyText);
    void onBuyItemReply(const std::string& replyText);
    void onSpecialPackReply(const std::string& replyText);
    void onGuestJoinReply(const std::string& replyText);
    // Options and membership.
    void selectLanguage(kite::Button* touched, const char* code);
    void drawOptionTexts();
    void leaveForTitle();
    void onIdCheckReply(const std::string& replyText);
    void onNicknameCheckReply(const std::string& replyText);
    void removeSignUpPages();
    void setSignUpPageEnabled(bool enabled);
    void setAvatarPageEnabled(bool enabled);
    void showNickNameError(const std::string& key);

    // Inventions and shop.
    void drawInventionSlots();
    void drawShopItemPage();
    void drawShopBulbPage();
    void drawShopSpecialPage();
    void showShopPage(int tab);
    void drawNotice(const char* key,
                    void (WorldMapScene::*handler)(kite::Widget*, kite::TouchEventType));
    kite::Ptr<kite::ScrollView> collectionScroll_;
    kite::Ptr<kite::Widget> collectionCloseButton_;
    kite::Ptr<kite::Node> detailPopup_;
    bool detailOpen_ = false;
    std::vector<kite::Ptr<kite::Widget>> shopButtons_;
    std::vector<kite::Ptr<kite::Button>> itemButtons_;
    std::vector<kite::Ptr<kite::Button>> bulbBuyButtons_;
    std::vector<kite::Ptr<SellingData>> shopProducts_;
    kite::Ptr<kite::Node> itemPage_;
    kite::Ptr<kite::Node> bulbPage_;
    kite::Ptr<kite::Node> specialPage_;
    kite::Ptr<SellingData> selectedSelling_;
    kite::Ptr<SellingData> buyingSelling_;
    kite::Ptr<kite::Node> itemDetailPopup_;
    kite::Ptr<kite::Node> noticePopup_;

    Globals* globals_ = nullptr;
    GameData* gameData_ = nullptr;
    kite::Ptr<kite::Node> mapRoot_;
    kite::ScrollView* scrollView_ = nullptr;
    kite::Node* buttonsNode_ = nullptr;
    kite::Node* landNode_ = nullptr;
    kite::Node* stageRoot_ = nullptr;
    kite::Node* dotsRoot_ = nullptr;
    kite::Node* cloudsRoot_ = nullptr;
    kite::Node* lockRoot_ = nullptr;
    kite::Node* lockOpenRoot_ = nullptr;
    std::vector<kite::Ptr<kite::Node>> stageNodes_;
    std::vector<kite::Ptr<kite::Button>> stageButtons_;
    std::vector<kite::Ptr<kite::Node>> dots_;
    std::vector<kite::Ptr<kite::Node>> lockNodes_;
    std::vector<kite::Ptr<kite::Node>> lockOpenNodes_;
    std::vector<kite::Ptr<kite::Node>> hiddenClouds_;
    std::vector<kite::Ptr<kite::Widget>> mainButtons_;
    kite::Ptr<kite::Node> cloudCover_;
    kite::Ptr<kite::Timeline> cloudTimeline_;
    kite::Ptr<kite::Sprite> currentMark_;
    kite::Ptr<kite::Sprite> pantryolMark_;
    kite::Ptr<kite::Sprite> bulbPanel_;
    kite::Ptr<kite::Button> bulbPlusButton_;
    kite::Ptr<kite::LabelAtlas> bulbCountLabel_;
    kite::Ptr<kite::Text> bulbTimeText_;
    kite::Ptr<kite::Text> bulbMaxText_;
    kite::Ptr<kite::Node> popupNode_;
    // Result and progression.
    kite::Ptr<kite::LayerColor> dimLayer_;
    kite::Ptr<kite::Node> openingLock_;
    kite::Ptr<kite::Node> bonusNode_;
    kite::Ptr<kite::Node> itemGetPopup_;
    std::vector<kite::Ptr<RankData>> top3Ranks_;
    std::vector<kite::Ptr<RankData>> nearRanks_;
    bool specialOnOffer_ = false;
    std::string specialCode_;
    std::string specialPeriod_;
    kite::Ptr<SellingData> specialSelling_;
    bool entryShown_ = false;
    bool mapEnabled_ = true;
    // Options and membership. The popup's nodes belong to popupNode_; the pages own their boxes.
    kite::Node* optionTitleText_ = nullptr;
    kite::Node* optionBgmText_ = nullptr;
    kite::Node* optionFxText_ = nullptr;
    kite::Button* bgmButton_ = nullptr;
    kite::Button* fxButton_ = nullptr;
    kite::Button* koreaButton_ = nullptr;
    kite::Button* englishButton_ = nullptr;
    kite::Button* membershipButton_ = nullptr;
    kite::Button* loginButton_ = nullptr;
    kite::Ptr<kite::Node> signUpNode_;
    kite::Ptr<kite::Node> avatarNode_;
    std::vector<kite::Node*> avatarList_;  // children of the avatar page's "nodeAvatar"
    kite::Ptr<kite::EditBox> signUpIdBox_;
    kite::Ptr<kite::EditBox> signUpPasswordBox_;
    kite::Ptr<kite::EditBox> signUpRetypeBox_;
    kite::Ptr<kite::EditBox> nicknameBox_;
    kite::Button* nicknameCheck_ = nullptr;
};

}  // namespace quibo
