// The baked tutorial table's speakers and the map's conversations each speak as a character
// of their own, and every character scene they use is on the baked tree with the parts the
// dialog moves.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "app/globals.hpp"
#include "app/node_text.hpp"
#include "data/game_data.hpp"
#include "kite/files/missing_assets.hpp"
#include "kite/scenes/scene_reader.hpp"
#include "story/dialog_data.hpp"
#include "story/dialog_layer.hpp"
#include "support/baked_game_fixture.hpp"

namespace quibo::testing {
namespace {

using BakedSpeakersTest = BakedGame;

TEST_F(BakedSpeakersTest, EachTutorialSpeakerHasACharacterOfTheirOwn) {
    Globals::getInstance();
    const GameData& data = *GameData::getInstance();
    ASSERT_FALSE(data.tutorialList.empty());
    std::map<std::string, std::string> sceneOf;
    for (const auto& page : data.tutorialList) {
        sceneOf[page->nameEn] =
            DialogLayer::tutorialCharacterFile(DialogLayer::tutorialCharacterFolder(page->nameEn));
    }
    ASSERT_GE(sceneOf.size(), 3U);  // the guide, the professor and pantryol at least
    std::set<std::string> scenes;
    for (const auto& [speaker, file] : sceneOf) {
        SCOPED_TRACE(speaker);
        scenes.insert(file);
        kite::Ptr<kite::Node> character = kite::SceneReader::load(file);
        ASSERT_TRUE(character);
        kite::Node* body = findNode(character.get(), "body");
        ASSERT_NE(body, nullptr);
        EXPECT_NE(findNode(body, "face"), nullptr);
    }
    EXPECT_EQ(scenes.size(), sceneOf.size());
    EXPECT_EQ(kite::missing_assets::names(), std::vector<std::string>{});
}

TEST_F(BakedSpeakersTest, EveryLineOfTheMapsConversationsHasItsSpeakerOnTheTree) {
    Globals::getInstance();
    const GameData& data = *GameData::getInstance();
    std::set<std::string> conversations;
    for (const auto& stage : data.stageList) {
        for (const std::string* name : {&stage->introDialog, &stage->outroDialog}) {
            if (!name->empty()) {
                conversations.insert(*name);
            }
        }
    }
    ASSERT_FALSE(conversations.empty());
    std::map<std::string, std::set<std::string>> posesOf;
    for (const std::string& name : conversations) {
        std::vector<kite::Ptr<Dialogdata>> lines;
        loadDialogList("data/dialog/" + name + ".data", lines);
        EXPECT_FALSE(lines.empty()) << name;
        for (const auto& line : lines) {
            posesOf[line->character].insert(line->pose);
        }
    }
    for (const auto& [character, poses] : posesOf) {
        for (const std::string& pose : poses) {
            const std::string file = "images/worldmap/dialog/" + character + "/" + pose + ".csb";
            SCOPED_TRACE(file);
            kite::Ptr<kite::Node> scene = kite::SceneReader::load(file);
            ASSERT_TRUE(scene);
            kite::Node* body = findNode(scene.get(), "body");
            ASSERT_NE(body, nullptr);
            kite::Node* face = findNode(body, "face");
            ASSERT_NE(face, nullptr);
            // The speaker without a mouth gets one made for the fade; every other has a lip.
            EXPECT_EQ(findNode(face, "lip") != nullptr, character != "pantryol");
        }
    }
    EXPECT_GE(posesOf.size(), 3U);
    EXPECT_EQ(kite::missing_assets::names(), std::vector<std::string>{});
}

}  // namespace
}  // namespace quibo::testing
