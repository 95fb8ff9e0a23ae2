// A conversation of the world map read from its file: the story flags set at once, each
// speaker on its side, the lines advanced by touches and the end handed back to the map.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_fixture.hpp"
#include "app/placeholder_scenes.hpp"
#include "kite/core/scene.hpp"
#include "story/dialog_fixture.hpp"
#include "story/dialog_layer.hpp"

namespace quibo::testing {
namespace {

// Plays world map conversations through DialogLayer from tables written by the test, with a bare
// WorldMapScene as the receiver of the ending. The fixture makes stage 3 current and gives it an
// intro and an outro name; a test writes the table under that name, opens the dialog as intro or
// outro, and alternates between waiting for a line to type out and tapping. Story flags in
// GameData, the balloon's layout and the log show the outcome.
struct Line {
    std::string character;
    int side;
    std::string kr;
    std::string en;
};

class MapDialogTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        writeDialogScenes(
            [this](const std::string& name, const std::string& bytes) { writeFile(name, bytes); });
        startEngine();
        Globals::getInstance();
        GameData* data = GameData::getInstance();
        auto stage = kite::make<StageData>();
        // Number, dialog names and nowStage belong together: the dialog gets no file name, only
        // the intro flag, so the current stage must lead it to data/dialog/stage_3_intro.data.
        stage->stageNo = 3;
        stage->introDialog = "stage_3_intro";
        stage->outroDialog = "stage_3_outro";
        data->stageList = {stage};
        data->nowStage = 3;
        scene_ = kite::Scene::create();
        driver().runScene(scene_);
        map_ = kite::make<WorldMapScene>();
    }
    void TearDown() override {
        // The dialog was handed a plain pointer to the map, so it is released before the map.
        dialog_.reset();
        map_.reset();
        scene_.reset();
        AppTest::TearDown();
    }

    void writeConversation(const std::string& name, const std::vector<Line>& lines) const {
        TableWriter table({"character", "side", "lineKr", "nameKr", "pose", "unused6", "itemImage",
                           "inventionIndex", "lineEn", "lineMa", "nameEn", "nameMa"},
                          static_cast<int>(lines.size()));
        for (const Line& line : lines) {
            // Twelve values per row, in the order of the columns above. The English text also
            // fills lineMa, and the pose is "tutorial" because that is the character scene the
            // dialog fixture writes.
            table.string2(line.character).i32(line.side).string2(line.kr).string2("하나");
            table.string2("tutorial").string2("").string2("-1").i32(-1).string2(line.en);
            table.string2(line.en).string2("Hana").string2("Hana");
        }
        table.save(assets() / ("data/dialog/" + name + ".data"));
    }

    DialogLayer& openConversation(bool intro) {
        dialog_ = DialogLayer::create(intro, map_.get());
        scene_->addChild(dialog_, 5, kDialogLayerTag);
        // Opened only after it is in the scene: a conversation without lines closes during this
        // call and needs a parent to be removed from.
        dialog_->openDialog();
        return *dialog_;
    }

    // Steps until the current line has been typed out by itself.
    void typeOut() {
        for (int frame = 0; frame < 120; ++frame) {
            driver().step();
            // An empty typedLine alone does not prove a finished line, so the speaker must also
            // exist, the full text be shown and the typing be unscheduled.
            if (dialog_->characterNode && dialog_->typedLine.empty() &&
                dialog_->lineText->getString() == dialog_->fullLine &&
                !dialog_->isScheduled("textTyping")) {
                return;
            }
        }
        ADD_FAILURE() << "the line was never typed out";
    }

    bool shown() const { return scene_->getChildByTag(kDialogLayerTag) != nullptr; }

    kite::Ptr<kite::Scene> scene_;
    kite::Ptr<WorldMapScene> map_;
    kite::Ptr<DialogLayer> dialog_;
};

TEST_F(MapDialogTest, SpeakersTakeTheirSidesAndTouchesLeadToTheEnd) {
    writeConversation("stage_3_intro", {{"hangreen", 0, "가", "A"}, {"pantryol", 1, "나다", "BC"}});
    DialogLayer& dialog = openConversation(true);
    // Set by opening, before any line is typed or touched.
    EXPECT_TRUE(GameData::getInstance()->introSeen[3]);
    EXPECT_FALSE(GameData::getInstance()->outroSeen[3]);
    ASSERT_EQ(dialog.dialogList.size(), 2U);

    typeOut();
    EXPECT_EQ(dialog.lineText->getString(), "가");
    // Side 0 stands at the left edge, x 0, mirrored along with its balloon; side 1 stands at 1200
    // unmirrored. The name sits at 800 or 200, each 300 from the middle of the 1000-wide balloon.
    EXPECT_TRUE(dialog.balloonSprite->isFlippedX());
    EXPECT_FLOAT_EQ(dialog.nameText->getPositionX(), 800.0F);  // already on the right half
    EXPECT_FLOAT_EQ(dialog.characterNode->getScaleX(), -1.0F);
    EXPECT_NEAR(dialog.characterNode->getPositionX(), 0.0F, 0.01F);

    driver().tap({600.0F, 1300.0F});
    EXPECT_EQ(dialog.lineIndex, 1);
    typeOut();
    EXPECT_EQ(dialog.lineText->getString(), "나다");
    EXPECT_FALSE(dialog.balloonSprite->isFlippedX());
    EXPECT_FLOAT_EQ(dialog.nameText->getPositionX(), 200.0F);
    // No scene file is written for pantryol, yet its node still slides to its place.
    EXPECT_NEAR(dialog.characterNode->getPositionX(), 1200.0F, 0.01F);
    // A speaker without a mouth still gets one to fade, which is nobody's face.
    EXPECT_EQ(dialog.lipNode->getName(), "");

    // The touch after the second and last line closes the dialog instead of moving on.
    driver().tap({600.0F, 1300.0F});
    EXPECT_FALSE(shown());
    EXPECT_TRUE(logged("opening story done; the stage entry follows"));
}

TEST_F(MapDialogTest, EnglishTextsFollowTheLanguage) {
    // Set before opening; the row's Korean text differs, so showing it would fail the test.
    Globals::getInstance()->language = "en";
    writeConversation("stage_3_intro", {{"hangreen", 1, "가", "Hello"}});
    DialogLayer& dialog = openConversation(true);
    typeOut();
    EXPECT_EQ(dialog.lineText->getString(), "Hello");
    EXPECT_EQ(dialog.nameText->getString(), "Hana");
}

TEST_F(MapDialogTest, AClosingStoryWithoutLinesEndsAtOnceAndHandsOverTheResult) {
    GameData::getInstance()->outroPending = true;
    // No outro table is written, so there are no lines, and everything below holds without a step
    // or a touch.
    openConversation(false);
    EXPECT_TRUE(GameData::getInstance()->outroSeen[3]);
    EXPECT_FALSE(shown());
    EXPECT_FALSE(GameData::getInstance()->outroPending);
}

}  // namespace
}  // namespace quibo::testing
