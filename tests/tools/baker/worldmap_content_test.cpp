// The world map's baked content: the map scene holds every node the map looks up, in the
// order the map counts them; the stages rise along one road inside the screen, the dots lie
// on the road between them and the locks between the lands; the map is cut into tiles; the
// animations end in the looks the map holds them at; every picture, sound and text the map
// and its popups ask for by name exists.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "baked_scene_fixture.hpp"
#include "data/localization.hpp"
#include "kite/core/scene.hpp"
#include "kite/files/files.hpp"
#include "kite/gfx/sprite.hpp"
#include "kite/gfx/texture_cache.hpp"
#include "kite/scenes/scene_reader.hpp"
#include "kite/scenes/timeline.hpp"
#include "kite/testing/driver.hpp"
#include "kite/ui/button.hpp"
#include "kite/ui/scroll_view.hpp"
#include "kite/ui/text.hpp"

namespace {

namespace fs = std::filesystem;

// The tests below also write ten stages a land as plain numbers (j / 10, 10 * k + 9), so a change
// to either count must reach those places too.
constexpr int kStages = 100;
constexpr int kLands = 10;
constexpr float kScreenWidth = 1200.0F;
constexpr float kStageRadius = 75.0F;  // half the stage button's picture

// The pattern must hold exactly one int conversion, because the compiler's check of it is switched
// off here. A result longer than 95 characters would be cut to fit the buffer.
std::string numbered(const char* pattern, int n) {
    char text[96];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(text, sizeof text, pattern, n);
#pragma GCC diagnostic pop
    return text;
}

// The stages' talker picture codes: the first column of the stage table.
std::set<std::string> talkersOfTheStages() {
    std::ifstream in(fs::path(QUIBO_CONTENT_DIR) / "data/stage_data.tsv");
    std::set<std::string> talkers;
    std::string line;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] != '#') {
            // A line without a tab is taken whole, since find then gives npos. A talker who opens
            // several stages is kept once.
            talkers.insert(line.substr(0, line.find('\t')));
        }
    }
    return talkers;
}

// Gives null for a null parent, for a name that is not found and for a node of another type, so
// one null check by the caller covers all three.
template <typename T>
T* below(kite::Node* parent, const std::string& name) {
    return parent == nullptr ? nullptr : dynamic_cast<T*>(parent->findDescendantByName(name));
}

class MapContent : public quibo::testing::BakedSceneTest {
  protected:
    // The scene file in a running scene, with every picture found.
    kite::Node* show(const std::string& file) {
        // 600 is half the screen's width of 1200.
        return showComplete(file, {.position = {600.0F, 0.0F}});
    }

    // The children of the named group inside the scroll view, in child order.
    std::vector<kite::Node*> group(const char* name) {
        // Works by EXPECT because a fatal assertion cannot be used in a function that returns a
        // value. A missing group is recorded as a failure and gives an empty list, so callers that
        // index into the result check its size first.
        std::vector<kite::Node*> out;
        // The search starts at the map's root, not at the scroll view, so it also reaches
        // node_Buttons, which hangs beside the scroll view under spriteBG.
        kite::Node* node = below<kite::Node>(map_, name);
        EXPECT_NE(node, nullptr) << name;
        if (node != nullptr) {
            for (const auto& child : node->getChildren()) {
                out.push_back(child.get());
            }
        }
        return out;
    }

    // The fatal assertions here keep a test's body from running on a broken map, which is why the
    // tests use map_ and scroll_ without checking them again.
    void SetUp() override {
        map_ = show("images/worldmap/node_worldmap.csb");
        ASSERT_NE(map_, nullptr);
        kite::Node* background = map_->getChildByName("spriteBG");
        ASSERT_NE(background, nullptr);
        scroll_ = dynamic_cast<kite::ScrollView*>(background->getChildByName("scrollView"));
        ASSERT_NE(scroll_, nullptr);
        ASSERT_NE(background->getChildByName("node_Buttons"), nullptr);
        // group searches below map_, so this must come after map_ is set. The exact count is what
        // lets stageAt index without a bounds check.
        stages_ = group("node_Stage");
        ASSERT_EQ(stages_.size(), static_cast<std::size_t>(kStages));
    }

    // Takes 0 to 99. The position is the stored one, and the tests compare it with those of dots
    // and locks without converting between the groups.
    kite::Vec2 stageAt(int j) const { return stages_[static_cast<std::size_t>(j)]->getPosition(); }

    kite::Node* map_ = nullptr;
    kite::ScrollView* scroll_ = nullptr;
    std::vector<kite::Node*> stages_;
};

TEST_F(MapContent, HoldsEveryNodeTheMapLooksUpInItsOrder) {
    for (const char* name : {"node_Stage", "node_Dots", "node_Land", "node_Hidden_Cloud",
                             "node_Lock", "node_Lock_Open"}) {
        // Looked up from the inner container and not from the map, so a group that lies outside
        // the scrolled content fails even though group would find it.
        kite::Node* node = below<kite::Node>(scroll_->getInnerContainer(), name);
        ASSERT_NE(node, nullptr) << name << " must lie in the scroll view";
    }
    for (int j = 0; j < kStages; ++j) {
        kite::Node* stars = stages_[static_cast<std::size_t>(j)]->getChildByName("nodeStar");
        ASSERT_NE(stars, nullptr) << j;
        ASSERT_GE(stars->getChildrenCount(), 3U) << j;
        // Goes through every child, so any node added under nodeStar must be hidden as well.
        for (const auto& star : stars->getChildren()) {
            EXPECT_FALSE(star->isVisible()) << "stage " << j << " shows a star it has not won";
        }
    }
    // Two dots for each of the 99 steps between neighbouring stages, 198 in all.
    EXPECT_EQ(group("node_Dots").size(), 2U * (kStages - 1));

    const std::vector<kite::Node*> locks = group("node_Lock");
    const std::vector<kite::Node*> opens = group("node_Lock_Open");
    ASSERT_EQ(locks.size(), static_cast<std::size_t>(kLands - 1));
    ASSERT_EQ(opens.size(), locks.size());
    // Lock and opening are paired by index alone, so both groups must list the lands in the same
    // order; the equal positions confirm the pairing.
    for (std::size_t k = 0; k < locks.size(); ++k) {
        EXPECT_NE(below<kite::Button>(locks[k], "button"), nullptr) << "lock " << k;
        EXPECT_FALSE(opens[k]->isVisible()) << "lock " << k << " shows open before its land does";
        EXPECT_EQ(opens[k]->getPosition(), locks[k]->getPosition()) << k;
    }

    // Clouds come land by land from land 1, every land under at least one.
    std::vector<int> cloudsOf(kLands, 0);
    // Starting at 1 also turns away a cloud over land 0. The names land_1, land_1, land_2 pass,
    // while land_2 followed by land_1 stops the test at the second.
    int last = 1;
    for (kite::Node* cloud : group("node_Hidden_Cloud")) {
        int land = 0;
        // Only the number after the prefix is read, so a name may carry more text behind it:
        // land_3_b would count for land 3.
        ASSERT_EQ(std::sscanf(cloud->getName().c_str(), "land_%d", &land), 1) << cloud->getName();
        ASSERT_GE(land, last) << "clouds out of order: the map lifts them from the front";
        // Together with the lower bound this keeps the index into cloudsOf within its ten entries.
        ASSERT_LT(land, kLands);
        last = land;
        ++cloudsOf[static_cast<std::size_t>(land)];
    }
    for (int land = 1; land < kLands; ++land) {
        EXPECT_GT(cloudsOf[static_cast<std::size_t>(land)], 0) << "land " << land << " lies open";
    }

    // Gathered in a set, so the order of the buttons does not matter, but a tag outside the three
    // expected ones fails.
    std::set<int> tags;
    for (kite::Node* button : group("node_Buttons")) {
        EXPECT_NE(dynamic_cast<kite::Button*>(button), nullptr) << button->getName();
        tags.insert(button->getTag());
    }
    EXPECT_EQ(tags, (std::set<int>{2, 3, 4}));  // options, inventions, shop
}

TEST_F(MapContent, StagesRiseAlongOneRoadInsideTheScreen) {
    const float inner = scroll_->getInnerContainerSize().height;
    for (int j = 0; j < kStages; ++j) {
        const kite::Vec2 p = stageAt(j);
        // With the line below this keeps the stage's centre between 75 and 1125, so that the whole
        // button stays on the screen.
        EXPECT_GE(p.x, kStageRadius) << j;
        EXPECT_LE(p.x, kScreenWidth - kStageRadius) << j;
        // Each land fills one tenth of the map.
        const float land = inner / kLands;
        // The division is between integers: stage 37 gives 3 and must lie from three tenths up to,
        // but not including, four tenths of the map's height.
        EXPECT_GE(p.y, land * static_cast<float>(j / 10)) << j;
        EXPECT_LT(p.y, land * static_cast<float>(j / 10 + 1)) << j;
        if (j > 0) {
            EXPECT_GT(p.y, stageAt(j - 1).y) << j;
        }
        // Compares the stage with all earlier ones and not just its neighbour, because a winding
        // road can come back close to itself. Centres exactly 150 units apart only touch, and
        // pass.
        for (int k = 0; k < j; ++k) {
            const kite::Vec2 q = stageAt(k);
            EXPECT_GE(std::hypot(p.x - q.x, p.y - q.y), 2 * kStageRadius)
                << "stages " << k << " and " << j << " overlap";
        }
    }
}

// Dot 2k is nearer stage k, dot 2k + 1 nearer stage k + 1, both on the line between them.
TEST_F(MapContent, DotsLieBetweenConsecutiveStagesAndLocksBetweenLands) {
    const std::vector<kite::Node*> dots = group("node_Dots");
    // Fatal because the loop below indexes up to dot 197 without a check.
    ASSERT_EQ(dots.size(), 2U * (kStages - 1));
    for (int k = 0; k + 1 < kStages; ++k) {
        const kite::Vec2 a = stageAt(k);
        const kite::Vec2 b = stageAt(k + 1);
        const float length = std::hypot(b.x - a.x, b.y - a.y);
        float along[2] = {};
        for (int i = 0; i < 2; ++i) {
            const kite::Vec2 d = dots[static_cast<std::size_t>(2 * k + i)]->getPosition();
            // The dot product divided by the length gives how far along the road the dot lies from
            // stage k. With a at (0, 0), b at (300, 400) and a dot at (90, 120) it is (27000 +
            // 48000) / 500 = 150.
            along[i] = ((d.x - a.x) * (b.x - a.x) + (d.y - a.y) * (b.y - a.y)) / length;
            // The cross product divided by the length is the distance sideways from the line. The
            // dot at (90, 120) gives |36000 - 36000| / 500 = 0.
            const float off =
                std::fabs((d.x - a.x) * (b.y - a.y) - (d.y - a.y) * (b.x - a.x)) / length;
            EXPECT_LT(off, 1.0F) << "dot " << 2 * k + i << " is off the road";
            // Clear of both stage buttons.
            EXPECT_GT(along[i], kStageRadius * 0.8F) << "dot " << 2 * k + i;
            // 0.8 of the radius is 60 units, so a dot may reach 15 units into the square of the
            // button's picture. On a road of 500 units the dots must lie between 60 and 440.
            EXPECT_LT(along[i], length - kStageRadius * 0.8F) << "dot " << 2 * k + i;
        }
        EXPECT_LT(along[0], along[1]) << "dots of stage " << k << " swapped";
    }
    const std::vector<kite::Node*> locks = group("node_Lock");
    for (std::size_t k = 0; k < locks.size(); ++k) {
        const float y = locks[k]->getPositionY();
        // Lock 0 must stand higher than stage 9, the last of land 0, and lower than stage 10, the
        // first of land 1; lock 8 stands between stages 89 and 90.
        EXPECT_GT(y, stageAt(static_cast<int>(10 * k + 9)).y) << k;
        EXPECT_LT(y, stageAt(static_cast<int>(10 * k + 10)).y) << k;
    }
}

// The map is far too tall for one picture: tiles no taller than a screen cover it.
TEST_F(MapContent, TilesCoverTheMapWithoutGapsAndNoneIsTooBig) {
    const kite::Size inner = scroll_->getInnerContainerSize();
    std::vector<kite::Rect> tiles;
    for (kite::Node* tile : group("node_Map")) {
        auto* sprite = dynamic_cast<kite::Sprite*>(tile);
        ASSERT_NE(sprite, nullptr) << tile->getName();
        const kite::Rect box = sprite->getBoundingBox();
        EXPECT_LE(box.size.height, 1300.0F) << tile->getName();
        // Each tile is as wide as the map, so the check for gaps below follows the heights alone.
        EXPECT_FLOAT_EQ(box.size.width, inner.width) << tile->getName();
        tiles.push_back(box);
    }
    // The sweep below needs the tiles from the bottom up, and their order in the scene file is not
    // relied on.
    std::sort(tiles.begin(), tiles.end(),
              [](const kite::Rect& a, const kite::Rect& b) { return a.minY() < b.minY(); });
    float covered = 0.0F;
    for (const kite::Rect& tile : tiles) {
        // Tiles may overlap but not leave a gap: after one from 0 to 1300 the next may start at
        // 1300 or lower, not at 1301. The maximum below keeps a tile that ends inside an earlier
        // one from lowering the covered height.
        EXPECT_LE(tile.minY(), covered) << "a gap below " << tile.minY();
        covered = std::max(covered, tile.maxY());
    }
    // This also catches a map without tiles, where covered stays 0.
    EXPECT_GE(covered, inner.height);
}

TEST_F(MapContent, LandSignsAreNamedAfterTextsOfBothLanguages) {
    quibo::Localization korean;
    quibo::Localization english;
    ASSERT_TRUE(korean.loadLanguage("kr"));
    ASSERT_TRUE(english.loadLanguage("en"));
    const std::vector<kite::Node*> signs = group("node_Land");
    EXPECT_EQ(signs.size(), static_cast<std::size_t>(kLands));
    // The node's own name serves as the key of its text, so renaming a sign in the scene file
    // needs the same key in both languages.
    for (kite::Node* sign : signs) {
        EXPECT_NE(below<kite::Text>(sign, "text"), nullptr) << sign->getName();
        EXPECT_TRUE(korean.contains(sign->getName())) << sign->getName();
        EXPECT_TRUE(english.contains(sign->getName())) << sign->getName();
    }
}

// The map holds a stage's animation at its last frame for an open stage, and the cloud
// cover at its last frame once the clouds have parted; the lock's opening is played once
// and then removed.
TEST_F(MapContent, AnimationsEndInTheLooksTheMapHoldsThemAt) {
    // One node of an animation with its opacity at the first and at the last frame, from 0 for
    // hidden to 255 for opaque. What happens in between is not checked.
    struct Held {
        const char* file;
        const char* node;
        int firstOpacity;
        int lastOpacity;
    };
    const Held cases[] = {
        {"images/worldmap/node_stage.csb", "spriteClose", 255, 0},
        {"images/worldmap/node_stage.csb", "spriteOpen", 0, 255},
        {"images/worldmap/ani_cloud_new.csb", "cloud_0", 255, 0},
        {"images/worldmap/ani_cloud_new.csb", "cloud_6", 255, 0},
        {"images/worldmap/lock_open.csb", "spriteLock", 255, 0},
        {"images/ui/result_star.csb", "spriteStar", 0, 255},
    };
    for (const Held& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.node);
        // Loaded anew for each case, so no case starts from the frame an earlier one left behind.
        kite::SceneReader::Loaded loaded = kite::SceneReader::loadWithTimeline(c.file);
        ASSERT_TRUE(loaded.root);
        ASSERT_TRUE(loaded.timeline);
        kite::Node* node = loaded.root->findDescendantByName(c.node);
        ASSERT_NE(node, nullptr);
        loaded.timeline->gotoFrameAndPause(0);
        EXPECT_EQ(node->getOpacity(), c.firstOpacity);
        // Frames count from 0, so the duration itself is the number of the last frame: 60 for a
        // timeline of 60.
        loaded.timeline->gotoFrameAndPause(loaded.timeline->getDurationInFrames());
        EXPECT_EQ(node->getOpacity(), c.lastOpacity);
        loaded.root->cleanup();
    }
    auto lock = kite::SceneReader::loadTimeline("images/worldmap/lock.csb");
    ASSERT_TRUE(lock);
    EXPECT_GT(lock->getDurationInFrames(), 0);
}

// What one popup must hold. Texts and buttons are searched by name at any depth and must have the
// right type; nodes are given as paths from the root and only need to exist.
struct PopupNodes {
    const char* file;
    std::vector<const char*> texts;
    std::vector<std::pair<const char*, int>> buttons;  // and their tags, -1 for any
    std::vector<const char*> nodes;
};

TEST_F(MapContent, PopupsHoldEveryNodeTheMapFills) {
    const PopupNodes popups[] = {
        {"images/ui/popup_enter.csb",
         {"text_Title", "text_Mission", "textTalk", "textRanking"},
         {{"button_Start", 0}, {"button_Enter_Close", 1}, {"buttonRanking", -1}},
         {"sprite/spriteTalker", "sprite/spriteBalloon", "sprite/node_Star", "sprite/nodeTop3",
          "sprite/nodeNear"}},
        {"images/ui/popup_mission_complete.csb",
         {"textStage", "textTotal"},
         {{"button_Close", 1}, {"button_Retry", 5}, {"button_NextStage", 6}},
         {"spriteBG/spriteSuccessDeco", "spriteBG/spriteMissionSuccess",
          "spriteBG/spriteMissionFail", "spriteBG/spriteStarHole_0", "spriteBG/spriteStarHole_1",
          "spriteBG/spriteStarHole_2"}},
        {"images/worldmap/bonus.csb", {}, {{"button", -1}}, {"bonus/button"}},
        {"images/ui/nodeBuyConfirm.csb",
         {"text", "textTitle"},
         {{"buttonClose", -1}, {"buttonConfirm", -1}},
         {"spriteBG"}},
    };
    for (const PopupNodes& popup : popups) {
        SCOPED_TRACE(popup.file);
        kite::Node* root = show(popup.file);
        ASSERT_NE(root, nullptr);
        for (const char* text : popup.texts) {
            EXPECT_NE(below<kite::Text>(root, text), nullptr) << text;
        }
        for (const auto& [name, tag] : popup.buttons) {
            auto* button = below<kite::Button>(root, name);
            // Fatal because the tag is read from the button next; the popups after this one then
            // go unchecked.
            ASSERT_NE(button, nullptr) << name;
            if (tag >= 0) {
                EXPECT_EQ(button->getTag(), tag) << name;
            }
        }
        for (const char* path : popup.nodes) {
            EXPECT_NE(root->findByPath(path), nullptr) << path;
        }
    }
}

// A ranking row holds what the map fills it with, and the mission icons of a collect stage
// (three at most, 220 units apart from the sprite's middle less 280) stay on the popup.
TEST_F(MapContent, RankingRowsAndMissionIconsFitTheEntryPopup) {
    kite::Node* root = show("images/ui/popup_enter.csb");
    ASSERT_NE(root, nullptr);
    kite::Node* sprite = root->getChildByName("sprite");
    ASSERT_NE(sprite, nullptr);
    kite::Node* stars = sprite->getChildByName("node_Star");
    ASSERT_NE(stars, nullptr);
    EXPECT_GE(stars->getChildrenCount(), 3U);
    struct Rows {
        const char* group;
        const char* place;  // the medal of the top three, the place number of the others
    };
    for (const Rows rows : {Rows{"nodeTop3", "spriteMedal"}, Rows{"nodeNear", "textRank"}}) {
        kite::Node* node = sprite->getChildByName(rows.group);
        ASSERT_NE(node, nullptr) << rows.group;
        // Exactly three rows in each group, while the stars above may be more than three.
        ASSERT_EQ(node->getChildrenCount(), 3U) << rows.group;
        for (const auto& row : node->getChildren()) {
            for (const char* part : {rows.place, "textName", "textScore", "spriteAvatarBG"}) {
                EXPECT_NE(row->getChildByName(part), nullptr) << rows.group << " " << part;
            }
        }
    }
    EXPECT_NE(sprite->getChildByName("buttonRanking"), nullptr) << "found through the rows' parent";
    const float width = sprite->getContentSize().width;
    for (int i = 0; i < 3; ++i) {
        // The icons stand at the middle less 280, less 60 and plus 160. The first needs a sprite
        // wider than 680 to clear the left edge, the last one wider than 670 for its count to
        // clear the right edge.
        const float x = width / 2 - 280 + 220 * static_cast<float>(i);
        EXPECT_GT(x - 60, 0.0F) << i;
        EXPECT_LT(x + 60 + 25 + 90, width) << i;  // icon, multiply sign, count
    }
    EXPECT_LT(742.0F, sprite->getContentSize().height);
}

// Everything the map and its popups name in code, beyond what their scene files name.
TEST_F(MapContent, EveryAssetTheMapNamesIsBaked) {
    std::vector<std::string> names{
        "images/worldmap/stage_img/stage_nor.png",
        "images/worldmap/mark_quibo.png",
        "images/worldmap/mark_pantryol.png",
        "images/worldmap/bg_bulb.png",
        "images/worldmap/btn_plus_nor.png",
        "images/worldmap/btn_plus_sel.png",
        "images/ui/mark_new.png",
        "images/title/c_box_sel.png",
        "images/game/count_num.png",
        "images/game/default_num.png",
        "images/game/txt_multiple.png",
        "fonts/NanumBarunGothicBold.ttf",
        "sound/bgm_worldmap.mp3",
        "sound/fx_stage_open.wav",
        "sound/fx_stage_open.mp3",
        "sound/fx_select.mp3",
        "sound/fx_cancel.mp3",
        "sound/fx_star.wav",
        "sound/fx_bonus_open.mp3",
        "images/worldmap/bonus.csb",
        "images/worldmap/lock.csb",
        "images/worldmap/lock_open.csb",
        "images/worldmap/node_stage.csb",
        "images/worldmap/ani_cloud_new.csb",
    };
    for (int place = 1; place <= 3; ++place) {
        names.push_back(numbered("images/ui/rangking_%d.png", place));
    }
    for (int avatar = 0; avatar < 6; ++avatar) {
        names.push_back(numbered("images/title/avatar_%d.png", avatar));
    }
    // Taken from the stage table, so a new talker there needs a start picture before this test
    // passes.
    for (const std::string& talker : talkersOfTheStages()) {
        names.push_back("images/ui/start_" + talker + "_0.png");
    }
    for (int land = 0; land < kLands; ++land) {
        names.push_back(numbered("images/game/mission_block_%d.plist", land));
    }
    for (const std::string& name : names) {
        // Checks only that the file is there, not that it can be read as a picture or sound. Being
        // non-fatal, it lists all missing names in one run.
        EXPECT_TRUE(fs::exists(fs::path(QUIBO_RESOURCES_DIR) / name)) << name;
    }
}

}  // namespace
