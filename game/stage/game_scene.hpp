#pragma once
// The scene in which one stage is played: the board, the mission panel, the limits, and the
// numbered turn sequencer that carries every move from the swap to the next idle moment.
//
// The work is split by job over several files (set-up, input, sequencer, matching, falling,
// missions); they all share the fields below, which stay public so that tests can set a board
// up and read the outcome directly.

#include <array>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data/stage_data.hpp"
#include "kite/base/math.hpp"
#include "kite/base/ref.hpp"
#include "kite/core/event.hpp"
#include "kite/core/scene.hpp"
#include "kite/fx/particle_config.hpp"
#include "kite/fx/particle_system.hpp"
#include "kite/gfx/label_atlas.hpp"
#include "kite/gfx/progress_timer.hpp"
#include "kite/gfx/sprite.hpp"
#include "kite/ui/button.hpp"
#include "stage/puzzle_block.hpp"

namespace quibo {

class Globals;
class GameData;

inline constexpr int kBoardColumns = 8;
inline constexpr int kBoardRows = 9;  // the top row is the hidden spawn row
inline constexpr int kVisibleRows = 8;
inline constexpr int kHiddenRow = 8;
inline constexpr float kCellSize = 120.0F;
inline constexpr int kFallTag = 999;
inline constexpr int kLightningTag = 888;
inline constexpr int kTutorialLayerTag = 1234;
// The end-of-stage popup holds its waiting state this long until its own closing resets it.
inline constexpr float kHoldDelay = 10000000000.0F;

// Turn states of the sequencer.
enum GAME_STATE {
    STATE_IDLE = 0,
    STATE_CHECK_MOVES = 1,
    STATE_RESHUFFLE = 2,
    STATE_SWAP = 3,
    STATE_FIND_MATCHES = 4,
    STATE_SWAP_BACK = 5,
    STATE_REMOVE = 6,
    STATE_FALL = 7,
    STATE_SLIDE = 8,
    STATE_COLLECT_PIECES = 9,
    STATE_CASCADE = 10,
    STATE_CHECK_END = 11,
    STATE_LEAVE = 12,
    STATE_GLUE_POP = 13,
    STATE_FIND_GROWTH = 14,
    STATE_GROW = 15,
    STATE_LIGHTNING = 16,
    STATE_LIGHTNING_FLYING = 17,
    STATE_FEVER_CHECK = 18,
    STATE_FEVER_STEP = 19,
    STATE_FEVER_FIRE = 20,
    STATE_RAINBOW = 21,
    STATE_TOGGLE = 22,
    STATE_SKILL_LIGHTNING_FIND = 23,
    STATE_SKILL_LIGHTNING_SHOW = 24,
    STATE_SKILL_RECYCLE_FIND = 25,
    STATE_SKILL_RECYCLE_SHOW = 26,
    STATE_REMOVE_COLOR = 27,
};

using BlockGrid = std::array<std::array<kite::Ptr<PuzzleBlock>, kBoardRows>, kBoardColumns>;
using ShapeGrid = std::array<std::array<int, kBoardRows>, kBoardColumns>;

class GameScene : public kite::Layer {
  public:
    GameScene();
    ~GameScene() override;

    static kite::Ptr<kite::Scene> createScene();
    // The GameScene inside a scene made by createScene (or a fade into one).
    static GameScene* fromScene(kite::Scene* scene);

    // --- set-up (game_scene.cpp, board_setup.cpp, mission_panel.cpp) ----------------------
    bool init();
    void initGame();
    void loadPuzzleType();
    void makeFirstBlocks();
    void checkFirstBlock();
    void checkTutorial();
    void setItemCount(int item, int delta);
    void onEnterTransitionDidFinish() override;
    void drawBlockNormalAniamation(float dt);

    // --- input (input.cpp) ---------------------------------------------------------------
    bool onTouchBegan(kite::Touch& touch);
    void onTouchMoved(kite::Touch& touch);
    void onTouchEnded(kite::Touch& touch);
    void swapBlock(bool counted);
    bool isNear(kite::Vec2 a, kite::Vec2 b) const;
    int checkValidMove(kite::Vec2 cell) const;
    bool checkTypeCombination(kite::Vec2 a, kite::Vec2 b, kite::Vec2 c) const;
    void setEnableButtons(bool on);
    void setInputEnabled(bool on);
    // A skill's colour pick: every block of the colour is removed.
    void pickColor(int colour);

    // --- sequencer (sequencer.cpp) ---------------------------------------------------------
    void update(float dt) override;
    void setNeedDelayTime(float d);
    bool checkBlockIsMoving() const;
    bool checkLightningIsMoving() const;

    // --- matching and score (matching.cpp, score.cpp) --------------------------------------
    void findConnectedBlocks();
    // The same scan over only the rows and columns through two cells: after a swap on a
    // board without lines, any new line runs through one of them.
    void findConnectedBlocksThrough(int column1, int row1, int column2, int row2);
    bool isAlreadyAdded(int index) const;
    void drawBlockScore();
    void removeAddedBlocks();
    void countScore();
    void scoreRollSchedule(float dt);
    void drawBigCombo();

    // --- falling (falling.cpp, pieces.cpp, reshuffle.cpp) ---------------------------------
    void makeBlock(int column, int row, bool counting);
    void fallBlock(bool straightOnly);
    bool shiftBlock(int dx, int dy, int& column, int& row, bool straight);
    void setBlockFallingAnimation(PuzzleBlock& block);
    void removePiece();
    void countNeedPiece(kite::Node* node, int slot, int type);
    bool findNoneConnectedBlocks();
    void resetBlock();

    // --- missions and the end (missions.cpp, game_end.cpp, pause.cpp) ---------------------
    void countNeedBlock(kite::Node* node, int index);
    void countNeedCombo(int n);
    void countNeedSkill();
    void checkGameClear();
    void drawGameEnd(bool success);
    void setTimeOver();
    void checkTimeWarning(float dt);
    void playWarningSound(float dt);
    void startTimeLimit(float seconds);
    void selectPause(kite::Widget* sender, kite::TouchEventType type);
    void drawPause();
    void selectContinue(kite::Widget* sender, kite::TouchEventType type);
    void selectExit(kite::Widget* sender, kite::TouchEventType type);
    void removePause();
    void leaveToWorldMap();

    // --- steps that the special blocks, skills, items and fever fill (later_steps.cpp) ----
    void checkGrowCount();
    void checkSKillPercent();
    void removeLightning();
    void removePantryol();
    void findNearLightning(int column, int row);
    void findNearPantryol(int column, int row);
    void drawSpecial(int kind, const std::string& animation, int column, int row);
    void makeSpecialBlock(PuzzleBlock& block, int column, int row, int kind);
    void findGrow();
    void runGrow();
    void makeMovingLightning();
    // A bolt reaching a cell of its row clears what a bolt clears there.
    void lightningMovingPosition(kite::Node* bolt, kite::Vec2 cell);
    // The colour neighbours a glue block may spread into, in the order of the lightning search.
    std::vector<kite::Vec2> findNearGrow(int column, int row) const;
    void checkGlueCount();
    // A tap on a glue block, timed by the system clock against the last one.
    void tapGlue(int column, int row);
    // The block's special picture is replaced by the named animation of its kind.
    kite::Ptr<kite::Node> showSpecialAnimation(PuzzleBlock& block, int kind,
                                               const std::string& animation, float& seconds);
    void drawSpecialScore(const PuzzleBlock& block, int column, int row);
    void checkFever();
    void drawFever();
    void drawFeverRemoveLightning();
    void changeRainbow();
    void changeSwitch();
    void findSkillLightning();
    void drawSkillLightning();
    void findSkillRecycle();
    void drawSkillRecycle();
    void drawSkillGauge();
    void glowSKillButton();
    void useItem(int index);
    // False when the request could not go out (no player logged in).
    bool doUseItem(const std::string& name);
    void enableItemButton(float dt);
    void drawDoubleScore();
    void blinkDoubleScore();
    void drawMoveTimePlus();
    void endOfTimePlus();
    void drawBomb();
    void drawFeverStart();
    // The stage's stars from the final score, raised in the game data and never lowered.
    void setStageStars();
    void selectItem(kite::Widget* sender, kite::TouchEventType type);

    // --- land skills (skill_*.cpp) ------------------------------------------------------------
    void selectSkill(kite::Widget* sender, kite::TouchEventType type);
    void useSkill();
    void skillSpecial(float dt);
    void endOfStop();
    void drawMinusSelect(float dt);
    void drawChangeBox(int index);
    void drawSkillChangeCount();
    // A tap on the board while the change skill lasts marks or unmarks a block.
    void touchChangeMode(int column, int row);
    kite::Button* getSkillButton() const { return skillButton; }

    // --- tutorial (tutorial*.cpp) -------------------------------------------------------------
    struct TutorialMove {
        PuzzleBlock* from = nullptr;
        PuzzleBlock* to = nullptr;
        float topY = -1.0F;
    };
    void drawTutorial();
    void endOfTutorial();
    // A move to show, with its line lit above the shade; none on a board without a move.
    std::optional<TutorialMove> findTutorialMove();
    // The shown move after a trial exchange of (column, row) with its neighbour in the
    // direction (0 above, 1 below, 2 left, 3 right); none when the exchange makes no line.
    std::optional<TutorialMove> makeTutorialMoveArray(int type, int column, int row, int direction);
    bool isTouchedTutorialBlock(kite::Vec2 point, const PuzzleBlock* block) const;
    // The page shown now (a child of the stage's scene with kTutorialLayerTag), or null.
    class TutorialLayer* tutorialLayer() const;
    void drawTutorialShade();
    // A move or skill page whose move or skill has been made: its turn ends the page. (A turn
    // that passes before, like the first check of the board, leaves the page alone.)
    bool tutorialPageDone() const;
    // The end of a done page: the next page, or the end of the tutorial time.
    void endTutorialPage();
    // The first tap while a move or skill page waits for one.
    void closeTutorialBalloon();
    // A used skill that acts on the block the player taps next.
    bool skillWaitsForBoard() const;
    // The point lies on the block a move page shows.
    bool pressesShownBlock(kite::Vec2 point) const;
    // Whether exchanging (column, row) with its neighbour in the direction makes a line; the
    // board and the match lists are left as they were.
    bool tutorialLineAfter(int column, int row, int direction);
    std::optional<TutorialMove> tryTutorialMove(int column, int row, int direction);
    // From the first page until the tutorial time has ended.
    bool tutorialRunning = false;

    // A particle effect from its file, read once per stage (null when the file is unusable).
    kite::Ptr<kite::ParticleSystem> makeEffect(const std::string& plistName);

    // --- geometry ----------------------------------------------------------------------------
    kite::Vec2 cellPosition(int column, int row) const;
    kite::Vec2 cellCentre(int column, int row) const;
    // The cell under a scene point (may lie outside the board).
    void cellAt(kite::Vec2 point, int& column, int& row) const;
    static bool onVisibleBoard(int column, int row);
    PuzzleBlock* blockAt(int column, int row) const;
    int typeAt(int column, int row) const;

    // --- the board ---------------------------------------------------------------------------
    Globals* globals = nullptr;
    GameData* gameData = nullptr;
    // The stage record played (the game data's current one, or a free board without one).
    kite::Ptr<StageData> stage;
    int land = 0;

    BlockGrid blocks{};
    ShapeGrid puzzleType{};
    int boardOriginX = 0;
    int boardOriginY = 0;

    // --- constants set by construction -------------------------------------------------------
    std::array<int, 5> blockScores{10, 50, 70, 100, 200};
    int specialBlockScore = 100;
    int glueLimit = 50;
    float glueTapWindow = 0.5F;
    int glueTapsNeeded = 3;
    std::array<std::string, 5> specialKindNames{"toggle", "glue", "rainbow", "pantryol",
                                                "lightning"};
    std::chrono::steady_clock::time_point lastGlueTap;
    int glueTapsLeft = 0;
    int scoreMultiplier = 1;
    int doubleScoreMoves = -1;

    // --- turn sequencer ----------------------------------------------------------------------
    int gameState = STATE_IDLE;
    float stateElapsed = 0.0F;
    float stateDelay = 0.0F;
    bool gluePopping = false;
    bool cascading = false;
    bool needRefall = false;
    bool skipGrow = false;
    bool toggleTurn = false;
    bool recycleTurn = false;
    bool noMoveReset = false;
    bool changeMode = false;
    int changeTurns = 0;
    int changeCount = 0;
    // Cell indices (column + 8 x row) of the two blocks marked for an exchange, -1 when none.
    int changeFirst = -1;
    int changeSecond = -1;
    bool feverOn = false;
    int feverCount = 0;
    kite::Ptr<kite::Sprite> feverFrame;
    bool bombing = false;
    int comboLevel = 0;
    int chainCount = 0;

    // --- input -------------------------------------------------------------------------------
    kite::Vec2 touchStart;
    kite::Vec2 touchEnd;
    bool selecting = false;
    bool paused = false;
    bool minusSelect = false;
    // The colour-pick shimmer's step while it runs, then the colour picked.
    int pickedColour = -1;
    // The glue block last tapped, as (column, row): state 13 pops it.
    kite::Vec2 glueCell{-1.0F, -1.0F};
    bool movesFrozen = false;
    PuzzleBlock* toggleBlock = nullptr;
    bool tutorialWaitTap = false;

    // --- matching and score -----------------------------------------------------------------
    std::vector<int> matchList;
    std::vector<kite::Vec2> rainbowList;
    std::vector<kite::Vec2> lightningList;
    std::vector<kite::Vec2> pantryolList;
    std::vector<kite::Vec2> growList;
    int turnScore = 0;
    int pendingScore = 0;
    int shownScore = 0;

    // --- falling ------------------------------------------------------------------------------
    int blockSerial = 0;
    int piecesMade = 0;
    int pieceSlot = -1;
    int lightningChance = 0;
    std::vector<std::vector<int>> specialSchedule;
    bool slid = false;
    // Colours for the next new blocks, taken before the random source is asked: a board
    // set up by hand (a test, a tool) decides what falls in.
    std::deque<int> queuedColors;

    // --- missions and limits ------------------------------------------------------------------
    int missionType = -1;
    int movesLeft = -1;
    int timeLimit = -1;
    int skillLeft = 0;
    int comboLeft = 0;
    int comboGoal = 0;
    int pieceGoal = 0;
    std::vector<int> goalBlockKinds;
    bool timeOver = false;
    bool warningOn = false;
    int skillGauge = 0;
    std::vector<int> tutorialIndices;

    // --- nodes --------------------------------------------------------------------------------
    kite::Ptr<kite::Node> rootNode;
    kite::Node* spriteTop = nullptr;
    kite::Node* spriteDouble = nullptr;
    kite::Node* missionPanel = nullptr;
    kite::Button* pauseButton = nullptr;
    kite::Button* skillButton = nullptr;
    std::vector<kite::Ptr<kite::Button>> itemButtons;
    kite::Ptr<kite::ProgressTimer> skillBar;
    kite::Ptr<kite::Sprite> skillGlow;
    // The glow on the skill button while the gauge is full; the skill is usable only with it.
    kite::Ptr<kite::ParticleSystem> skillReady;
    kite::Ptr<kite::LabelAtlas> scoreLabel;
    kite::Ptr<kite::LabelAtlas> movesLabel;
    kite::Ptr<kite::LabelAtlas> stageLabel;
    kite::Ptr<kite::ProgressTimer> timeGauge;
    std::vector<kite::Ptr<kite::Sprite>> missionIcons;
    std::vector<kite::Ptr<kite::LabelAtlas>> missionLabels;
    std::vector<kite::Ptr<kite::Sprite>> missionSigns;
    std::vector<kite::Ptr<kite::Sprite>> pieceSlots;
    kite::Ptr<kite::Sprite> missionCaptionOn;
    kite::Ptr<kite::Sprite> missionSign;
    kite::Ptr<kite::LabelAtlas> missionLabel;
    std::vector<kite::Ptr<kite::Node>> movePlusSprites;
    std::vector<kite::Ptr<kite::Node>> changeSprites;
    std::vector<kite::Ptr<kite::Node>> tutorialHints;
    kite::Ptr<kite::Node> tutorialShade;
    kite::Ptr<kite::Node> endPopup;
    std::map<std::string, std::optional<kite::ParticleConfig>> effectConfigs;

  private:
    void drawBackground();
    bool drawGameLayer();
    void attachButtons();
    void drawSkillButton();
    void drawItemLabels();
    void registerTouches();
    void drawMissionPanel();
    void drawPieceMission();
    void drawBlockMission();
    void drawCounterMission(const std::string& caption, const std::string& captionOn, int goal);
    // The goal in words above the mission bar.
    void drawMissionGoal();
    void drawTimeGauge();
    void runState();
    void runFindMatches();
    void runRemove();
    void fallColumn(int column, bool straightOnly);
    void moveFallingBlock(int column, int row, bool straightOnly, int& started);
    void startFall(PuzzleBlock& block, int& started);
    void collectPiece(int column, int row);
    kite::Ptr<kite::Sprite> flyCopy(const PuzzleBlock& block, kite::Node& target,
                                    std::function<void(kite::Node*)> arrived);
    void drawCheckMark(kite::Vec2 at);
    void completeCounterMission();
    void startWarning();
    void replaceFirstBlock(int column, int row, int pattern);
    bool tryMoveAt(int column, int row);
    int swapBlockAt(int column, int row);
    bool tutorialAllows(const PuzzleBlock* from, const PuzzleBlock* to) const;
    void touchBoard(int column, int row, kite::Vec2 point, bool& claimed);
};

// Sprite from a frame of a loaded sheet; the engine's placeholder picture (logged) when the
// frame is missing, so a stage with unbaked pictures still plays.
kite::Ptr<kite::Sprite> frameSprite(const std::string& frameName);
std::string formatText(const char* format, int value);
std::string formatText(const char* format, int a, int b);

}  // namespace quibo
