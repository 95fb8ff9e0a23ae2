#pragma once
// The map coming back from a stage: the outcome the stage leaves in GameData set by the test,
// the map built so that its entrance shows the mission result popup, and the popup's parts.

#include <string>

#include "app/node_text.hpp"
#include "worldmap/map_fixture.hpp"

#ifdef QUIBO_RESOURCES_DIR

namespace quibo::testing {

struct StageOutcome {
    int stage = 0;
    int cleared = 0;  // stages cleared before this one was played
    bool success = true;
    int score = 0;
};

class ResultTest : public MapTest {
  protected:
    // The map after a stage, with the result popup opened by its entrance and grown to size.
    WorldMapScene& returnFromStage(const StageOutcome& outcome) {
        ensureEngine();
        GameData& d = data();
        d.clearedStages = outcome.cleared;
        d.nowStage = outcome.stage;
        d.nowLand = outcome.stage / 10;
        d.stageScore = outcome.score;
        d.lastResultSuccess = outcome.success;
        d.resultPopupPending = true;
        d.outroPending = false;
        WorldMapScene& screen = openMap();
        stepSeconds(0.4F);  // the popup's opening scale
        return screen;
    }

    void ensureEngine(const json& serverSettings = json::object()) {
        if (!driverStarted_) {
            startEngine(serverSettings);
            driverStarted_ = true;
        }
    }

    // A star score of a stage, from the baked table.
    int starScore(int stage, int star) {
        ensureEngine();
        return data()
            .stageList.at(static_cast<std::size_t>(stage))
            ->starScores.at(static_cast<std::size_t>(star));
    }

    static kite::Node* resultPart(const WorldMapScene& screen, const char* name) {
        return screen.popupNode() != nullptr ? findNode(screen.popupNode(), name) : nullptr;
    }
    static int starsShown(const WorldMapScene& screen) {
        kite::Node* background = resultPart(screen, "spriteBG");
        int count = 0;
        for (int k = 0; k < 3 && background != nullptr; ++k) {
            count += background->getChildByName("resultStar_" + std::to_string(k)) ? 1 : 0;
        }
        return count;
    }
    void press(const WorldMapScene& screen, const char* button) {
        kite::Node* node = resultPart(screen, button);
        ASSERT_NE(node, nullptr) << button;
        ASSERT_TRUE(shown(node)) << button << " is hidden";
        tap(node);
    }

  private:
    bool driverStarted_ = false;
};

}  // namespace quibo::testing

#endif
