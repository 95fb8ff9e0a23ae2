#pragma once
// The one record every scene shares: the loaded tables, the localized texts of the chosen
// language, the player's progress and the outcome a stage hands back to the world map.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "data/localization.hpp"
#include "data/stage_data.hpp"
#include "data/table_records.hpp"
#include "kite/base/ref.hpp"
#include "kite/core/action.hpp"

namespace quibo {

class Globals;

inline constexpr int kStageCount = 100;
inline constexpr int kLandCount = 10;
inline constexpr int kItemKinds = 4;
// Bulbs regenerate one at a time up to this many.
inline constexpr int kBulbCap = 5;

struct BulbClock {
    int minutes = 0;
    int seconds = 0;
};

class GameData : public kite::Ref {
  public:
    static GameData* getInstance();
    // Tests start over with a fresh record; the game keeps its one for the whole run.
    static void destroyInstance();

    GameData();
    ~GameData() override;

    void loadStageData();
    void loadInventionData();
    void loadTutorialData();
    void loadLoadingTip();
    void loadPuzzleInvention();
    void loadSellingData();
    void loadLanguage(std::string_view code);
    // The map calls it when it is built; the board shapes are read by the stage itself.
    void loadArrayData() {}

    int getNowStage() const { return nowStage; }
    // Makes the record of `nowStage` current (see findStage).
    void findStageData();

    // Scale to 1.2 in 0.2 s, then to 1.0 in 0.1 s.
    std::vector<kite::Ptr<kite::Action>> getPopupOpenAction() const;
    // Scale to 1.2 in 0.1 s, then to 0 in 0.2 s.
    std::vector<kite::Ptr<kite::Action>> getPopupCloseAction() const;

    // The map's view of progress: every stage below `clearedStages` seen and open, the next
    // one open, and the lands holding a cleared stage marked.
    void rebuildStageFlags();

    // The bulb countdown (bulb_timer.cpp). Applies the bulb members of a reply text
    // ("BULB_COUNT", "BULB_TIME" as minutes:seconds or "-1", "BULB_CHARGE_SECOND") and, unless
    // the time is "-1", starts the countdown.
    void parseBulbTime(std::string_view reply);
    // One tick a second on the director's global scheduler, so it runs across scenes.
    void startBulbThread();
    void stopBulbThread();
    bool isBulbThreadRunning() const;
    void bulbThread(float elapsed);
    // Tells the server a bulb regenerated; its reply is not waited for.
    void doBulbPlus();
    // The clock as the map shows it: 4 minutes 7 seconds reads "4:07".
    std::string bulbClockText() const;

    // Localized text of a key in the current language.
    std::string text(std::string_view key) const { return localization.text(key); }

    std::vector<kite::Ptr<StageData>> stageList;
    std::vector<kite::Ptr<InventionData>> inventionList;
    std::vector<kite::Ptr<TutorialData>> tutorialList;
    std::vector<int> itemCounts;
    std::vector<kite::Ptr<LoadingData>> loadingTipList;
    std::vector<std::string> puzzleInventionNames;
    std::vector<kite::Ptr<SellingData>> sellingList;
    kite::Ptr<StageData> nowStageData;
    Localization localization;
    Globals* globals = nullptr;
    std::string nickname;
    std::string userId;
    bool firstMapEntry = true;
    bool outroPending = false;
    bool lastResultSuccess = false;
    bool resultPopupPending = false;
    bool isPlayed = false;
    bool newInventionMark = false;
    bool isGuest = false;
    int nowLand = 0;
    int nowStage = 0;
    int clearedStages = 0;
    int stageScore = 0;
    int bulbCount = 5;
    int bulbChargeSeconds = 0;
    int inventionCount = 0;
    std::array<bool, kStageCount> stageOpen{};
    std::array<bool, kStageCount> introSeen{};
    std::array<bool, kStageCount> outroSeen{};
    std::array<bool, kLandCount> landFlags{};
    std::array<int, kStageCount> stageStars{};
    BulbClock bulbClock;
};

}  // namespace quibo
