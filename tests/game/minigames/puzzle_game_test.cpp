// The invention jigsaw over the map: where its pieces start and belong, the snap within 40
// units checked while a piece moves, the slide back, the frame's edge, fixed pieces, and the
// button that reveals the invention and then opens the next land once.

#include <cmath>
#include <string>

#include "minigames/minigame_fixture.hpp"

#ifdef QUIBO_RESOURCES_DIR

namespace quibo::testing {
namespace {

class PuzzleGameTest : public MiniGameTest {};

TEST_F(PuzzleGameTest, PiecesOfTheLandStartOnTheSlotsAndTheInventionWaitsHidden) {
    PuzzleGameScene& game = openPuzzle(2);
    ASSERT_EQ(game.getPieces().size(), 4U);
    for (int t = 0; t < kPuzzlePieces; ++t) {
        EXPECT_EQ(pictureOf(piece(t)),
                  "images/puzzlegame/piece/p_land2_" + std::to_string(t) + ".png");
        // Homes are indexed by piece number, which is the tag, while the start slots below are
        // indexed by position in the list. The two orders need not agree, so an index of one must
        // not be used for the other.
        const kite::Vec2 home = game.getPieceHomes()[static_cast<std::size_t>(t)];
        EXPECT_EQ(piece(t).getPosition().x, home.x);
        EXPECT_EQ(piece(t).getPosition().y, home.y);
    }
    for (std::size_t i = 0; i < game.getPieces().size(); ++i) {
        EXPECT_EQ(game.getPieces()[i]->getPosition().x, game.getStartSlots()[i].x) << i;
    }
    ASSERT_NE(game.getInventionFrame(), nullptr);
    EXPECT_FALSE(game.getInventionFrame()->isVisible());
    EXPECT_FALSE(game.getButton()->isVisible());
    // The frame's first child is the picture of the invention. The cast to a reference throws if
    // that child is not a sprite, which fails the test.
    const kite::Node& invention = *game.getInventionFrame()->getChildren().front();
    EXPECT_EQ(pictureOf(dynamic_cast<const kite::Sprite&>(invention)),
              "images/resource/" + data().puzzleInventionNames.at(2));
    EXPECT_TRUE(kite::missing_assets::names().empty());
}

TEST_F(PuzzleGameTest, APieceSnapsWithinFortyUnitsAndSlidesBackOtherwise) {
    struct Case {
        kite::Vec2 offset;
        bool snaps;
    };
    // The limit applies to each axis separately and is strict. (39, 39) snaps although it is about
    // 55 units away in a straight line, (40, 0) does not, and (-41, 10) shows that one axis out of
    // range is enough to refuse.
    const Case cases[] = {
        {{39.0F, 39.0F}, true},   {{-39.0F, -39.0F}, true}, {{0.0F, 0.0F}, true},
        {{40.0F, 0.0F}, false},   {{41.0F, 41.0F}, false},  {{0.0F, -41.0F}, false},
        {{-41.0F, 10.0F}, false},
    };
    for (const Case& c : cases) {
        PuzzleGameScene& game = openPuzzle();
        for (int t = 0; t < kPuzzlePieces; ++t) {
            const kite::Vec2 home = game.getPieceHomes()[static_cast<std::size_t>(t)];
            const kite::Vec2 target = game.getPieceTargets()[static_cast<std::size_t>(t)];
            holdAt(t, target + c.offset);
            // The check runs while the piece moves: a near piece is in before it is let go.
            EXPECT_EQ(game.getPlacedCount(), c.snaps ? t + 1 : 0) << c.offset.x << "," << t;
            release();
            // Gives a refused piece the time to slide back to its home before its position is
            // read.
            stepSeconds(0.35F);
            const kite::Vec2 now = piece(t).getPosition();
            const kite::Vec2 expected = c.snaps ? target : home;
            EXPECT_NEAR(now.x, expected.x, 0.01)
                << c.offset.x << "," << c.offset.y << " piece " << t;
            EXPECT_NEAR(now.y, expected.y, 0.01)
                << c.offset.x << "," << c.offset.y << " piece " << t;
            // A placed piece drops to order 0, below the loose ones at 1, so it cannot cover a
            // piece still to be moved.
            EXPECT_EQ(piece(t).getLocalZOrder(), c.snaps ? 0 : 1);
        }
        // The invention and the button appear once the fourth piece is in, so they stay hidden in
        // the cases where nothing snaps.
        EXPECT_EQ(game.getInventionFrame()->isVisible(), c.snaps);
        EXPECT_EQ(game.getButton()->isVisible(), c.snaps);
        EXPECT_EQ(soundsPlayed("fx_puzzle_matching.mp3"), c.snaps ? 4U : 0U);
        // Every offset gets a new map and jigsaw, since placed pieces and counted sounds would
        // spoil the next case.
        TearDown();
        SetUp();
    }
}

TEST_F(PuzzleGameTest, AFixedPieceNoLongerMovesAndTheFrameHoldsADraggedOne) {
    PuzzleGameScene& game = openPuzzle();
    dropNear(0, {});
    stepSeconds(0.2F);
    const kite::Vec2 target = game.getPieceTargets()[0];
    driver().drag(worldOf(target), worldOf(target + kite::Vec2{300.0F, 0.0F}));
    // Leaves time for a piece that had wrongly been picked up to move or slide, so an unchanged
    // position means something.
    stepSeconds(0.4F);
    EXPECT_NEAR(piece(0).getPosition().x, target.x, 0.01);
    EXPECT_EQ(game.getPlacedCount(), 1);

    // Past the right edge and the top: the piece stops with its edges on the frame's.
    kite::Sprite& free = piece(1);
    holdAt(1, {5000.0F, 5000.0F});
    const kite::Size frame = game.getRoot()->getContentSize();
    // A position is the piece's centre, so half its size is added or taken away to reach the edge
    // that touches the frame.
    EXPECT_FLOAT_EQ(free.getPositionX() + free.getContentSize().width / 2.0F, frame.width);
    EXPECT_FLOAT_EQ(free.getPositionY() + free.getContentSize().height / 2.0F, frame.height);
    holdAt(1, {-5000.0F, -5000.0F});
    EXPECT_FLOAT_EQ(free.getPositionX() - free.getContentSize().width / 2.0F, 0.0F);
    EXPECT_FLOAT_EQ(free.getPositionY() - free.getContentSize().height / 2.0F, 0.0F);
    release();
}

TEST_F(PuzzleGameTest, APieceTheFrameHeldBackWaitsForTheFingerInsteadOfRunningAhead) {
    PuzzleGameScene& game = openPuzzle();
    kite::Sprite& held = piece(0);
    const kite::Vec2 home = game.getPieceHomes()[0];
    const float halfHeight = held.getContentSize().height / 2.0F;
    // The whole test depends on the frame lifting the piece at the first move, which needs a home
    // less than half a piece above the bottom.
    ASSERT_LT(home.y, halfHeight) << "the test needs a home below the frame's edge";
    const kite::Vec2 finger = worldOf(home);
    driver().press(finger);
    driver().step();
    // A short move: the frame lifts the piece onto its edge, ahead of the finger.
    driver().move(worldOf(home + kite::Vec2{0.0F, 10.0F}));
    driver().step();
    EXPECT_FLOAT_EQ(held.getPositionY(), halfHeight);
    // The finger catches up and goes on: the piece is where the finger's whole movement puts
    // it, not that movement on top of the lift.
    const float lift = halfHeight - home.y;
    driver().move(worldOf(home + kite::Vec2{20.0F, lift + 50.0F}));
    driver().step();
    EXPECT_NEAR(held.getPositionY(), home.y + lift + 50.0F, 0.01);
    EXPECT_NEAR(held.getPositionX(), home.x + 20.0F, 0.01);
    driver().release(worldOf(home + kite::Vec2{20.0F, lift + 50.0F}));
    driver().step();
}

TEST_F(PuzzleGameTest, TheButtonRevealsTheInventionThenOpensTheNextLandOnce) {
    PuzzleGameScene& game = openPuzzle();
    WorldMapScene& shown = *map();
    // Taken before the button is used, because opening the next land removes a lock from the map.
    const std::size_t locks = shown.lockNodes().size();
    for (int t = 0; t < kPuzzlePieces; ++t) {
        // Ten units off on both axes is within the snap, so each piece ends exactly on its target
        // and the distances below start from there.
        dropNear(t, {10.0F, -10.0F});
    }
    stepSeconds(0.2F);
    ASSERT_TRUE(game.getButton()->isVisible());
    EXPECT_EQ(game.getButton()->getTitleText(), data().text("CLEAR"));

    tap(game.getButton());
    EXPECT_EQ(game.getButton()->getTitleText(), data().text("OK"));
    stepSeconds(0.6F);
    // Left, up, right, down, by position in the list and not by piece number, while the target
    // each distance starts from is looked up by the tag.
    const kite::Vec2 away[] = {{-100.0F, 0.0F}, {0.0F, 100.0F}, {100.0F, 0.0F}, {0.0F, -100.0F}};
    for (std::size_t i = 0; i < game.getPieces().size(); ++i) {
        const kite::Sprite& p = *game.getPieces()[i];
        const kite::Vec2 target = game.getPieceTargets()[static_cast<std::size_t>(p.getTag())];
        EXPECT_NEAR(p.getPositionX(), target.x + away[i].x, 0.01) << i;
        EXPECT_NEAR(p.getPositionY(), target.y + away[i].y, 0.01) << i;
        EXPECT_EQ(p.getOpacity(), 0);
    }
    // The first tap just reveals: the next land stays locked and the game stays on the map until
    // the second tap.
    EXPECT_FALSE(data().landFlags[1]);
    EXPECT_NE(game.getParent(), nullptr);

    tap(game.getButton());
    EXPECT_EQ(game.getParent(), nullptr);
    EXPECT_TRUE(data().landFlags[1]);
    EXPECT_EQ(shown.lockNodes().size(), locks - 1);
    // One sound for each of the two taps.
    EXPECT_EQ(soundsPlayed("fx_select.mp3"), 2U);
    EXPECT_TRUE(kite::missing_assets::names().empty());
}

}  // namespace
}  // namespace quibo::testing

#endif
