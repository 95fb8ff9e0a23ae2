/*
 * Creates the shared record on first request, fills it from the language and table files, and
 * derives the current stage record and the progress flags. Those derived members do not follow
 * their sources by themselves: after nowStage changes findStageData has to run, and after
 * clearedStages changes rebuildStageFlags does.
 */
#include "data/game_data.hpp"

#include "app/globals.hpp"
#include "kite/base/log.hpp"
#include "kite/core/actions_interval.hpp"

namespace quibo {

namespace {
kite::Ptr<GameData>& instance() {
    static kite::Ptr<GameData> data;
    return data;
}
}  // namespace

GameData* GameData::getInstance() {
    if (!instance()) {
        // The holder stays null until the constructor returns, so nothing the constructor calls
        // may ask for getInstance; that would start building another record.
        instance() = kite::make<GameData>();
    }
    return instance().get();
}

void GameData::destroyInstance() {
    instance() = nullptr;
}

// globals is set before the body runs, because the first load takes the language code from it.
GameData::GameData() : globals(Globals::getInstance()) {
    loadLanguage(globals->language);
    loadStageData();
    loadInventionData();
    loadTutorialData();
    loadLoadingTip();
    loadPuzzleInvention();
    loadSellingData();
    landFlags[0] = true;
    stageOpen[0] = true;
    itemCounts.assign(kItemKinds, 3);
    kite::log("End of GameData");
}

GameData::~GameData() {
    // The scheduler keys the countdown by this record's address, which another object may get.
    stopBulbThread();
    kite::log("#### here is !GameData");
}

void GameData::loadStageData() {
    loadStageList(kStageDataFile, stageList);
}

void GameData::loadInventionData() {
    loadInventionList(kInventionFile, inventionList);
}

void GameData::loadTutorialData() {
    loadTutorialList(kTutorialFile, tutorialList);
}

void GameData::loadLoadingTip() {
    loadLoadingTipList(kLoadingTipFile, loadingTipList);
}

void GameData::loadPuzzleInvention() {
    loadNameList(kPuzzleInventionFile, puzzleInventionNames);
}

void GameData::loadSellingData() {
    loadSellingList(kSellingFile, sellingList);
}

void GameData::loadLanguage(std::string_view code) {
    localization.loadLanguage(code);
}

void GameData::findStageData() {
    nowStageData = findStage(stageList, nowStage, nowStageData);
}

std::vector<kite::Ptr<kite::Action>> GameData::getPopupOpenAction() const {
    return {kite::ScaleTo::create(0.2, 1.2F), kite::ScaleTo::create(0.1, 1.0F)};
}

std::vector<kite::Ptr<kite::Action>> GameData::getPopupCloseAction() const {
    return {kite::ScaleTo::create(0.1, 1.2F), kite::ScaleTo::create(0.2, 0.0F)};
}

void GameData::rebuildStageFlags() {
    // Clearing first lets the flags follow a count that went down as well as up. stageStars is
    // left alone.
    stageOpen.fill(false);
    introSeen.fill(false);
    outroSeen.fill(false);
    landFlags.fill(false);
    // The second bound keeps the index inside the arrays when the count exceeds kStageCount.
    for (int i = 0; i < clearedStages && i < kStageCount; ++i) {
        introSeen[i] = outroSeen[i] = stageOpen[i] = true;
        // Ten stages share a land: with 12 cleared, indexes 0 to 11 mark lands 0 and 1.
        landFlags[i / 10] = true;
    }
    // With 12 cleared, index 12 opens but its intro and outro stay unseen. At 100 there is no next
    // stage to open.
    if (clearedStages >= 0 && clearedStages < kStageCount) {
        stageOpen[clearedStages] = true;
    }
}

}  // namespace quibo
