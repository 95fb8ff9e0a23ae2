#pragma once
// A stage on a chosen land with its skill ready to use, the change counter's sprites in the
// layout and the sounds and digit pictures the skills use.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "stage_fixture.hpp"

namespace quibo::testing {

class SkillStageTest : public StageTest {
  protected:
    void SetUp() override {
        StageTest::SetUp();
        addChangeCounter();
        for (int land = 0; land < 10; ++land) {
            writeFile(formatText("sound/fx_skill_use_%d.mp3", land), "not really sound");
        }
        for (const char* sound :
             {"sound/fx_item_use_0.mp3", "sound/fx_item_use_1.mp3", "sound/fx_skill_ready.mp3",
              "sound/fx_result_star.mp3", "sound/fx_lightning.mp3"}) {
            writeFile(sound, "not really sound");
        }
        writePng("images/game/count_num.png");
        writePng("images/game/count_num_stop.png");
    }

    // The stage on `board`, played on land `land`, settled and idle.
    GameScene& openOn(int land, const StageSetup& setup, const std::vector<std::string>& board) {
        GameScene& game = open(setup, board);
        game.land = land;
        return game;
    }

    // A full gauge with its glow, as after the gauge's second of filling.
    void readySkill() {
        game_->skillGauge = 100;
        game_->glowSKillButton();
        ASSERT_NE(game_->skillReady, nullptr);
    }

    // A finger on the skill button; the use follows the button's 0.2 s press animation.
    void tapSkill() { driver().tap(game_->skillButton->convertToWorldSpaceAR({0.0F, 0.0F})); }

    void tapCell(int column, int row) { driver().tap(centre(column, row)); }

    // Every state entered until the stage is won (18) or lost (12), or `seconds` pass.
    std::vector<StateAt> traceToEnd(double seconds) { return trace(seconds, true); }

    // Steps frames until the sequencer is in `state`; false when it never gets there.
    bool stepUntil(int state, double seconds = 5.0) {
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0); ++frame) {
            if (game_->gameState == state) {
                return true;
            }
            driver().step();
        }
        return game_->gameState == state;
    }

    std::vector<int> colorCells(int colour) const {
        std::vector<int> cells;
        for (int row = 0; row < kVisibleRows; ++row) {
            for (int column = 0; column < kBoardColumns; ++column) {
                if (game_->typeAt(column, row) == colour) {
                    cells.push_back(column + 8 * row);
                }
            }
        }
        return cells;
    }

    // Which of the change counter's sprites show.
    std::vector<int> shownChangeSprites() const {
        std::vector<int> shown;
        for (std::size_t i = 0; i < game_->changeSprites.size(); ++i) {
            if (game_->changeSprites[i]->isVisible()) {
                shown.push_back(static_cast<int>(i));
            }
        }
        return shown;
    }

  private:
    // The shared layout has an empty change counter; this one has its three hidden sprites.
    void addChangeCounter() const {
        const std::filesystem::path path = assets() / "images/game/gameLayer.csb";
        std::ifstream in(path);
        std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const std::string empty = R"({"type": "node", "name": "nodeChange"})";
        const auto at = text.find(empty);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, empty.size(), R"({"type": "node", "name": "nodeChange", "children": [
            {"type": "sprite", "name": "change_0", "visible": false},
            {"type": "sprite", "name": "change_1", "visible": false},
            {"type": "sprite", "name": "change_2", "visible": false}]})");
        writeFile("images/game/gameLayer.csb", text);
    }
};

}  // namespace quibo::testing
