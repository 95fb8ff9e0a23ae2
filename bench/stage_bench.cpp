// The stage's costs: one whole turn of logic on a full board, the two board scans, and a
// frame mid-cascade with drawing.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/globals.hpp"
#include "baked_bench_engine.hpp"
#include "data/game_data.hpp"
#include "kite/core/director.hpp"
#include "kite/testing/driver.hpp"
#include "stage/game_scene.hpp"

namespace {

using quibo::GameScene;

// A board with one move (column 2, bottom two cells) and one more at the right; with this
// hidden row the move's line is followed by one cascade.
const std::vector<std::string> kBoard = {"00001234", "40123401", "23401234", "01234012", "34012340",
                                         "12340123", "40123401", "23001230", "00234002"};
const std::vector<std::string> kNoMove = {"40123401", "23401234", "01234012", "34012340",
                                          "12340123", "40123401", "23401234", "01234012"};

void setBoard(GameScene& game, const std::vector<std::string>& board) {
    const int top = board.size() == 9 ? 8 : 7;
    for (std::size_t line = 0; line < board.size(); ++line) {
        for (int column = 0; column < quibo::kBoardColumns; ++column) {
            quibo::PuzzleBlock& block = *game.blockAt(column, top - static_cast<int>(line));
            block.type = board[line][static_cast<std::size_t>(column)] - '0';
            if (block.sprite) {
                block.sprite->stopAllActions();
                block.sprite->setVisible(top - static_cast<int>(line) != quibo::kHiddenRow);
                block.sprite->setOpacity(255);
                block.sprite->setScale(1.0F);
                block.sprite->setPosition(game.cellPosition(column, top - static_cast<int>(line)));
            }
        }
    }
}

// One engine and one stage for every benchmark of the run.
// With QUIBO_BENCH_ASSETS naming a baked asset tree the stage draws its real pictures;
// otherwise every picture is the engine's placeholder.
struct Stage : quibo::bench::BakedBenchEngine {
    Stage() : BakedBenchEngine("stage_bench") {
        quibo::Globals::getInstance();
        auto* data = quibo::GameData::getInstance();
        auto record = kite::make<quibo::StageData>();
        record->missionType = -1;
        record->moveLimit = -1;
        record->timeLimit = -1;
        data->stageList = {record};
        scene = GameScene::createScene();
        game = GameScene::fromScene(scene.get());
        driver->runScene(scene);
        idle();
    }
    void idle() {
        for (int frame = 0; frame < 600 && game->gameState != quibo::STATE_IDLE; ++frame) {
            driver->step();
        }
    }
    void startTurn() {
        setBoard(*game, kBoard);
        game->queuedColors = {4, 0, 1, 2, 3, 4};
        game->touchStart = game->cellCentre(2, 0);
        game->touchEnd = game->cellCentre(2, 1);
        game->gameState = quibo::STATE_SWAP;
    }

    kite::Ptr<kite::Scene> scene;
    GameScene* game = nullptr;
};

Stage& stage() {
    static Stage s;
    return s;
}

// A turn of this board takes about 130 frames; one that has not ended far later never will,
// and the benchmark says so instead of spinning.
constexpr int kMaxFramesPerTurn = 6000;

void BM_TurnFromSwapToIdle(benchmark::State& state) {
    Stage& s = stage();
    int frames = 0;
    for (auto _ : state) {
        s.startTurn();
        s.driver->step();
        int turnFrames = 0;
        while (s.game->gameState != quibo::STATE_IDLE && turnFrames < kMaxFramesPerTurn) {
            s.driver->step();
            ++turnFrames;
        }
        frames += turnFrames;
        if (s.game->gameState != quibo::STATE_IDLE) {
            state.SkipWithError("the turn did not come back to idle");
            break;
        }
    }
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TurnFromSwapToIdle)->Unit(benchmark::kMicrosecond);

void BM_FindConnectedBlocks(benchmark::State& state) {
    Stage& s = stage();
    setBoard(*s.game, kBoard);
    for (auto _ : state) {
        s.game->findConnectedBlocks();
        benchmark::DoNotOptimize(s.game->matchList.data());
        s.game->matchList.clear();
        s.game->rainbowList.clear();
    }
}
BENCHMARK(BM_FindConnectedBlocks);

// The worst case: no move anywhere, so every swap of the board is tried.
void BM_FindNoneConnectedBlocks(benchmark::State& state) {
    Stage& s = stage();
    setBoard(*s.game, kNoMove);
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.game->findNoneConnectedBlocks());
    }
}
BENCHMARK(BM_FindNoneConnectedBlocks)->Unit(benchmark::kMicrosecond);

// Logic and drawing of one frame while the board falls and matches.
void BM_FrameMidCascade(benchmark::State& state) {
    Stage& s = stage();
    kite::Director& director = s.driver->director();
    s.startTurn();
    for (auto _ : state) {
        if (s.game->gameState == quibo::STATE_IDLE) {
            s.startTurn();
        }
        s.driver->step();
        director.drawFrame(false);
    }
}
BENCHMARK(BM_FrameMidCascade)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
