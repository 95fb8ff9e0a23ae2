// The stages of every land as baked: each opens and plays with every asset it asks for, and
// every stage record is one a player can win, read the way the game reads it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/globals.hpp"
#include "baked_stage_fixture.hpp"
#include "data/data_set.hpp"
#include "data/game_data.hpp"
#include "kite/audio/audio_engine.hpp"
#include "kite/files/files.hpp"
#include "kite/files/missing_assets.hpp"
#include "kite/testing/driver.hpp"
#include "stage/fall_rule.hpp"
#include "stage/game_scene.hpp"

namespace quibo {
namespace {

// The stage's board as its shape file gives it: true for a hole. Rows the file does not cover
// (the hidden row of an eight-row file) are playable, as the stage reads them.
using Holes = std::array<std::array<bool, kBoardRows>, kBoardColumns>;

struct Cell {
    int column;
    int row;
    bool operator<(const Cell& o) const {
        return column != o.column ? column < o.column : row < o.row;
    }
};

bool isHole(const Holes& holes, int column, int row) {
    return holes[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)];
}

// Where a falling block may step from (column, row) when the cells around it are empty, by
// the stage's own fall rule.
std::vector<Cell> fallSteps(const Holes& holes, int column, int row) {
    const auto types = [&holes](int c, int r) {
        return isHole(holes, c, r) ? BLOCK_HOLE : BLOCK_EMPTY;
    };
    std::vector<Cell> out;
    for (const auto& step : kFallSteps) {
        if (fallStepAllowed(types, column, row, step[0], step[1])) {
            out.push_back({column + step[0], row + step[1]});
        }
    }
    return out;
}

// Every cell a new block can reach, starting from the hidden cells it can leave.
std::set<Cell> reachableCells(const Holes& holes) {
    std::set<Cell> seen;
    std::deque<Cell> queue;
    for (int c = 0; c < kBoardColumns; ++c) {
        if (!isHole(holes, c, kHiddenRow) && !fallSteps(holes, c, kHiddenRow).empty()) {
            seen.insert({c, kHiddenRow});
            queue.push_back({c, kHiddenRow});
        }
    }
    while (!queue.empty()) {
        const Cell cell = queue.front();
        queue.pop_front();
        for (const Cell next : fallSteps(holes, cell.column, cell.row)) {
            if (seen.insert(next).second) {
                queue.push_back(next);
            }
        }
    }
    return seen;
}

// Reachable cells from which a piece could never get down to the bottom row.
std::vector<Cell> pieceTraps(const Holes& holes) {
    const std::set<Cell> reachable = reachableCells(holes);
    std::set<Cell> down;
    for (const Cell cell : reachable) {
        if (cell.row == 0) {
            down.insert(cell);
        }
    }
    for (bool grew = true; grew;) {
        grew = false;
        for (const Cell cell : reachable) {
            if (down.count(cell) != 0) {
                continue;
            }
            for (const Cell next : fallSteps(holes, cell.column, cell.row)) {
                if (down.count(next) != 0) {
                    down.insert(cell);
                    grew = true;
                    break;
                }
            }
        }
    }
    std::vector<Cell> traps;
    for (const Cell cell : reachable) {
        if (down.count(cell) == 0) {
            traps.push_back(cell);
        }
    }
    return traps;
}

class BakedLandsTest : public testing::BakedStage {
  protected:
    void SetUp() override {
        BakedStage::SetUp();
        startEngine(20);
    }

    // Drags the first block that lines up three (the way the stage itself looks for a move)
    // and plays the turn out. False when the board offers no such move.
    bool playAMove(GameScene& game) {
        settle(game);
        for (int r = 0; r < kVisibleRows; ++r) {
            for (int c = 0; c < kBoardColumns; ++c) {
                for (const kite::Vec2 step : {kite::Vec2{1, 0}, kite::Vec2{0, 1}}) {
                    const int c2 = c + static_cast<int>(step.x);
                    const int r2 = r + static_cast<int>(step.y);
                    if (c2 < kBoardColumns && r2 < kVisibleRows && linesUp(game, c, r, c2, r2)) {
                        const kite::Vec2 from = game.cellCentre(c, r);
                        driver_->drag(from, from + step * 150.0F, 4);
                        driver_->stepFrames(2);
                        settle(game);
                        return true;
                    }
                }
            }
        }
        return false;
    }

    static bool linesUp(GameScene& game, int c, int r, int c2, int r2) {
        PuzzleBlock* a = game.blockAt(c, r);
        PuzzleBlock* b = game.blockAt(c2, r2);
        if (!a->isColor() || !b->isColor() || a->isToggle || b->isToggle) {
            return false;
        }
        std::swap(a->type, b->type);
        game.findConnectedBlocks();
        const bool lines = !game.matchList.empty();
        std::swap(a->type, b->type);
        game.matchList.clear();
        game.rainbowList.clear();
        return lines;
    }

    static std::optional<Holes> readHoles(int shape) {
        auto set = DataSet::open("data/array_data_" + std::to_string(shape) + ".data");
        if (!set || set->columnCount() > kBoardColumns || set->rowCount() > kBoardRows) {
            return std::nullopt;
        }
        Holes holes{};
        for (int n = set->rowCount(); n >= 1; --n) {
            for (int c = 0; c < set->columnCount(); ++c) {
                holes[static_cast<std::size_t>(c)][static_cast<std::size_t>(n - 1)] =
                    set->readInt() == -1;
            }
        }
        return set->overrun() ? std::nullopt : std::optional(holes);
    }

    // Blocks the first board takes, one serial number per playable cell (the hidden row too).
    static int firstBoardSerials(const Holes& holes) {
        int n = 0;
        for (int c = 0; c < kBoardColumns; ++c) {
            for (int r = 0; r < kBoardRows; ++r) {
                n += isHole(holes, c, r) ? 0 : 1;
            }
        }
        return n;
    }

    // The land's own skill pressed on its button and played out with its pictures, sounds
    // and effects (the colour pick and the change are given the taps they wait for).
    void useSkill(GameScene& game) {
        settle(game);
        game.skillGauge = 100;
        game.glowSKillButton();
        ASSERT_NE(game.skillReady, nullptr);
        driver_->tap(game.getSkillButton()->convertToWorldSpaceAR({0.0F, 0.0F}));
        driver_->stepFrames(60);
        EXPECT_EQ(game.skillReady, nullptr) << "the skill was not used";
        const std::vector<kite::Vec2> colours = colourCells(game);
        if (game.land == 6 && !colours.empty()) {
            driver_->tap(colours.front());
        } else if (game.land == 2 && colours.size() >= 2) {
            driver_->tap(colours.front());
            driver_->stepFrames(2);
            driver_->tap(colours.back());
        }
        driver_->stepFrames(12 * 60);
    }
    static std::vector<kite::Vec2> colourCells(const GameScene& game) {
        std::vector<kite::Vec2> cells;
        for (int c = 0; c < kBoardColumns; ++c) {
            for (int r = 0; r < kVisibleRows; ++r) {
                if (game.blockAt(c, r)->isColor()) {
                    cells.push_back(game.cellCentre(c, r));
                }
            }
        }
        return cells;
    }

    // Moves a player has: the move limit, or about one move every four seconds of time.
    static int moveBudget(const StageData& s) {
        const int byTime = s.timeLimit == -1 ? s.moveLimit : s.timeLimit / 4;
        return s.moveLimit == -1 ? byTime : std::min(s.moveLimit, byTime);
    }
};

// One stage of each land, of mixed missions, limits, shapes and special blocks, and its skill.
class OneStagePerLand : public BakedLandsTest, public ::testing::WithParamInterface<int> {};

TEST_P(OneStagePerLand, OpensAndPlaysWithEveryAsset) {
    const int stage = GetParam();
    GameScene* game = open(stage);
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(game->stage->stageNo, stage);
    EXPECT_EQ(game->land, stage / 10);
    // A few turns: the stage's first special blocks come in, matches, falls and the clock run.
    const int serials = game->blockSerial;
    for (int move = 0; move < 8; ++move) {
        playAMove(*game);
    }
    EXPECT_GT(game->blockSerial, serials);
    if (!game->endPopup) {
        useSkill(*game);
    }
    int playable = 0;
    for (int c = 0; c < kBoardColumns; ++c) {
        for (int r = 0; r < kVisibleRows; ++r) {
            playable += game->typeAt(c, r) == BLOCK_HOLE ? 0 : 1;
        }
    }
    EXPECT_GT(playable, 0);
    EXPECT_EQ(kite::missing_assets::names(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Lands, OneStagePerLand,
                         ::testing::Values(6, 13, 24, 37, 49, 57, 63, 78, 86, 99),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return "Stage" + std::to_string(param.param);
                         });

// The first stage of a land, and those that bring a special block for the first time, open
// with their tutorial pages: pictures, balloons and dialogs.
class TutorialStage : public BakedLandsTest, public ::testing::WithParamInterface<int> {};

TEST_P(TutorialStage, ShowsItsPagesWithEveryAsset) {
    GameScene* game = open(GetParam(), 0);
    ASSERT_NE(game, nullptr);
    driver_->stepFrames(180);
    const bool shown = game->getChildByTag(kTutorialLayerTag) != nullptr ||
                       scene_->getChildByTag(kTutorialLayerTag) != nullptr;
    EXPECT_TRUE(shown);
    EXPECT_EQ(kite::missing_assets::names(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Lands, TutorialStage,
                         ::testing::Values(3, 4, 6, 7, 10, 12, 20, 30, 40, 50, 60, 70, 80, 90),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return "Stage" + std::to_string(param.param);
                         });

TEST_F(BakedLandsTest, EveryStageRecordIsWinnable) {
    ASSERT_EQ(data_->stageList.size(), static_cast<std::size_t>(kStageCount));
    for (int i = 0; i < kStageCount; ++i) {
        const StageData& s = *data_->stageList[static_cast<std::size_t>(i)];
        SCOPED_TRACE("stage " + std::to_string(i));
        EXPECT_EQ(s.stageNo, i);
        EXPECT_FALSE(s.titleKr.empty());
        EXPECT_FALSE(s.titleEn.empty());
        for (const std::string& dialog : {s.introDialog, s.outroDialog}) {
            if (!dialog.empty()) {
                EXPECT_TRUE(kite::Files::instance().exists("data/dialog/" + dialog + ".data"))
                    << dialog;
            }
        }

        EXPECT_TRUE(s.timeLimit == -1 || s.timeLimit >= 10) << s.timeLimit;
        EXPECT_TRUE(s.moveLimit == -1 || s.moveLimit >= 5) << s.moveLimit;
        EXPECT_FALSE(s.timeLimit == -1 && s.moveLimit == -1);
        const int budget = moveBudget(s);

        ASSERT_EQ(s.starScores.size(), 3U);
        EXPECT_TRUE(0 < s.starScores[0] && s.starScores[0] < s.starScores[1] &&
                    s.starScores[1] < s.starScores[2]);
        ASSERT_EQ(s.skillGaugeGains.size(), 4U);
        EXPECT_TRUE(std::is_sorted(s.skillGaugeGains.begin(), s.skillGaugeGains.end()));
        // Even at one line of three a move the gauge fills at least about once.
        const int gauge = budget * s.skillGaugeGains[0];
        EXPECT_GE(gauge, 80) << "the skill is out of reach";

        const auto holes = readHoles(s.puzzleTypeNo);
        ASSERT_TRUE(holes.has_value()) << "board shape " << s.puzzleTypeNo;
        const int firstSerials = firstBoardSerials(*holes);

        for (const auto* list : {&s.toggleSchedule, &s.glueSchedule, &s.rainbowSchedule,
                                 &s.pantryolSchedule, &s.lightningSchedule, &s.pieceSchedule}) {
            for (std::size_t k = 1; k < list->size(); ++k) {
                EXPECT_LT((*list)[k - 1], (*list)[k]) << "a schedule out of order";
            }
        }

        switch (s.missionType) {
            case MISSION_PIECE: {
                EXPECT_TRUE(s.pieceGoal >= 1 && s.pieceGoal <= 6) << s.pieceGoal;
                ASSERT_GE(s.pieceSchedule.size(), static_cast<std::size_t>(s.pieceGoal));
                // A piece on the first board could stand in a hidden cell that never falls.
                EXPECT_GE(s.pieceSchedule.front(), firstSerials);
                // Every move brings at least three new blocks: the last piece must come out
                // with a third of the moves still left to bring it down.
                const int last = s.pieceSchedule[static_cast<std::size_t>(s.pieceGoal - 1)];
                EXPECT_LE(last - firstSerials, 2 * budget) << "the last piece comes too late";
                EXPECT_TRUE(pieceTraps(*holes).empty())
                    << "board " << s.puzzleTypeNo << " has cells a piece cannot leave";
                break;
            }
            case MISSION_COLLECT: {
                EXPECT_TRUE(!s.goalBlockKinds.empty() && s.goalBlockKinds.size() <= 3);
                ASSERT_EQ(s.goalBlockCounts.size(), s.goalBlockKinds.size());
                std::set<int> kinds;
                for (std::size_t k = 0; k < s.goalBlockKinds.size(); ++k) {
                    const int kind = s.goalBlockKinds[k];
                    EXPECT_TRUE(kind >= 0 && kind <= 4) << "colour " << kind;
                    EXPECT_TRUE(kinds.insert(kind).second) << "colour " << kind << " twice";
                    EXPECT_GT(s.goalBlockCounts[k], 0);
                }
                break;
            }
            case MISSION_SKILL:
                EXPECT_GE(s.skillGoal, 1);
                // A move lines up about one and a half threes, cascades counted.
                EXPECT_GE(3 * gauge, 2 * 100 * s.skillGoal) << "the gauge cannot fill that often";
                break;
            case MISSION_COMBO:
                EXPECT_TRUE(s.comboGoal >= 1 && s.comboGoal <= 5) << s.comboGoal;
                break;
            default:
                ADD_FAILURE() << "mission " << s.missionType;
        }
    }
}

TEST_F(BakedLandsTest, EveryBoardShapeRefillsEveryCell) {
    std::set<int> shapes;
    for (const auto& s : data_->stageList) {
        shapes.insert(s->puzzleTypeNo);
    }
    for (const int shape : shapes) {
        SCOPED_TRACE("board " + std::to_string(shape));
        const auto holes = readHoles(shape);
        ASSERT_TRUE(holes.has_value());
        const std::set<Cell> reachable = reachableCells(*holes);
        for (int c = 0; c < kBoardColumns; ++c) {
            for (int r = 0; r < kVisibleRows; ++r) {
                if (!isHole(*holes, c, r)) {
                    EXPECT_EQ(reachable.count({c, r}), 1U)
                        << "cell " << c << "," << r << " is never refilled";
                }
            }
        }
    }
}

TEST_F(BakedLandsTest, LaterLandsBringEverySpecialKindRegularly) {
    const auto listOf = [](const StageData& s, int kind) -> const std::vector<int>& {
        const std::array<const std::vector<int>*, 5> lists = {
            &s.toggleSchedule, &s.glueSchedule, &s.rainbowSchedule, &s.pantryolSchedule,
            &s.lightningSchedule};
        return *lists[static_cast<std::size_t>(kind)];
    };
    for (int land = 3; land < 10; ++land) {
        for (int kind = 0; kind < 5; ++kind) {
            int stages = 0;
            for (int k = 0; k < 10; ++k) {
                stages +=
                    listOf(*data_->stageList[static_cast<std::size_t>(land * 10 + k)], kind).empty()
                        ? 0
                        : 1;
            }
            EXPECT_GE(stages, 3) << "land " << land << " kind " << BLOCK_TOGGLE + kind;
        }
    }
    // The first stage that brings a kind teaches it.
    for (int kind = 0; kind < 5; ++kind) {
        int first = -1;
        for (int i = 0; i < kStageCount && first == -1; ++i) {
            if (!listOf(*data_->stageList[static_cast<std::size_t>(i)], kind).empty()) {
                first = i;
            }
        }
        ASSERT_NE(first, -1) << "kind " << BLOCK_TOGGLE + kind << " never appears";
        const bool taught =
            std::any_of(data_->tutorialList.begin(), data_->tutorialList.end(),
                        [first](const auto& page) { return page->tutorialStage == first; });
        EXPECT_TRUE(taught) << "stage " << first << " brings kind " << BLOCK_TOGGLE + kind;
    }
}

TEST_F(BakedLandsTest, TutorialPagesCanBeShownAndEndWithADialog) {
    ASSERT_FALSE(data_->tutorialList.empty());
    std::vector<std::vector<int>> kindsByStage(kStageCount);
    bool pairingPage = false;
    for (const auto& page : data_->tutorialList) {
        SCOPED_TRACE(page->titleEn);
        EXPECT_TRUE(page->pageKind >= -1 && page->pageKind <= 2) << page->pageKind;
        EXPECT_FALSE(page->textKr.empty());
        EXPECT_FALSE(page->textEn.empty());
        EXPECT_TRUE(kite::Files::instance().exists("images/tutorial/" + page->tutorialImage))
            << page->tutorialImage;
        if (page->pageKind == 2 || page->pageKind == -1) {
            EXPECT_FALSE(page->nameKr.empty());
            EXPECT_FALSE(page->nameEn.empty());
        }
        if (page->tutorialStage == -1) {
            pairingPage = true;
        } else {
            ASSERT_TRUE(page->tutorialStage >= 0 && page->tutorialStage < kStageCount);
            kindsByStage[static_cast<std::size_t>(page->tutorialStage)].push_back(page->pageKind);
        }
    }
    EXPECT_TRUE(pairingPage);
    for (int stage = 0; stage < kStageCount; ++stage) {
        const auto& kinds = kindsByStage[static_cast<std::size_t>(stage)];
        if (kinds.empty()) {
            continue;
        }
        SCOPED_TRACE("stage " + std::to_string(stage));
        // Only a dialog page gives the buttons and the clock back when the tutorial ends.
        EXPECT_TRUE(kinds.back() == 2 || kinds.back() == -1);
        for (std::size_t k = 0; k < kinds.size(); ++k) {
            if (kinds[k] == 1) {
                // The gauge is filled for a skill page only at the end of a shown move's turn.
                EXPECT_TRUE(k > 0 && kinds[k - 1] == 0);
            }
        }
    }
}

}  // namespace
}  // namespace quibo
