// The fever after a won stage: every five moves (or seconds) left become a lightning block
// that clears its row for extra score; then the stage's stars are set from the final score.

#include <algorithm>

#include "app/globals.hpp"
#include "data/game_data.hpp"
#include "kite/base/random.hpp"
#include "kite/core/actions_compound.hpp"
#include "kite/core/actions_instant.hpp"
#include "kite/core/actions_interval.hpp"
#include "stage/game_scene.hpp"
#include "stage/resting_lightning.hpp"

namespace quibo {

namespace {

constexpr int kFeverStep = 5;  // moves or seconds per fever lightning
// A wait meant to outlast the banner, whose callback in drawFeverStart sets the delay back to 0.
constexpr float kFeverHold = 10000000000.0F;

// Looks at the visible rows only. drawFever needs a true answer before its random search, which
// would otherwise never end.
bool boardHasColor(const GameScene& scene) {
    for (int column = 0; column < kBoardColumns; ++column) {
        for (int row = 0; row < kVisibleRows; ++row) {
            if (scene.blockAt(column, row)->isColor()) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

// Counts the lightnings the player has earned, rounding down. With none to give, the stars are set
// at once and the stage goes straight to leaving.
void GameScene::checkFever() {
    feverCount = 0;
    if (movesLeft != -1) {
        // 13 moves left give 2 lightnings; 4 give none.
        feverCount = movesLeft / kFeverStep;
    } else if (timeLimit != -1 && timeGauge) {
        // The time left is read back from the gauge: 40 percent of 60 seconds is 24, which gives 4
        // lightnings.
        feverCount = static_cast<int>(timeGauge->getPercentage() / 100.0F *
                                      static_cast<float>(timeLimit) / kFeverStep);
    }
    if (feverCount > 0) {
        feverOn = true;
        drawFeverStart();
        setNeedDelayTime(kFeverHold);
        return;
    }
    setStageStars();
    setNeedDelayTime(0.0F);
    gameState = STATE_LEAVE;
}

void GameScene::drawFeverStart() {
    globals->playEffect("sound/fx_fever.mp3");
    const kite::Size win = globals->winSize;
    const kite::Vec2 origin = globals->originSize;
    const kite::Vec2 centre{win.width * 0.5F, win.height * 0.5F};
    feverFrame = frameSprite("fever_frame.png");
    const kite::Size frame = feverFrame->getContentSize();
    if (frame.width > 0.0F && frame.height > 0.0F) {
        // Width and height are scaled separately to fill the window less the origin margin on both
        // sides: a window 1080 wide with a margin of 40 leaves 1000, so a frame 500 wide is scaled
        // by 2.
        feverFrame->setScale((win.width - 2.0F * origin.x) / frame.width,
                             (win.height - 2.0F * origin.y) / frame.height);
    }
    feverFrame->setPosition(centre);
    addChild(feverFrame, 19);
    feverFrame->runAction(kite::RepeatForever::create(
        kite::Sequence::create(kite::FadeIn::create(0.5), kite::FadeOut::create(0.5))));
    auto banner = frameSprite("fever.png");
    banner->setPosition(centre);
    banner->setScale(1.5F);
    addChild(banner, 20);
    banner->runAction(kite::Sequence::create(
        kite::ScaleTo::create(0.3, 1.0F), kite::DelayTime::create(0.3),
        kite::Spawn::create(kite::ScaleTo::create(0.3, 1.5F), kite::FadeOut::create(0.3)),
        kite::DelayTime::create(0.5), kite::CallFunc::create([this]() {
            // Runs only when the banner has faded, so the firing starts after the show and the
            // long hold ends here.
            gameState = STATE_FEVER_FIRE;
            setNeedDelayTime(0.0F);
        }),
        kite::RemoveSelf::create()));
}

// Lightning on the board goes first, including any that stood there before the fever. Once none is
// left, a remaining feverCount leads to the making of new ones, and a count of zero ends the stage
// with its stars.
void GameScene::drawFeverRemoveLightning() {
    for (int column = 0; column < kBoardColumns; ++column) {
        for (int row = 0; row < kVisibleRows; ++row) {
            if (typeAt(column, row) == BLOCK_LIGHTNING) {
                lightningList.emplace_back(static_cast<float>(column), static_cast<float>(row));
            }
        }
    }
    if (!lightningList.empty()) {
        gameState = STATE_REMOVE;
    } else if (feverCount > 0) {
        gameState = STATE_FEVER_STEP;
        setNeedDelayTime(1.0F);
    } else {
        setStageStars();
        gameState = STATE_LEAVE;
    }
}

// Turns one random colour block into lightning per call and takes its price off the moves or the
// time. The state is left alone until the last one, so further calls make the rest.
void GameScene::drawFever() {
    if (!boardHasColor(*this)) {
        // Nothing left to turn into lightning: the fever ends with what it has made.
        feverCount = 0;
        gameState = STATE_FEVER_FIRE;
        return;
    }
    int column = 0;
    int row = 0;
    // Draws cells until one holds a colour, which the check at the top has shown to exist.
    do {
        column = static_cast<int>(kite::randomU32() % 8);
        row = static_cast<int>(kite::randomU32() % 8);
    } while (!blockAt(column, row)->isColor());
    PuzzleBlock& block = *blockAt(column, row);
    block.type = BLOCK_LIGHTNING;
    showRestingLightning(block);
    globals->playEffect("sound/fx_result_star.mp3");
    if (movesLeft != -1) {
        movesLeft -= kFeverStep;
        // A rest too small for another lightning is dropped: 13 moves go to 8, and then to 0
        // instead of 3.
        if (movesLeft <= 4) {
            movesLeft = 0;
        }
        if (movesLabel) {
            movesLabel->setString(formatText("%d", movesLeft));
        }
    } else if (timeGauge && timeLimit > 0) {
        // The price in gauge percent: 5 of 60 seconds is about 8.3. A rest smaller than one step
        // runs down to zero.
        const float step = static_cast<float>(kFeverStep) / static_cast<float>(timeLimit) * 100.0F;
        const float left = timeGauge->getPercentage() - step;
        timeGauge->runAction(kite::ProgressTo::create(0.3, left < step ? 0.0F : left));
    }
    const int before = feverCount;
    feverCount -= 1;
    if (before == 1) {
        gameState = STATE_FEVER_FIRE;
    }
}

void GameScene::setStageStars() {
    if (!stage || stage->starScores.size() < 3) {
        return;
    }
    const int score = gameData->stageScore;
    const std::vector<int>& s = stage->starScores;
    // Tested from the highest limit down, so the limits must rise: with 1000, 2000 and 3000 a
    // score of 2500 gives 2 stars.
    const int stars = score >= s[2] ? 3 : score >= s[1] ? 2 : score >= s[0] ? 1 : 0;
    const int now = gameData->nowStage;
    if (now < 0 || now >= kStageCount) {
        return;
    }
    int& kept = gameData->stageStars[static_cast<std::size_t>(now)];
    // A worse replay never lowers the stars already kept.
    kept = std::max(kept, stars);
}

}  // namespace quibo
