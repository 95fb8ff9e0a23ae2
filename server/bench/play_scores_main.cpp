// Scores of real plays next to the bound the server holds a stage result to. A greedy player
// plays every stage of the baked tree in the real stage scene (headless, stepped clock, seeded
// random source): it always makes the move that lines up the most blocks, uses the land's
// skill whenever the gauge is full, and moves the moment the board lets it (faster than any
// finger on a time stage). Cleared and lost plays are both counted: a lost play used every
// move, which is what a player holding the mission back to pile up score would reach before
// clearing it on the last move.
//
//   quibo_play_scores [--seeds N] [--first S] [--last S]     (stages 1..100 as the server counts)
//
// Needs QUIBO_BENCH_ASSETS (or the build's baked tree). Prints one line per stage and the
// highest share of the bound any play reached; "errors: N" counts plays over the bound. A play
// that stops making progress is reported with its state (and, with PLAY_SCORES_DEBUG set in the
// environment, the board), so a new kind of block the player cannot handle shows at once.

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/globals.hpp"
#include "baked_bench_engine.hpp"
#include "data/game_data.hpp"
#include "game_tables.hpp"
#include "kite/base/random.hpp"
#include "kite/core/director.hpp"
#include "kite/testing/driver.hpp"
#include "stage/game_scene.hpp"
#include "stage/puzzle_block.hpp"

namespace {

using quibo::GameScene;
using quibo::kBoardColumns;
using quibo::kVisibleRows;

struct Options {
    int seeds = 5;
    int first = 1;
    int last = quibo::kStageCount;
};

struct Play {
    int score = 0;
    bool cleared = false;
    int moves = 0;
    bool stalled = false;
};

struct Swap {
    int column = 0;
    int row = 0;
    int toColumn = 0;
    int toRow = 0;
    int lined = 0;
};

// A block the player may drag: colours, pieces and rainbows that are no toggle.
bool draggable(const GameScene& game, int column, int row) {
    const quibo::PuzzleBlock* block = game.blockAt(column, row);
    const int type = block->type;
    return !block->isToggle && type != quibo::BLOCK_HOLE &&
           (type < 20 || type == quibo::BLOCK_RAINBOW);
}

bool lineable(int type) {
    return (type >= quibo::BLOCK_COLOR_0 && type <= quibo::BLOCK_COLOR_4) ||
           type == quibo::BLOCK_RAINBOW;
}

// The cells lined up (three or more of one colour, rainbows joining any) on the board as it is.
int linedCells(const GameScene& game) {
    std::set<int> cells;
    const auto scan = [&](int length, auto typeOf, auto cellOf) {
        for (int start = 0; start < length;) {
            int colour = -1;
            int end = start;
            while (end < length && lineable(typeOf(end))) {
                const int type = typeOf(end);
                if (type != quibo::BLOCK_RAINBOW) {
                    if (colour != -1 && colour != type) {
                        break;
                    }
                    colour = type;
                }
                ++end;
            }
            if (end - start >= 3) {
                for (int i = start; i < end; ++i) {
                    cells.insert(cellOf(i));
                }
            }
            start = std::max(end, start + 1);
        }
    };
    for (int row = 0; row < kVisibleRows; ++row) {
        scan(
            kBoardColumns, [&](int c) { return game.typeAt(c, row); },
            [&](int c) { return c + 8 * row; });
    }
    for (int column = 0; column < kBoardColumns; ++column) {
        scan(
            kVisibleRows, [&](int r) { return game.typeAt(column, r); },
            [&](int r) { return column + 8 * r; });
    }
    return static_cast<int>(cells.size());
}

kite::Vec2 cellVec(int column, int row) {
    return {static_cast<float>(column), static_cast<float>(row)};
}

// The exchange of neighbours that lines up the most cells (ties: the lower one, which leaves
// more falling above it for a cascade).
Swap bestSwap(GameScene& game, const std::set<int>& refused) {
    Swap best;
    for (int row = 0; row < kVisibleRows; ++row) {
        for (int column = 0; column < kBoardColumns; ++column) {
            for (const auto& [dc, dr] : {std::pair{1, 0}, std::pair{0, 1}}) {
                const int c2 = column + dc;
                const int r2 = row + dr;
                if (c2 >= kBoardColumns || r2 >= kVisibleRows || !draggable(game, column, row) ||
                    !draggable(game, c2, r2)) {
                    continue;
                }
                if (refused.count(column + 8 * row + 64 * (c2 + 8 * r2)) != 0) {
                    continue;
                }
                std::swap(game.blockAt(column, row)->type, game.blockAt(c2, r2)->type);
                // The game's own test says whether it takes the move; the count ranks it.
                const bool valid = game.checkValidMove(cellVec(column, row)) != -1 ||
                                   game.checkValidMove(cellVec(c2, r2)) != -1;
                const int lined = valid ? std::max(1, linedCells(game)) : 0;
                std::swap(game.blockAt(column, row)->type, game.blockAt(c2, r2)->type);
                if (lined > best.lined) {
                    best = {column, row, c2, r2, lined};
                }
            }
        }
    }
    return best;
}

int commonestColour(const GameScene& game) {
    std::array<int, quibo::kColorCount> counts{};
    for (int row = 0; row < kVisibleRows; ++row) {
        for (int column = 0; column < kBoardColumns; ++column) {
            const int type = game.typeAt(column, row);
            if (type >= 0 && type < quibo::kColorCount) {
                ++counts[static_cast<std::size_t>(type)];
            }
        }
    }
    return static_cast<int>(std::max_element(counts.begin(), counts.end()) - counts.begin());
}

class Player {
  public:
    explicit Player(kite::testing::Driver& driver) : driver_(driver) {}

    Play play(int stageIndex, unsigned seed) {
        auto* data = quibo::GameData::getInstance();
        data->clearedStages = quibo::kStageCount;  // a replay: no tutorial
        data->nowStage = stageIndex;
        data->nowLand = stageIndex / 10;
        data->findStageData();
        data->stageScore = 0;
        data->lastResultSuccess = false;
        kite::setRandomSeed(seed);
        driver_.director().getEventDispatcher().setEnabled(true);
        auto scene = GameScene::createScene();
        GameScene* game = GameScene::fromScene(scene.get());
        Play result;
        if (game == nullptr) {
            result.stalled = true;
            return result;
        }
        if (driver_.director().getRunningScene() == nullptr) {
            driver_.runScene(scene);
        }
        // The last play may still have a scene change of its own under way: ours comes last.
        for (int frame = 0; frame < 60 && driver_.director().getRunningScene() != scene.get();
             ++frame) {
            driver_.director().replaceScene(scene);
            driver_.step();  // a replacement takes effect at the end of a frame
        }
        refused_.clear();
        pending_ = -1;
        result = run(*game);
        result.score = data->stageScore;
        result.cleared = data->lastResultSuccess;
        return result;
    }

  private:
    static constexpr int kFrameLimit = 60 * 60 * 20;  // twenty minutes of game time

    Play run(GameScene& game) {
        Play result;
        int frames = 0;
        int idleFrames = 0;
        while (frames < kFrameLimit) {
            if (game.gameState == quibo::STATE_LEAVE) {
                return result;
            }
            const bool ready = game.gameState == quibo::STATE_IDLE && !game.feverOn &&
                               !game.endPopup &&
                               driver_.director().getEventDispatcher().isEnabled();
            idleFrames = ready ? idleFrames + 1 : 0;
            if (idleFrames >= 2) {
                idleFrames = 0;
                if (pending_ != -1) {
                    // Still idle after the last drag: the board did not take it.
                    refused_.insert(pending_);
                    pending_ = -1;
                    --result.moves;
                }
                act(game, result);
            } else if (!ready && pending_ != -1) {
                pending_ = -1;  // taken
                refused_.clear();
            }
            driver_.step();
            ++frames;
        }
        result.stalled = true;
        std::printf("  stalled in state %d (fever %d, end popup %d, input %d, moves left %d)\n",
                    game.gameState, game.feverOn ? 1 : 0, game.endPopup ? 1 : 0,
                    driver_.director().getEventDispatcher().isEnabled() ? 1 : 0, game.movesLeft);
        if (std::getenv("PLAY_SCORES_DEBUG") != nullptr) {
            for (int row = kVisibleRows - 1; row >= 0; --row) {
                for (int column = 0; column < kBoardColumns; ++column) {
                    std::printf(" %3d%s", game.typeAt(column, row),
                                game.blockAt(column, row)->isToggle ? "t" : " ");
                }
                std::printf("\n");
            }
            const Swap swap = bestSwap(game, {});
            std::printf("  best %d,%d-%d,%d lined %d; refused %zu; skill %d minus %d change %d\n",
                        swap.column, swap.row, swap.toColumn, swap.toRow, swap.lined,
                        refused_.size(), game.skillReady ? 1 : 0, game.minusSelect ? 1 : 0,
                        game.changeMode ? 1 : 0);
        }
        return result;
    }

    void act(GameScene& game, Play& result) {
        if (game.minusSelect) {
            driver_.tap(colourCell(game, commonestColour(game)));
            return;
        }
        if (game.skillReady && game.skillButton != nullptr && !game.changeMode) {
            driver_.tap(game.skillButton->convertToWorldSpaceAR({0.0F, 0.0F}));
            driver_.stepFrames(20);
            return;
        }
        const Swap swap = bestSwap(game, refused_);
        if (swap.lined == 0 && game.changeMode) {
            // The exchange skill waits for two blocks, whatever they make.
            driver_.tap(colourCell(game, -1));
            driver_.tap(colourCell(game, -2));
            driver_.stepFrames(10);
            return;
        }
        if (swap.lined == 0) {
            refused_.clear();
            // Glue holds the board: three quick taps break a block of it.
            if (const auto glue = glueCell(game)) {
                for (int tap = 0; tap < 3; ++tap) {
                    driver_.tap(*glue);
                    driver_.step();
                }
            } else if (const auto toggle = toggleCell(game)) {
                driver_.tap(*toggle);  // a tap turns it to the next colour
            }
            driver_.stepFrames(10);
            return;
        }
        const kite::Vec2 from = game.cellCentre(swap.column, swap.row);
        const kite::Vec2 to = game.cellCentre(swap.toColumn, swap.toRow);
        if (game.changeMode) {
            driver_.tap(from);
            driver_.tap(to);
        } else {
            // A drag of more than a cell: the board takes a shorter one for a wobble.
            const kite::Vec2 past = from + (to - from) * 1.5F;
            driver_.press(from);
            driver_.move(past);
            driver_.release(past);
        }
        ++result.moves;
        pending_ = swap.column + 8 * swap.row + 64 * (swap.toColumn + 8 * swap.toRow);
    }

    static std::optional<kite::Vec2> glueCell(const GameScene& game) {
        for (int row = 0; row < kVisibleRows; ++row) {
            for (int column = 0; column < kBoardColumns; ++column) {
                if (game.typeAt(column, row) == quibo::BLOCK_GLUE) {
                    return game.cellCentre(column, row);
                }
            }
        }
        return std::nullopt;
    }

    static std::optional<kite::Vec2> toggleCell(const GameScene& game) {
        for (int row = 0; row < kVisibleRows; ++row) {
            for (int column = 0; column < kBoardColumns; ++column) {
                if (game.blockAt(column, row)->isToggle) {
                    return game.cellCentre(column, row);
                }
            }
        }
        return std::nullopt;
    }

    // The first block of `colour`; -1 and -2: the first and the second block of any colour.
    static kite::Vec2 colourCell(const GameScene& game, int colour) {
        int skip = colour == -2 ? 1 : 0;
        for (int row = 0; row < kVisibleRows; ++row) {
            for (int column = 0; column < kBoardColumns; ++column) {
                const int type = game.typeAt(column, row);
                const bool any = colour < 0 && type >= 0 && type < quibo::kColorCount;
                if ((type == colour || any) && skip-- == 0) {
                    return game.cellCentre(column, row);
                }
            }
        }
        return game.cellCentre(0, 0);
    }

    kite::testing::Driver& driver_;
    // Drags the board did not take since the last move it took, and the one just made.
    std::set<int> refused_;
    int pending_ = -1;
};

Options parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        const int value = std::atoi(argv[i + 1]);
        if (flag == "--seeds") {
            options.seeds = std::max(1, value);
        } else if (flag == "--first") {
            options.first = std::clamp(value, 1, quibo::kStageCount);
        } else if (flag == "--last") {
            options.last = std::clamp(value, 1, quibo::kStageCount);
        }
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parse(argc, argv);
    const char* baked = std::getenv("QUIBO_BENCH_ASSETS");
    if (baked == nullptr || *baked == '\0') {
        setenv("QUIBO_BENCH_ASSETS", QUIBO_PLAY_SCORES_ASSETS, 1);
    }
    quibo::bench::BakedBenchEngine engine("play_scores");
    quibo::Globals::getInstance()->language = "en";
    quibo::GameData::getInstance();
    const std::string dataDir = std::string(std::getenv("QUIBO_BENCH_ASSETS")) + "/data";
    const auto tables = quibo::server::GameTables::load(dataDir, {});
    Player player(*engine.driver);
    int errors = 0;
    double worstShare = 0.0;
    int worstStage = 0;
    int plays = 0;
    int clears = 0;
    std::printf("stage  moves  time  3rd star  best clear  best play  made  bound  share\n");
    for (int stage = options.first; stage <= options.last; ++stage) {
        const quibo::server::StageRule* rule = tables.stage(stage);
        if (rule == nullptr) {
            std::printf("%5d  no such stage on the server\n", stage);
            ++errors;
            continue;
        }
        const auto* record =
            quibo::GameData::getInstance()->stageList.at(static_cast<std::size_t>(stage - 1)).get();
        const std::int64_t bound = quibo::server::GameTables::scoreBound(*rule, {});
        int bestClear = 0;
        int bestPlay = 0;
        int mostMoves = 0;
        for (int seed = 0; seed < options.seeds; ++seed) {
            const Play play = player.play(
                stage - 1, 1000U * static_cast<unsigned>(stage) + static_cast<unsigned>(seed));
            ++plays;
            clears += play.cleared ? 1 : 0;
            bestPlay = std::max(bestPlay, play.score);
            mostMoves = std::max(mostMoves, play.moves);
            bestClear = play.cleared ? std::max(bestClear, play.score) : bestClear;
            if (play.score > bound) {
                std::printf("stage %d seed %d: %d over the bound %lld\n", stage, seed, play.score,
                            static_cast<long long>(bound));
                ++errors;
            }
            if (play.stalled) {
                std::printf("stage %d seed %d: the play stalled after %d moves\n", stage, seed,
                            play.moves);
            }
        }
        const double share = static_cast<double>(bestPlay) / static_cast<double>(bound);
        if (share > worstShare) {
            worstShare = share;
            worstStage = stage;
        }
        std::printf("%5d  %5d  %4d  %8lld  %10d  %9d  %4d  %6lld  %5.3f\n", stage,
                    record->moveLimit, record->timeLimit,
                    static_cast<long long>(rule->starScores.empty() ? 0 : rule->starScores.back()),
                    bestClear, bestPlay, mostMoves, static_cast<long long>(bound), share);
        std::fflush(stdout);
    }
    std::printf("plays: %d, cleared: %d; highest share of the bound: %.3f (stage %d)\n", plays,
                clears, worstShare, worstStage);
    std::printf("errors: %d\n", errors);
    return errors == 0 ? 0 : 1;
}
