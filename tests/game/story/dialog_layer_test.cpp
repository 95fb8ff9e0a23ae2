// The dialog layer as the tutorial uses it: one line typed out by the stepped clock, touches
// that complete and close it, and the character count it types by.

#include "story/dialog_layer.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_fixture.hpp"
#include "kite/core/director.hpp"
#include "kite/core/scene.hpp"
#include "stage/tutorial_layer.hpp"
#include "story/dialog_fixture.hpp"

namespace quibo::testing {
namespace {

constexpr double kFrame = 1.0 / 60.0;

struct Typed {
    double at;  // seconds since the line started
    std::string text;
};

class DialogTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        writeDialogScenes(
            [this](const std::string& name, const std::string& text) { writeFile(name, text); });
        startEngine();
        Globals::getInstance();
        GameData::getInstance();
        scene_ = kite::Scene::create();
        driver().runScene(scene_);
    }
    void TearDown() override {
        dialog_.reset();
        tutorial_.reset();
        scene_.reset();
        AppTest::TearDown();
    }

    // A tutorial page holding the dialog, as the stage's pages do.
    DialogLayer& openTutorialLine(const std::string& line, const std::string& name = "Hana") {
        tutorial_ = TutorialLayer::create(nullptr);
        scene_->addChild(tutorial_, 1);
        dialog_ = DialogLayer::create(false, nullptr);
        tutorial_->addChild(dialog_, 20, kDialogLayerTag);
        dialog_->openDialogFromTutorial(line, name);
        return *dialog_;
    }

    // Steps until the balloon has arrived and the line has started.
    void stepToLineStart() {
        for (int frame = 0; frame < 120 && !dialog_->characterNode; ++frame) {
            driver().step();
        }
        ASSERT_TRUE(dialog_->characterNode);
    }

    // Every change of the shown line, for `seconds` after the line started.
    std::vector<Typed> typeOut(double seconds) {
        stepToLineStart();
        std::vector<Typed> changes;
        std::string shown = dialog_->lineText->getString();
        double now = 0.0;
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0); ++frame) {
            driver().step();
            now += kFrame;
            if (dialog_->lineText->getString() != shown) {
                shown = dialog_->lineText->getString();
                changes.push_back({now, shown});
            }
        }
        return changes;
    }

    int selectSounds() {
        int n = 0;
        for (const auto& call : audio().callsOf("playEffect")) {
            n += call.key == "sound/fx_select.mp3" ? 1 : 0;
        }
        return n;
    }

    bool dialogShown() const { return tutorial_->getChildByTag(kDialogLayerTag) != nullptr; }

    void tapScreen() { driver().tap({600.0F, 1300.0F}); }

    kite::Ptr<kite::Scene> scene_;
    kite::Ptr<TutorialLayer> tutorial_;
    kite::Ptr<DialogLayer> dialog_;
};

TEST(DialogCharacterCount, OffsetsFollowTheThreeByteRule) {
    struct Case {
        std::string_view text;
        int n;
        std::size_t offset;
    };
    const std::string_view withZero("a\0b", 3);
    const Case cases[] = {
        {"abc", 0, 0},        {"abc", 2, 2},        {"abc", 5, 3},  // past the end: the end
        {"가나다", 1, 3},                            // Korean syllables are three bytes
        {"가나다", 3, 9},     {"a가b", 2, 4},        // mixed
        {"a가b", 3, 5},       {"가\xEA\xB0", 1, 3},  // a syllable cut short at the end
        {"가\xEA\xB0", 2, 5},                        // never past the last byte
        {"\xEA", 1, 1},       {"", 3, 0},           {withZero, 2, 1},  // a zero byte ends the count
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DialogLayer::getNthChar_UTF8(c.text, c.n), c.offset)
            << "'" << c.text << "' character " << c.n;
    }
}

TEST_F(DialogTest, EachTypingStepAddsOneCharacterAtTwentyASecond) {
    struct Case {
        std::string line;
        std::vector<std::string> steps;
    };
    const Case cases[] = {
        {"가나다", {"가", "가나", "가나다"}},
        {"a가", {"a", "a가"}},
        {"가\xEA", {"가", "가\xEA"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        openTutorialLine(c.line);
        const std::vector<Typed> typed = typeOut(1.0);
        ASSERT_EQ(typed.size(), c.steps.size());
        for (std::size_t i = 0; i < typed.size(); ++i) {
            EXPECT_EQ(typed[i].text, c.steps[i]);
            EXPECT_NEAR(typed[i].at, 0.2 + 0.05 * static_cast<double>(i), kFrame * 1.01)
                << "step " << i;
        }
        // Typed out by itself: the line waits whole for a touch, without a sound.
        EXPECT_EQ(dialog_->lineText->getString(), c.line);
        EXPECT_TRUE(dialog_->typedLine.empty());
        EXPECT_FALSE(dialog_->isScheduled("textTyping"));
        EXPECT_TRUE(dialogShown());
        EXPECT_EQ(selectSounds(), 0);
        tutorial_->removeFromParent();
    }
}

TEST_F(DialogTest, BalloonArrivesFromBelowWithTheNameAwayFromTheSpeaker) {
    DialogLayer& dialog = openTutorialLine("가나다", "Hana");
    const float height = dialog.balloonSprite->getContentSize().height;
    EXPECT_FLOAT_EQ(dialog.balloonNode->getPositionY(), 0.0F - height);
    EXPECT_FLOAT_EQ(dialog.balloonSprite->getScale(), 0.5F);
    stepToLineStart();
    // The mouth moves while the line is typed.
    EXPECT_GT(dialog.lipNode->getNumberOfRunningActions(), 0U);
    driver().advance(0.3);
    EXPECT_NEAR(dialog.balloonNode->getPositionY(), 0.0F, 0.01F);
    EXPECT_FALSE(dialog.balloonSprite->isFlippedX());
    // The speaker stands on the right, so the name moves to the balloon's left half.
    EXPECT_FLOAT_EQ(dialog.nameText->getPositionX(), 200.0F);
    EXPECT_EQ(dialog.nameText->getString(), "Hana");
    // The tutorial character slid in to the right edge; typed out, its mouth rests.
    EXPECT_NEAR(dialog.characterNode->getPositionX(), 1200.0F, 0.01F);
    EXPECT_EQ(dialog.lipNode->getNumberOfRunningActions(), 0U);
}

TEST_F(DialogTest, ATouchCompletesTheLineAndTheNextClosesThePage) {
    const std::string line = "가나다라마바사아자차";
    DialogLayer& dialog = openTutorialLine(line);
    stepToLineStart();
    driver().advance(0.25);
    ASSERT_FALSE(dialog.typedLine.empty());
    ASSERT_NE(dialog.lineText->getString(), line);

    tapScreen();
    EXPECT_EQ(dialog.lineText->getString(), line);
    EXPECT_TRUE(dialog.typedLine.empty());
    EXPECT_EQ(dialog.typedCount, 0);
    EXPECT_FALSE(dialog.lipNode->isVisible());
    EXPECT_EQ(dialog.lipNode->getNumberOfRunningActions(), 0U);
    EXPECT_FALSE(dialog.balloonTimeline->isPlaying());
    EXPECT_FALSE(dialog.isScheduled("textTyping"));
    driver().advance(1.0);
    EXPECT_EQ(dialog.lineText->getString(), line);
    EXPECT_EQ(selectSounds(), 1);
    EXPECT_TRUE(dialogShown());

    tapScreen();
    EXPECT_FALSE(dialogShown());
    EXPECT_EQ(dialog.lineIndex, 1);
    EXPECT_EQ(dialog.characterNode->getChildrenCount(), 0U);
    // The touch's own sound, then the page's as it closes.
    EXPECT_EQ(selectSounds(), 2 + 1);
}

TEST_F(DialogTest, AnEmptyLineCompletesAtItsFirstStepWithoutATouch) {
    openTutorialLine("");
    stepToLineStart();
    driver().advance(0.15);
    EXPECT_TRUE(dialogShown());
    driver().advance(0.1);
    EXPECT_FALSE(dialogShown());
}

TEST_F(DialogTest, TouchesStopAtTheDialogUnlessItIsBlocked) {
    int below = 0;
    auto under = kite::Layer::create();
    scene_->addChild(under, 0);
    auto listener = kite::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&below](kite::Touch&) {
        ++below;
        return true;
    };
    kite::Director::getInstance()->getEventDispatcher().addEventListenerWithSceneGraphPriority(
        listener, under.get());
    DialogLayer& dialog = openTutorialLine("가나다라마바사아자차");
    stepToLineStart();
    driver().advance(0.25);

    dialog.inputBlocked = true;
    const std::string typedSoFar = dialog.typedLine;
    tapScreen();
    EXPECT_EQ(below, 1);
    EXPECT_FALSE(dialog.typedLine.empty());
    EXPECT_EQ(selectSounds(), 0);

    dialog.inputBlocked = false;
    tapScreen();
    EXPECT_EQ(below, 1);
    EXPECT_TRUE(dialog.typedLine.empty());
    EXPECT_EQ(dialog.lineText->getString(), "가나다라마바사아자차");
}

TEST_F(DialogTest, ALineWithoutItsSceneFilesStillPlaysAndCloses) {
    std::filesystem::remove_all(assets() / "images/worldmap/dialog");
    openTutorialLine("가나");
    stepToLineStart();
    driver().advance(0.4);
    EXPECT_EQ(dialog_->fullLine, "가나");
    EXPECT_TRUE(dialog_->typedLine.empty());  // typed out by itself
    tapScreen();
    EXPECT_FALSE(dialogShown());
}

}  // namespace
}  // namespace quibo::testing
