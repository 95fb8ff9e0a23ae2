/*
 * Puts a stage under test without a window: it writes the texts, sounds, layouts and board shapes
 * the stage reads, fills a one-stage GameData, and steps the engine frame by frame. The usual path
 * is open(), which builds the scene, draws the board over it, runs it and waits for idle; then
 * dragBy() feeds touches and trace() records the sequencer's states with their times. build() and
 * setBoard() can be used apart when a test must act before the first frame. The helpers share
 * scene_ and game_, so build() or open() has to come before whatever touches the board.
 */
#pragma once
// A stage opened headless on a board drawn as text: 8 lines from the top row down (a ninth
// line first gives the hidden spawn row), one character per cell:
//   0-4 colour, R rainbow, # hole, . empty, G glue, P/Q pieces 0/1, L lightning.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/app_fixture.hpp"
#include "app/globals.hpp"
#include "data/game_data.hpp"
#include "kite/core/scene.hpp"
#include "stage/game_scene.hpp"

namespace quibo::testing {

// build() copies these fields one by one into a StageData, so a new field also needs a line there.
// Tests fill it with designated initializers such as {.moveLimit = 20}, which must follow the
// order of declaration.
struct StageSetup {
    int missionType = -1;
    int moveLimit = -1;
    int timeLimit = -1;
    int comboGoal = 0;
    int skillGoal = 0;
    int pieceGoal = 0;
    std::vector<int> pieceSchedule{};
    std::vector<int> kinds{};
    std::vector<int> counts{};
    std::vector<int> rainbowSchedule{};
    int shape = 0;
    std::vector<int> gaugeGains{};
    std::vector<int> starScores{};
};

// A state the sequencer entered and when (seconds since the trace began).
struct StateAt {
    int state;
    double time;
};

// Each test gets a fresh fixture, and a test may call open() several times; the new stage then
// takes the place of the old one in scene_ and game_.
class StageTest : public AppTest {
  protected:
    // The files are written between the base set-up and startEngine(), so they are in place before
    // the engine starts.
    void SetUp() override {
        AppTest::SetUp();
        const std::vector<std::pair<std::string, std::string>> texts = {
            {"NOTICE", "Notice"},
            {"EXIT_MESSAGE", "Leave?"},
            {"SCORE", "Score"},
            {"MOVE", "Moves"},
            {"GOAL", "Goal"},
            {"MISSION_SUCCESS", "Success"},
            {"STAGE_CLEAR", "Cleared"},
            {"MISSION_FAIL", "Failed"},
            {"STAGE_FAIL", "Try again"},
            {"PAUSE", "Pause"},
            {"PAUSE_CONTINUE", "Continue"},
            {"PAUSE_EXIT", "Exit"},
            {"NO_MOVE", "No move"}};
        // Both languages get the same texts, so what a label shows does not depend on which of the
        // two is chosen.
        writeLocalization("kr", texts);
        writeLocalization("en", texts);
        writeStageLayout();
        for (const char* sound :
             {"sound/move.wav", "sound/fx_warning.mp3", "sound/bgm_stage_hurry.mp3",
              "sound/bgm_stage_normal.mp3", "sound/fx_mission_complete.mp3",
              "sound/fx_mission_fail.mp3", "sound/fx_block_matching.mp3", "sound/check.wav"}) {
            // The bytes are no real audio. Tests look at the recorded audio calls through
            // callsOf(), not at sound coming out.
            writeFile(sound, "not really sound");
        }
        startEngine();
    }
    void TearDown() override {
        // The stage is let go while the base fixture is still up, and only then is that taken
        // down. The raw game_ is not cleared and must not be used from here on.
        scene_.reset();
        AppTest::TearDown();
    }

    void writeStageLayout() const {
        // The node names and tags have to match what the stage looks up: the item buttons carry
        // tags 0 to 3, the skill button 10. The second mission panel starts hidden at the same
        // position as the first.
        writeFile("images/game/gameLayer.csb", R"({"version": 1, "root": {"name": "root",
            "size": [1200, 2600], "children": [
              {"type": "text", "name": "textScore", "text": "", "fontSize": 30},
              {"type": "sprite", "name": "spriteTop", "position": [600, 2300], "size": [1000, 250],
               "children": [{"type": "sprite", "name": "spriteDouble"}]},
              {"type": "sprite", "name": "spriteMissionBG_0", "position": [600, 500],
               "size": [1000, 90],
               "children": [{"type": "text", "name": "textMove", "text": "", "fontSize": 30}]},
              {"type": "sprite", "name": "spriteMissionBG_1", "position": [600, 500],
               "size": [1000, 90], "visible": false,
               "children": [{"type": "text", "name": "textGoal", "text": "", "fontSize": 30}]},
              {"type": "button", "name": "button_Pause", "size": [100, 100],
               "position": [1100, 2500]},
              {"type": "button", "name": "button_Skill", "tag": 10, "size": [150, 150],
               "position": [150, 300]},
              {"type": "button", "name": "button_Item_0", "tag": 0, "size": [120, 120],
               "position": [400, 300],
               "children": [{"type": "sprite", "name": "spriteCountBack", "size": [40, 40]}]},
              {"type": "button", "name": "button_Item_1", "tag": 1, "size": [120, 120],
               "position": [550, 300],
               "children": [{"type": "sprite", "name": "spriteCountBack", "size": [40, 40]}]},
              {"type": "button", "name": "button_Item_2", "tag": 2, "size": [120, 120],
               "position": [700, 300],
               "children": [{"type": "sprite", "name": "spriteCountBack", "size": [40, 40]}]},
              {"type": "button", "name": "button_Item_3", "tag": 3, "size": [120, 120],
               "position": [850, 300],
               "children": [{"type": "sprite", "name": "spriteCountBack", "size": [40, 40]}]},
              {"type": "node", "name": "nodeMovePlus", "children": [
                {"type": "sprite", "name": "plus_0", "visible": false},
                {"type": "sprite", "name": "plus_1", "visible": false},
                {"type": "sprite", "name": "plus_2", "visible": false}]},
              {"type": "node", "name": "nodeChange"}]}})");
        writeFile("images/ui/popup_notice.csb", R"({"version": 1, "root": {"name": "root",
            "children": [{"type": "text", "name": "text_Title", "text": "", "fontSize": 40},
                         {"type": "text", "name": "text_Text", "text": "", "fontSize": 30}]}})");
        // The two buttons are 120 high and their positions 200 apart, so a tap on the middle of
        // one cannot hit the other.
        writeFile("images/ui/popup_pause.csb", R"({"version": 1, "root": {"name": "root",
            "children": [{"type": "text", "name": "textTitle", "text": "", "fontSize": 40},
                         {"type": "button", "name": "buttonContinue", "size": [300, 120],
                          "position": [0, 0]},
                         {"type": "button", "name": "buttonExit", "size": [300, 120],
                          "position": [0, -200]}]}})");
    }

    // The board-shape file numbered `number`, rows from the top, -1 for a hole.
    void writeShape(int number, const std::vector<std::vector<int>>& rows) const {
        // The width comes from the first row, so there must be at least one row and all rows must
        // be equally long. A board of 8 rows with 8 values gives 8 columns and 8 records.
        TableWriter table(std::vector<std::string>(rows.front().size(), "c"),
                          static_cast<int>(rows.size()));
        for (const auto& row : rows) {
            for (int value : row) {
                table.i32(value);
            }
        }
        table.save(assets() / ("data/array_data_" + std::to_string(number) + ".data"));
    }

    // Builds the stage (set-up runs) without running it yet.
    GameScene& build(const StageSetup& setup) {
        Globals::getInstance();
        GameData* data = GameData::getInstance();
        auto stage = kite::make<StageData>();
        stage->stageNo = 0;
        stage->missionType = setup.missionType;
        stage->moveLimit = setup.moveLimit;
        stage->timeLimit = setup.timeLimit;
        stage->comboGoal = setup.comboGoal;
        stage->skillGoal = setup.skillGoal;
        stage->pieceGoal = setup.pieceGoal;
        stage->pieceSchedule = setup.pieceSchedule;
        stage->goalBlockKinds = setup.kinds;
        stage->goalBlockCounts = setup.counts;
        stage->rainbowSchedule = setup.rainbowSchedule;
        stage->puzzleTypeNo = setup.shape;
        stage->skillGaugeGains = setup.gaugeGains;
        stage->starScores = setup.starScores;
        // The list is replaced, not added to, so index 0 in nowStage is this stage whatever an
        // earlier build() left there.
        data->stageList = {stage};
        data->nowStage = 0;
        data->nowLand = 0;
        scene_ = GameScene::createScene();
        // scene_ keeps the scene alive, and game_ is only a plain pointer to the stage within it.
        // A second build() therefore makes references returned by the first one stale.
        game_ = GameScene::fromScene(scene_.get());
        EXPECT_NE(game_, nullptr);
        return *game_;
    }

    // Builds the stage on `board`, runs it and steps until the first turn state hands over.
    GameScene& open(const StageSetup& setup, const std::vector<std::string>& board) {
        build(setup);
        // The board is drawn after the set-up has made its blocks and before the scene runs, so
        // the first turn state already sees the drawn cells. An empty board keeps the blocks the
        // set-up made.
        if (!board.empty()) {
            setBoard(board);
        }
        driver().runScene(scene_);
        settle();
        return *game_;
    }

    void setBoard(const std::vector<std::string>& board) {
        // Nine lines start at row 8, the hidden one, and eight at row 7. Either way the last line
        // lands on row 0: 8 - 8 or 7 - 7. With eight lines the hidden row keeps what it had.
        const int top = board.size() == 9 ? 8 : 7;
        for (std::size_t line = 0; line < board.size(); ++line) {
            const int row = top - static_cast<int>(line);
            for (int column = 0; column < kBoardColumns; ++column) {
                setCell(column, row, board[line][static_cast<std::size_t>(column)]);
            }
        }
    }

    // Changes the block record only; the sprite keeps its picture. The toggle mark is cleared as
    // well, so a test that wants a toggle block sets it after the board is drawn.
    void setCell(int column, int row, char c) {
        PuzzleBlock& block = *game_->blockAt(column, row);
        block.isToggle = false;
        switch (c) {
            case 'R':
                block.type = BLOCK_RAINBOW;
                break;
            case '#':
                block.type = BLOCK_HOLE;
                break;
            case '.':
                block.type = BLOCK_EMPTY;
                break;
            case 'G':
                block.type = BLOCK_GLUE;
                break;
            case 'L':
                block.type = BLOCK_LIGHTNING;
                break;
            case 'P':
                block.type = BLOCK_PIECE_0;
                break;
            case 'Q':
                block.type = BLOCK_PIECE_0 + 1;
                break;
            default:
                // A digit becomes its colour number: '3' - '0' is 3. The character is not checked,
                // so board texts must keep to the legend at the top.
                block.type = c - '0';
                break;
        }
        if (block.type == BLOCK_HOLE && block.sprite) {
            block.sprite->setVisible(false);
        }
    }

    // The board as text, the same way round as setBoard (visible rows only).
    std::vector<std::string> board() const {
        std::vector<std::string> lines;
        for (int row = kVisibleRows - 1; row >= 0; --row) {
            std::string line;
            for (int column = 0; column < kBoardColumns; ++column) {
                // The named types are tested before the number ranges. Types 10 to 19 turn into
                // letters from P on, so 11 reads as Q, and a type with no case here reads as '?',
                // which makes a comparison with a drawn board fail visibly.
                const int t = game_->typeAt(column, row);
                line += t == BLOCK_HOLE      ? '#'
                        : t == BLOCK_EMPTY   ? '.'
                        : t == BLOCK_RAINBOW ? 'R'
                        : t == BLOCK_GLUE    ? 'G'
                        : t >= 10 && t < 20  ? static_cast<char>('P' + (t - 10))
                        : t >= 0 && t < 5    ? static_cast<char>('0' + t)
                                             : '?';
            }
            lines.push_back(line);
        }
        return lines;
    }

    // Steps until the player may move again (or `seconds` pass).
    void settle(double seconds = 10.0) {
        // The state is looked at before each step, so a stage that is already idle is not moved on
        // at all. Ten seconds make at most 600 steps; running out of them is not reported, so a
        // test that depends on idle asserts it.
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0); ++frame) {
            if (game_->gameState == STATE_IDLE) {
                return;
            }
            driver().step();
        }
    }

    kite::Vec2 centre(int column, int row) const { return game_->cellCentre(column, row); }

    // Press a block and move the finger by `offset`, without stepping a frame.
    void dragBy(int column, int row, kite::Vec2 offset) {
        // All three touch events arrive between two frames. What a test reads right afterwards is
        // the work of the touch handlers alone, before the sequencer has had a frame.
        const kite::Vec2 from = centre(column, row);
        driver().press(from);
        driver().move(from + offset);
        driver().release(from + offset);
    }

    // Every state the sequencer enters, frame by frame, until it is idle again (unless
    // `throughIdle`), ends the stage (12) or waits for the end popup (18).
    std::vector<StateAt> trace(double seconds = 10.0, bool throughIdle = false) {
        // The first entry is the state at the call, at time 0, which is why a trace taken right
        // after a drag begins with the swap state.
        std::vector<StateAt> states{{game_->gameState, 0.0}};
        const float dt = 1.0F / 60.0F;
        double now = 0.0;
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0); ++frame) {
            driver().step(dt);
            now += dt;
            // States are sampled once after each frame. One that is entered and left within a
            // single frame, or entered again straight from itself, adds no entry.
            if (game_->gameState != states.back().state) {
                states.push_back({game_->gameState, now});
            }
            // The check comes after the step, so a trace begun in idle still runs one frame. The
            // state that ends the trace has already been recorded as its last entry.
            if ((game_->gameState == STATE_IDLE && !throughIdle) ||
                game_->gameState == STATE_LEAVE || game_->gameState == STATE_FEVER_CHECK) {
                break;
            }
        }
        return states;
    }
    static std::vector<int> statesOf(const std::vector<StateAt>& states) {
        std::vector<int> out;
        for (const auto& s : states) {
            out.push_back(s.state);
        }
        return out;
    }
    static double timeOf(const std::vector<StateAt>& states, int state, int occurrence = 0) {
        for (const auto& s : states) {
            // The count goes down only on a matching state, because && skips the right side
            // otherwise. In 3, 4, 6, 4 a call for state 4 finds the second entry with occurrence 0
            // and the fourth with occurrence 1. A state that is not found gives -1.
            if (s.state == state && occurrence-- == 0) {
                return s.time;
            }
        }
        return -1.0;
    }

    int callsOf(const std::string& op, const std::string& name) {
        int n = 0;
        // Counts over the whole recorded list, with operation and file name both matching exactly,
        // so calls made while the stage opened count too if they are in it.
        for (const auto& call : audio().calls()) {
            if (call.op == op && call.key == name) {
                ++n;
            }
        }
        return n;
    }

    kite::Ptr<kite::Scene> scene_;
    GameScene* game_ = nullptr;
};

// A board without a line and with two moves: the vertical swap of (2,0) with (2,1) makes
// the bottom line 0 0 0, and (7,1) with (7,0) waits at the right for the next turn. With the
// hidden row below the refills continue the pattern, so no second match follows.
inline const std::vector<std::string> kOneMoveBoard = {
    "12340123",  // hidden
    "40123401", "23401234", "01234012", "34012340", "12340123", "40123401", "23001230", "00234002"};

}  // namespace quibo::testing
