// The map moving on after a result: the land lock's jigsaw played by its own touches, the lock
// breaking and only the next land's clouds lifting, a lock touched from another land, the
// bonus roll and offer with the card game, and the gifts a story line hands over.

#include <gtest/gtest.h>

#include <string>

#include "kite/base/random.hpp"
#include "kite/scenes/scene_reader.hpp"
#include "kite/ui/label.hpp"
#include "kite/ui/text.hpp"
#include "minigames/pairing_game_scene.hpp"
#include "minigames/puzzle_game_scene.hpp"
#include "story/dialog_data.hpp"
#include "story/dialog_layer.hpp"
#include "worldmap/result_fixture.hpp"

#ifdef QUIBO_RESOURCES_DIR

namespace quibo::testing {
namespace {

// Moves the map on from a finished stage and checks what each step leaves in the scene and in
// GameData. The map tests start with returnFromStage(), which brings up the map with its result
// popup open, and then close the popup or press on to the next stage. The jigsaw and the card game
// run as children of the map, so childOf(), which gives the first direct child of a type or null,
// tells both that one has opened and that it has gone. Animations move only as the tests step
// time, so the waits and the checks depend on their order. The bonus roll tests call a static
// function and need no map.
template <class Child>
Child* childOf(kite::Node& parent) {
    for (const auto& child : parent.getChildren()) {
        if (auto* found = dynamic_cast<Child*>(child.get())) {
            return found;
        }
    }
    return nullptr;
}

// Counts only direct children of the cloud node with exactly this name. Tests take the count
// before and after a land opens, to see that one land's clouds go and the following land's stay.
std::size_t cloudsNamed(const WorldMapScene& screen, const std::string& name) {
    std::size_t count = 0;
    for (const auto& cloud :
         screen.scrollView()->findDescendantByName("node_Hidden_Cloud")->getChildren()) {
        count += cloud->getName() == name ? 1U : 0U;
    }
    return count;
}

class ProgressionTest : public ResultTest {
  protected:
    // Plays the jigsaw over the map with the finger: each piece dragged onto its place, then
    // the button pressed to reveal the invention and once more to leave.
    void playJigsaw(WorldMapScene& screen) {
        PuzzleGameScene* puzzle = childOf<PuzzleGameScene>(screen);
        ASSERT_NE(puzzle, nullptr);
        EXPECT_EQ(puzzle->getLocalZOrder(), kPuzzleZOrder);
        stepSeconds(0.2F);
        // The pieces need not lie in the list in the order of their numbers, so each is looked up
        // by its tag; the targets are indexed by that same number.
        for (int number = 0; number < kPuzzlePieces; ++number) {
            kite::Sprite* piece = nullptr;
            for (const auto& p : puzzle->getPieces()) {
                piece = p->getTag() == number ? p.get() : piece;
            }
            ASSERT_NE(piece, nullptr);
            kite::Node* root = puzzle->getRoot();
            // Piece and target positions are local to the puzzle's root, while the driver touches
            // in world coordinates.
            const kite::Vec2 from = root->convertToWorldSpace(piece->getPosition());
            const kite::Vec2 to = root->convertToWorldSpace(
                puzzle->getPieceTargets()[static_cast<std::size_t>(number)]);
            // Press, move and release each get a frame of their own, so the puzzle sees a drag and
            // not one merged touch.
            driver().press(from);
            driver().step();
            driver().move(to);
            driver().step();
            driver().release(to);
            driver().step();
        }
        // A failed ASSERT leaves only this helper; the calling test runs on and reports its own
        // failures too.
        ASSERT_EQ(puzzle->getPlacedCount(), kPuzzlePieces);
        stepSeconds(0.2F);
        tap(puzzle->getButton());
        stepSeconds(0.6F);
        tap(puzzle->getButton());
    }
};

TEST_F(ProgressionTest, NextAfterALandsLastStageLeadsThroughTheJigsawIntoTheNextLand) {
    // Stages count from 0, ten to a land: with stages 0 to 8 cleared before, winning stage 9
    // finishes land 0 (9 / 10 = 0) for the first time, which leaves the jigsaw pending.
    WorldMapScene& screen = returnFromStage({.stage = 9, .cleared = 9, .score = 9000});
    ASSERT_TRUE(screen.puzzlePending);
    const std::size_t locks = screen.lockNodes().size();
    const std::size_t laterClouds = cloudsNamed(screen, "land_2");
    // There must be clouds to begin with, or finding none at the end would mean nothing.
    ASSERT_GT(cloudsNamed(screen, "land_1"), 0U);
    // The owning pointer keeps the node alive after the map drops it, so its parent can still be
    // asked for at the end.
    const kite::Ptr<kite::Node> breaking = screen.lockOpenNodes().front();
    press(screen, "button_NextStage");
    stepSeconds(0.7F);  // the popup shrinks away, then the shade comes
    ASSERT_NE(screen.dimLayer(), nullptr);
    EXPECT_EQ(screen.dimLayer()->getLocalZOrder(), kMapPopupZOrder);
    EXPECT_EQ(screen.dimLayer()->getOpacity(), 128);
    EXPECT_FALSE(screen.puzzlePending);
    EXPECT_FALSE(screen.isMapEnabled());

    playJigsaw(screen);
    EXPECT_EQ(childOf<PuzzleGameScene>(screen), nullptr);
    EXPECT_TRUE(data().landFlags[1]);
    // The closed lock and its breaking twin are kept in two lists, and both must lose their entry
    // together.
    EXPECT_EQ(screen.lockNodes().size(), locks - 1);
    EXPECT_EQ(screen.lockOpenNodes().size(), locks - 1);
    EXPECT_TRUE(breaking->isVisible());
    stepSeconds(0.4F);
    EXPECT_EQ(screen.dimLayer(), nullptr);
    EXPECT_EQ(childOf<kite::LayerColor>(screen), nullptr);  // faded out and gone
    // Half a second after the jigsaw the lock breaks and the next land's clouds lift.
    stepSeconds(0.5F);
    EXPECT_EQ(soundsPlayed("fx_stage_open.mp3"), 1U);
    // The list has already moved on to a later land here; the cloud nodes are counted as gone only
    // after the next wait.
    EXPECT_NE(screen.hiddenClouds().front()->getName(), "land_1");
    stepSeconds(0.8F);
    EXPECT_EQ(cloudsNamed(screen, "land_1"), 0U);
    EXPECT_EQ(cloudsNamed(screen, "land_2"), laterClouds);
    EXPECT_EQ(breaking->getParent(), nullptr);  // its animation played out

    // The first stage of the new land opens and its start story follows, then its entry.
    ASSERT_TRUE(stepUntil([&] { return screen.getChildByTag(kDialogLayerTag) != nullptr; }));
    EXPECT_TRUE(data().stageOpen[10]);
    EXPECT_EQ(data().nowStage, 10);
    EXPECT_EQ(data().nowLand, 1);
    EXPECT_EQ(screen.dots()[19]->getOpacity(), 255);
    // Taps move the story along only while its layer is up, so no stray tap lands on the entry
    // popup once that appears.
    ASSERT_TRUE(stepUntil([&] {
        if (screen.getChildByTag(kDialogLayerTag) != nullptr) {
            driver().tap({600.0F, 1300.0F});
        }
        return screen.isEntryShown();
    }));
    // The title counts from 1, so stage index 10 reads as 11.
    EXPECT_EQ(shownText(findNode(screen.popupNode(), "text_Title")), data().text("STAGE") + " 11");
}

// The first two flags set up the state found by the touch on the lock; opens is the expected
// outcome.
struct LockCase {
    const char* name;
    bool storyTold;
    bool nextLandOpen;
    bool opens;
};

class LockTest : public ProgressionTest, public ::testing::WithParamInterface<LockCase> {};

// The last stage of land 1 was just cleared and its popup closed, then a stage of land 0 was
// chosen: the lock of land 1 opens land 2 and the map moves on from stage 19.
TEST_P(LockTest, ALockOpensItsOwnLandOnlyAfterItsLastStoryAndOnlyOnce) {
    const LockCase& c = GetParam();
    WorldMapScene& screen = returnFromStage({.stage = 19, .cleared = 19, .score = 9000});
    // Set after the map is up and before the lock is touched, replacing whatever the return from
    // the stage left in these two flags.
    data().outroSeen[19] = c.storyTold;
    data().landFlags[2] = c.nextLandOpen;
    // Closing the result may roll for a bonus, and the fixed seed makes that roll the same on
    // every run. The branch below gives up the card game if an offer came, so that the map is free
    // either way.
    kite::setRandomSeed(7);
    press(screen, "button_Close");
    stepSeconds(0.5F);
    if (screen.bonusShowing) {
        tap(screen.bonusNode()->findDescendantByName("button"));
        PairingGameScene* game = childOf<PairingGameScene>(screen);
        ASSERT_NE(game, nullptr);
        game->selectGiveUp(game->getGiveUpButton(), kite::TouchEventType::Ended);
        driver().step();
    }
    ASSERT_TRUE(screen.isMapEnabled());
    // Moves the player to another land, so the land to open can come only from the lock's tag and
    // not from the current stage.
    data().nowStage = 3;
    data().nowLand = 0;
    const std::size_t locks = screen.lockNodes().size();
    const std::size_t land3Clouds = cloudsNamed(screen, "land_3");
    auto* lockButton =
        dynamic_cast<kite::Widget*>(screen.lockNodes().front()->findDescendantByName("button"));
    ASSERT_NE(lockButton, nullptr);
    EXPECT_EQ(lockButton->getTag(), 1);
    // The handler is called directly, so it does not matter where the scroll view has left the
    // lock.
    screen.selectLock(lockButton, kite::TouchEventType::Ended);
    driver().step();
    // A refused touch must leave no trace: no jigsaw, no shade, and the player still on stage 3.
    if (!c.opens) {
        EXPECT_EQ(childOf<PuzzleGameScene>(screen), nullptr);
        EXPECT_EQ(screen.dimLayer(), nullptr);
        EXPECT_TRUE(screen.isMapEnabled());
        EXPECT_EQ(data().nowStage, 3);
        return;
    }
    // The lock's tag 1 gives stage 1 * 10 + 9 = 19, the last of its land.
    EXPECT_EQ(data().nowStage, 19);
    EXPECT_EQ(data().nowLand, 1);
    EXPECT_FALSE(lockButton->isEnabled());
    playJigsaw(screen);
    // Long enough for the lock to break and the clouds to lift, and for a start story to show
    // itself if one were wrongly begun.
    stepSeconds(4.5F);
    EXPECT_TRUE(data().landFlags[2]);
    EXPECT_EQ(screen.lockNodes().size(), locks - 1);
    EXPECT_EQ(cloudsNamed(screen, "land_2"), 0U);
    EXPECT_EQ(cloudsNamed(screen, "land_3"), land3Clouds);
    // Stage 20 is the first of land 2; the one after it stays closed until 20 is played.
    EXPECT_TRUE(data().stageOpen[20]);
    EXPECT_FALSE(data().stageOpen[21]);
    // Only the land opens; the player is back on the map, on the stage the lock belongs to.
    EXPECT_EQ(data().nowStage, 19);
    EXPECT_TRUE(screen.isMapEnabled());
    EXPECT_EQ(screen.getChildByTag(kDialogLayerTag), nullptr);
}

// Each refused case breaks a single condition: the story not yet told, or the next land already
// open although the story was told.
INSTANTIATE_TEST_SUITE_P(Locks, LockTest,
                         ::testing::Values(LockCase{"opens", true, false, true},
                                           LockCase{"storyNotTold", false, false, false},
                                           LockCase{"nextLandOpen", true, true, false}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(BonusRollTest, ThirtyInAHundredValuesWinWhateverTheirTopBit) {
    struct Roll {
        std::uint32_t value;
        bool wins;
    };
    // As signed numbers the last three are negative; their remainders must not count as low.
    const Roll rolls[] = {
        {0, true},   {29, true},           {30, false},          {99, false},
        {129, true}, {2147483648U, false}, {4294967295U, false}, {4294967200U, true}};
    // The remainder by 100 decides, and 0 to 29 win: 129 leaves 29 and wins, 2147483648 leaves 48
    // and loses. Taken as signed, that value would leave -48, which is below 30 and would wrongly
    // win.
    for (const Roll& r : rolls) {
        EXPECT_EQ(WorldMapScene::bonusRollWins(r.value), r.wins) << r.value;
    }
}

TEST(BonusRollTest, ASeededSourceOffersTheBonusAboutThreeTimesInTen) {
    kite::setRandomSeed(20261225U);
    int offers = 0;
    constexpr int kRolls = 10000;
    for (int i = 0; i < kRolls; ++i) {
        offers += WorldMapScene::bonusRollWins(kite::randomU32()) ? 1 : 0;
    }
    // 3000 offers are expected, with a standard deviation of about 46, so the bounds lie more than
    // four deviations away. The fixed seed gives the same count on every run.
    EXPECT_GT(offers, 2800);
    EXPECT_LT(offers, 3200);
}

TEST_F(ProgressionTest, TheBonusStandsOnItsStageUntilTakenAndItsCardGameGivesTheMapBack) {
    // Stage 2 was cleared long before, so this is a replay and no lock or new stage comes between
    // the popup and the map.
    WorldMapScene& screen = returnFromStage({.stage = 2, .cleared = 5, .score = 9000});
    press(screen, "button_Close");
    stepSeconds(0.4F);
    ASSERT_TRUE(screen.isMapEnabled());
    // Called directly, so the offer does not hang on the roll.
    screen.drawBonus();
    ASSERT_NE(screen.bonusNode(), nullptr);
    EXPECT_EQ(screen.bonusNode()->getParent(), screen.scrollView()->getInnerContainer());
    EXPECT_EQ(screen.bonusNode()->getLocalZOrder(), 3);
    EXPECT_EQ(screen.bonusNode()->getOpacity(), 0);
    stepSeconds(0.4F);
    EXPECT_EQ(screen.bonusNode()->getOpacity(), 255);
    EXPECT_EQ(screen.bonusStage, 2);
    // Turning all buttons on must still leave out the stage that carries the offer.
    screen.enableButton(true);
    EXPECT_FALSE(screen.stageButtons()[2]->isEnabled());
    // The stage under the offer cannot be entered.
    tap(screen.stageButtons()[2].get());
    EXPECT_FALSE(screen.isEntryShown());

    tap(screen.bonusNode()->findDescendantByName("button"));
    EXPECT_FALSE(screen.bonusShowing);
    EXPECT_EQ(screen.bonusNode(), nullptr);
    EXPECT_FALSE(screen.isMapEnabled());
    PairingGameScene* game = childOf<PairingGameScene>(screen);
    ASSERT_NE(game, nullptr);
    // Giving up is the short way out of the card game; the map and the stage's button must come
    // back even without a win.
    game->selectGiveUp(game->getGiveUpButton(), kite::TouchEventType::Ended);
    driver().step();
    EXPECT_EQ(childOf<PairingGameScene>(screen), nullptr);
    EXPECT_TRUE(screen.isMapEnabled());
    EXPECT_TRUE(screen.stageButtons()[2]->isEnabled());
}

// An invention of -1 marks a plain gift; otherwise it is an index into the invention list. The
// callers pass a temporary, so the line lives only until drawItemGet() returns.
kite::Ptr<Dialogdata> giftLine(const std::string& picture, int invention) {
    auto line = kite::make<Dialogdata>();
    line->itemImage = picture;
    line->inventionIndex = invention;
    return line;
}

TEST_F(ProgressionTest, APlainGiftShowsForThreeSecondsWithoutAButton) {
    WorldMapScene& screen = returnFromStage({.stage = 2, .cleared = 5, .score = 9000});
    // Kept to show that a plain gift adds nothing to the collection.
    const int inventions = data().inventionCount;
    screen.drawItemGet(*giftLine("bulb.png", -1));
    kite::Node* gift = screen.getChildByTag(888);
    ASSERT_NE(gift, nullptr);
    EXPECT_EQ(gift->getLocalZOrder(), kMapPopupZOrder);
    EXPECT_EQ(soundsPlayed("fx_item_get.wav"), 1U);
    EXPECT_EQ(screen.dimLayer(), nullptr);
    EXPECT_EQ(data().inventionCount, inventions);
    EXPECT_FALSE(screen.inventionGotThisStage);
    const auto* picture =
        dynamic_cast<const kite::Sprite*>(findNode(gift, "node")->getChildren().front().get());
    ASSERT_NE(picture, nullptr);
    EXPECT_GT(picture->getContentSize().width, 100.0F);  // the gift's own picture, not a stand-in
    // The two waits close in on the three seconds: still there at 2.9, gone by 3.4.
    stepSeconds(2.9F);
    EXPECT_NE(screen.getChildByTag(888), nullptr);
    stepSeconds(0.5F);
    EXPECT_EQ(screen.getChildByTag(888), nullptr);
}

TEST_F(ProgressionTest, AnInventionGiftHoldsTheStoryUntilItsPopupIsClosed) {
    WorldMapScene& screen = returnFromStage({.stage = 9, .cleared = 9, .score = 9000});
    press(screen, "button_Close");
    stepSeconds(0.4F);
    kite::Ptr<DialogLayer> story = DialogLayer::create(false, &screen);
    // Added under the map's dialog tag, so there is a running story for the gift to hold up.
    screen.addChild(story, kMapPopupZOrder, kDialogLayerTag);
    const int inventions = data().inventionCount;
    // Cleared first, so that finding it set afterwards can only be the gift's doing.
    data().newInventionMark = false;
    screen.drawItemGet(*giftLine("rain_gauge.png", 1));
    EXPECT_TRUE(story->inputBlocked);
    EXPECT_TRUE(screen.inventionGotThisStage);
    EXPECT_TRUE(data().newInventionMark);
    EXPECT_EQ(data().inventionCount, inventions + 1);
    EXPECT_EQ(soundsPlayed("fx_item_get.wav"), 1U);
    kite::Node* button = nullptr;
    for (const auto& main : screen.mainButtons()) {
        button = main->getTag() == TAG_INVENTION ? main.get() : button;
    }
    ASSERT_NE(button, nullptr);
    // The new mark hangs on the button's parent, beside the button and not inside it.
    EXPECT_NE(button->getParent()->getChildByTag(kNewMarkTag), nullptr);

    ASSERT_NE(screen.dimLayer(), nullptr);
    kite::Node* popup = screen.itemGetPopup();
    ASSERT_NE(popup, nullptr);
    // The popup is a child of the shade, so it goes when the shade is removed.
    EXPECT_EQ(popup->getParent(), screen.dimLayer());
    EXPECT_EQ(shownText(findNode(popup, "text")), data().inventionList.at(1)->titleEn);
    kite::Node* tip = findNode(popup, "spriteTip");
    EXPECT_EQ(shownText(findNode(tip, "text")), data().text("INVENTION_TIP"));
    EXPECT_EQ(tip->getOpacity(), 0);
    // The tip comes and goes by itself: fully shown after 1.4 seconds and faded out again after
    // 2.8, with the popup still open.
    stepSeconds(1.4F);
    EXPECT_EQ(tip->getOpacity(), 255);
    stepSeconds(1.4F);
    EXPECT_EQ(tip->getOpacity(), 0);
    kite::Node* ok = findNode(popup, "buttonOK");
    EXPECT_EQ(shownText(ok), data().text("OK"));
    EXPECT_EQ(ok->getTag(), TAG_INVENTION_OK);

    tap(ok);
    // The story is released at the touch itself, while the shade still needs a moment to fade.
    EXPECT_FALSE(story->inputBlocked);
    EXPECT_EQ(screen.itemGetPopup(), nullptr);
    stepSeconds(0.4F);
    EXPECT_EQ(screen.dimLayer(), nullptr);
    EXPECT_EQ(childOf<kite::LayerColor>(screen), nullptr);
}

// Every invention's name and the collection tip fit their places on the invention popup, in
// both languages, as the popup's own font and wrapping area lay them out.
TEST_F(ProgressionTest, TheInventionPopupsTextsFitInBothLanguages) {
    ensureEngine();
    // The popup's layout is loaded alone, without a map, since only the sizes of its text areas
    // matter here.
    kite::Ptr<kite::Node> popup = kite::SceneReader::load("images/resource/nodeitemget.csb");
    ASSERT_NE(popup, nullptr);
    auto* name = dynamic_cast<kite::Text*>(popup->findByPath("spriteBG/text"));
    auto* tip = dynamic_cast<kite::Text*>(popup->findByPath("spriteBG/spriteTip/text"));
    ASSERT_NE(name, nullptr);
    ASSERT_NE(tip, nullptr);
    const auto fits = [](kite::Text& text, const std::string& shown) {
        text.setString(shown);
        const kite::Label* label = text.getLabel();
        // Without a font the measured size would say nothing about the fit. This ASSERT leaves
        // only the lambda, so the remaining texts are still measured.
        ASSERT_TRUE(label->hasFont());
        EXPECT_LE(label->getTextSize().width, label->getDimensions().width) << shown;
        EXPECT_LE(label->getTextSize().height, label->getDimensions().height) << shown;
    };
    for (const char* language : {"kr", "en"}) {
        data().loadLanguage(language);
        fits(*tip, data().text("INVENTION_TIP"));
        // The count guards the loop below, which would pass without checking anything if the list
        // were empty.
        ASSERT_EQ(data().inventionList.size(), 20U);
        for (const auto& invention : data().inventionList) {
            // An invention carries both titles, so the one belonging to the language just loaded
            // is chosen by hand.
            fits(*name, std::string(language) == "en" ? invention->titleEn : invention->titleKr);
        }
    }
}

}  // namespace
}  // namespace quibo::testing

#endif
