// The story as the baked tree tells it: every conversation the stage table names is there and
// readable in both languages, fits its balloon, is spoken under its speaker's own name, and
// hands out the twenty inventions one by one in the order of the invention list, each with
// its own picture, the land's last one being the land's jigsaw.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/globals.hpp"
#include "data/game_data.hpp"
#include "kite/core/scene.hpp"
#include "kite/files/files.hpp"
#include "kite/scenes/scene_reader.hpp"
#include "kite/testing/driver.hpp"
#include "kite/ui/text.hpp"
#include "story/dialog_data.hpp"
#include "story/dialog_layer.hpp"
#include "support/baked_game_fixture.hpp"

namespace quibo::testing {
namespace {

constexpr int kLands = 10;
constexpr int kInventions = 20;
constexpr const char* kBalloonFile = "images/worldmap/dialog/dialogballoon_0.csb";

struct Conversation {
    int stage;
    bool intro;
    std::string name;
    std::vector<kite::Ptr<Dialogdata>> lines;
};

std::string describe(const Conversation& c) {
    return "stage " + std::to_string(c.stage) + (c.intro ? " start " : " end ") + c.name;
}

// The typing counts a byte with its high bit as the start of a three-byte character, so any
// other multi-byte character would be cut apart while it is typed.
bool typesWhole(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80U) {
            ++i;
            continue;
        }
        if ((byte & 0xF0U) != 0xE0U || i + 2 >= text.size() ||
            (static_cast<unsigned char>(text[i + 1]) & 0xC0U) != 0x80U ||
            (static_cast<unsigned char>(text[i + 2]) & 0xC0U) != 0x80U) {
            return false;
        }
        i += 3;
    }
    return true;
}

bool hasHangul(const std::string& text) {
    // Hangul syllables U+AC00..U+D7A3 begin with the bytes EA..ED.
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0xEAU && byte <= 0xEDU) {
            return true;
        }
    }
    return false;
}

class StoryContent : public BakedGame {
  protected:
    void SetUp() override {
        BakedGame::SetUp();
        Globals::getInstance();
        data_ = GameData::getInstance();
        // Stages in order, the start story before the end story, as a player meets them.
        for (const auto& stage : data_->stageList) {
            for (const bool intro : {true, false}) {
                const std::string& name = intro ? stage->introDialog : stage->outroDialog;
                if (name.empty()) {
                    continue;
                }
                Conversation c{stage->stageNo, intro, name, {}};
                loadDialogList("data/dialog/" + name + ".data", c.lines);
                stories_.push_back(std::move(c));
            }
        }
    }

    const Conversation* find(int stage, bool intro) const {
        for (const Conversation& c : stories_) {
            if (c.stage == stage && c.intro == intro) {
                return &c;
            }
        }
        return nullptr;
    }

    GameData* data_ = nullptr;
    std::vector<Conversation> stories_;
};

TEST_F(StoryContent, EveryLandTellsItsStoryAtItsFirstMiddleAndLastStage) {
    ASSERT_EQ(data_->stageList.size(), 100U);
    for (int land = 0; land < kLands; ++land) {
        for (const int stage : {10 * land, 10 * land + 4, 10 * land + 9}) {
            for (const bool intro : {true, false}) {
                const Conversation* c = find(stage, intro);
                ASSERT_NE(c, nullptr) << "stage " << stage << (intro ? " start" : " end");
                EXPECT_FALSE(c->lines.empty()) << describe(*c) << " has no lines";
            }
        }
    }
}

TEST_F(StoryContent, EveryLineReadsInBothLanguagesUnderItsSpeakersName) {
    ASSERT_FALSE(stories_.empty());
    std::map<std::string, std::string> koreanNameOf;
    for (const Conversation& c : stories_) {
        ASSERT_FALSE(c.lines.empty()) << describe(c) << " is missing or empty";
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            const Dialogdata& line = *c.lines[i];
            SCOPED_TRACE(describe(c) + " line " + std::to_string(i + 1));
            EXPECT_TRUE(hasHangul(line.lineKr)) << line.lineKr;
            EXPECT_FALSE(line.lineEn.empty());
            EXPECT_FALSE(hasHangul(line.lineEn)) << line.lineEn;
            EXPECT_TRUE(typesWhole(line.lineKr)) << line.lineKr;
            EXPECT_TRUE(typesWhole(line.lineEn)) << line.lineEn;
            // The English name names the character's folder; one Korean name per speaker.
            EXPECT_EQ(DialogLayer::tutorialCharacterFolder(line.nameEn), line.character);
            EXPECT_TRUE(hasHangul(line.nameKr)) << line.nameKr;
            const auto [known, added] = koreanNameOf.emplace(line.character, line.nameKr);
            EXPECT_EQ(known->second, line.nameKr) << line.character;
            // The speaker on the right is the hero; the others face him from the left.
            EXPECT_EQ(line.side != 0, line.character == "quibo");
        }
    }
    EXPECT_GE(koreanNameOf.size(), 4U) << "Quibo, the Professor, Pantryol and Hangreen";
}

TEST_F(StoryContent, InventionsComeOneByOneInListOrderFromEndStories) {
    ASSERT_EQ(data_->inventionList.size(), static_cast<std::size_t>(kInventions));
    ASSERT_EQ(data_->puzzleInventionNames.size(), static_cast<std::size_t>(kLands));
    int given = 0;
    for (const Conversation& c : stories_) {
        for (const auto& line : c.lines) {
            if (line->inventionIndex < 0) {
                continue;
            }
            SCOPED_TRACE(describe(c));
            // The server counts only what an end story gives.
            EXPECT_FALSE(c.intro) << "a start story gives invention " << line->inventionIndex;
            ASSERT_EQ(line->inventionIndex, given) << "out of order";
            ASSERT_LT(given, kInventions);
            const InventionData& invention = *data_->inventionList[static_cast<std::size_t>(given)];
            EXPECT_EQ(line->itemImage, invention.imageCode + ".png");
            // A land gives its first invention at its fifth stage and its jigsaw's at its last.
            const int land = c.stage / 10;
            EXPECT_EQ(c.stage, 10 * land + (given % 2 == 0 ? 4 : 9));
            EXPECT_EQ(given / 2, land);
            if (given % 2 == 1) {
                EXPECT_EQ(data_->puzzleInventionNames[static_cast<std::size_t>(land)],
                          invention.imageCode + "_puzzle.png");
            }
            ++given;
        }
    }
    EXPECT_EQ(given, kInventions);
}

TEST_F(StoryContent, EveryGiftHasItsPictureOnTheTree) {
    int gifts = 0;
    for (const Conversation& c : stories_) {
        for (const auto& line : c.lines) {
            if (line->itemImage == "-1") {
                EXPECT_EQ(line->inventionIndex, -1)
                    << describe(c) << ": an invention with no picture";
                continue;
            }
            ++gifts;
            EXPECT_TRUE(kite::Files::instance().exists("images/resource/" + line->itemImage))
                << describe(c) << ": " << line->itemImage;
        }
    }
    EXPECT_GT(gifts, kInventions) << "the inventions and the bulbs";
}

// Laid out in the balloon's own text area, font and size, every line in both languages keeps
// to the area: nothing is cut at the bottom or runs past the side.
TEST_F(StoryContent, EveryLineFitsItsBalloonInBothLanguages) {
    kite::testing::DriverOptions options;
    options.assetRoot = QUIBO_RESOURCES_DIR;
    kite::testing::Driver driver(options);
    kite::Ptr<kite::Node> balloon = kite::SceneReader::load(kBalloonFile);
    ASSERT_TRUE(balloon);
    auto scene = kite::Scene::create();
    scene->addChild(balloon);
    driver.runScene(scene);
    driver.step();
    auto* text = dynamic_cast<kite::Text*>(balloon->findDescendantByName("textText"));
    ASSERT_NE(text, nullptr);
    ASSERT_NE(text->getLabel(), nullptr);
    const kite::Size area = text->getLabel()->getDimensions();
    ASSERT_GT(area.width, 0.0F);
    ASSERT_GT(area.height, 0.0F);
    for (const Conversation& c : stories_) {
        for (const auto& line : c.lines) {
            for (const std::string* shown : {&line->lineKr, &line->lineEn}) {
                text->setString(*shown);
                const kite::Label& label = *text->getLabel();
                ASSERT_TRUE(label.hasFont());
                const kite::Size size = label.getTextSize();
                EXPECT_LE(size.height, area.height) << describe(c) << ": " << *shown;
                EXPECT_LE(size.width, area.width) << describe(c) << ": " << *shown;
            }
        }
    }
}

}  // namespace
}  // namespace quibo::testing
