// The stage screen's baked content: the scene files hold every node the stage looks up by
// name, with its tag and kind; every picture, sheet frame and sound the stage asks for by
// name exists; sheets describe frames that lie inside their pictures; each colour of a land
// is also its own shape.

#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "baked_scene_fixture.hpp"
#include "data/table_records.hpp"
#include "kite/core/scene.hpp"
#include "kite/files/files.hpp"
#include "kite/files/plist.hpp"
#include "kite/fx/particle_config.hpp"
#include "kite/gfx/sprite_frame_cache.hpp"
#include "kite/gfx/sprite_sheet.hpp"
#include "kite/gfx/texture_cache.hpp"
#include "kite/scenes/scene_reader.hpp"
#include "kite/testing/driver.hpp"
#include "kite/ui/button.hpp"
#include "kite/ui/text.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int kLands = 10;
constexpr int kColours = 5;
constexpr int kPieces = 6;  // the most pieces a stage may ask for

// Fills one or two numbers into a name: "block_%d_%d.png" with 2 and 3 gives "block_2_3.png". A
// pattern with a single %d ignores b. Patterns may hold at most two %d, and a result longer than
// 127 characters would be cut to fit the buffer.
std::string numbered(const char* pattern, int a, int b = 0) {
    char text[128];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(text, sizeof text, pattern, a, b);
#pragma GCC diagnostic pop
    return text;
}

// Each test using this fixture goes through the baked resources as the game finds them; show()
// adds the placing and the picture check for tests that need a scene on screen.
class StageContent : public quibo::testing::BakedSceneTest {
  protected:
    // A scene file shown as the game shows it, at the window centre, with every picture found.
    kite::Node* show(const std::string& file) { return showComplete(file, {.centred = true}); }
};

template <typename T>
T* below(kite::Node* parent, const std::string& name) {
    // The result is null if the parent is null, if no descendant has the name, or if the node
    // found is of another kind. A non-null result therefore proves both name and kind, and a
    // lookup under a missing panel fails its expectation without a crash.
    return parent == nullptr ? nullptr : dynamic_cast<T*>(parent->findDescendantByName(name));
}

kite::Rect boxOf(kite::Node* node) {
    return node->getBoundingBox();
}

TEST_F(StageContent, GameLayerHoldsEveryNodeTheStageLooksUp) {
    kite::Node* root = show("images/game/gameLayer.csb");
    ASSERT_NE(root, nullptr);
    EXPECT_NE(below<kite::Text>(root, "textScore"), nullptr);
    kite::Node* top = below<kite::Node>(root, "spriteTop");
    ASSERT_NE(top, nullptr);
    // Searching from spriteTop, not from the root, also checks the nesting: a spriteDouble
    // elsewhere in the scene would not do. The same holds for textMove and textGoal under their
    // own panels.
    EXPECT_NE(below<kite::Node>(top, "spriteDouble"), nullptr);
    kite::Node* moves = below<kite::Node>(root, "spriteMissionBG_0");
    kite::Node* goal = below<kite::Node>(root, "spriteMissionBG_1");
    EXPECT_NE(below<kite::Text>(moves, "textMove"), nullptr);
    EXPECT_NE(below<kite::Text>(goal, "textGoal"), nullptr);
    // The lookups above tolerate a null panel, but isVisible() below is called on it directly, so
    // the test has to stop here if it is missing.
    ASSERT_NE(goal, nullptr);
    EXPECT_FALSE(goal->isVisible()) << "the stage shows the goal panel only without a move limit";
    EXPECT_NE(below<kite::Button>(root, "button_Pause"), nullptr);
    EXPECT_NE(below<kite::Button>(root, "button_Skill"), nullptr);
    for (int item = 0; item < 4; ++item) {
        auto* button = below<kite::Button>(root, numbered("button_Item_%d", item));
        ASSERT_NE(button, nullptr) << item;
        // The item is told apart by the button's tag.
        EXPECT_EQ(button->getTag(), item);
        EXPECT_NE(button->getChildByName("spriteCountBack"), nullptr) << item;
    }
    kite::Node* movePlus = below<kite::Node>(root, "nodeMovePlus");
    kite::Node* change = below<kite::Node>(root, "nodeChange");
    ASSERT_NE(movePlus, nullptr);
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(movePlus->getChildrenCount(), 3U);  // one sprite per move added
    EXPECT_EQ(change->getChildrenCount(), 3U);    // one sprite per change left
}

// Root coordinates are the screen's: the board covers cells 120 units wide from
// (120, 760) on a 1200 x 2600 screen.
TEST_F(StageContent, ButtonsAndPanelsStayOffTheBoardAndApart) {
    kite::Node* root = show("images/game/gameLayer.csb");
    ASSERT_NE(root, nullptr);
    // The board is 960 units each way, eight cells of 120, so it covers x 120 to 1080 and y 760 to
    // 1720.
    const kite::Rect board{120, 760, 960, 960};
    // The goal panel, spriteMissionBG_1, is not in this list; the scene holds it hidden, as the
    // test above checks.
    std::vector<std::string> names{"spriteTop", "spriteMissionBG_0", "button_Pause",
                                   "button_Skill"};
    for (int item = 0; item < 4; ++item) {
        names.push_back(numbered("button_Item_%d", item));
    }
    std::vector<kite::Rect> boxes;
    for (const std::string& name : names) {
        kite::Node* node = root->findDescendantByName(name);
        // Stopping at a missing node also keeps names and boxes in step, so that names[i] in the
        // overlap message is the owner of boxes[i].
        ASSERT_NE(node, nullptr) << name;
        const kite::Rect box = boxOf(node);
        EXPECT_FALSE(box.intersects(board)) << name << " covers the board";
        EXPECT_GE(box.minX(), 0) << name;
        EXPECT_LE(box.maxX(), 1200) << name;
        // Each box is compared with those before it, so each pair is looked at once: eight names
        // make 28 pairs. The box joins the list after the loop, or it would be found to overlap
        // itself.
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_FALSE(box.intersects(boxes[i])) << name << " overlaps " << names[i];
        }
        boxes.push_back(box);
    }
}

// What one popup file must hold: names looked up as text nodes and names looked up as buttons. An
// empty list means that nothing of that kind is checked.
struct PopupNodes {
    const char* file;
    std::vector<const char*> texts;
    std::vector<const char*> buttons;
};

TEST_F(StageContent, PopupsHoldTheirTextsAndButtons) {
    const PopupNodes popups[] = {
        {"images/ui/popup_notice.csb", {"text_Title", "text_Text"}, {}},
        {"images/ui/popup_pause.csb", {"textTitle"}, {"buttonContinue", "buttonExit"}},
        {"images/ui/nodeNoMove.csb", {"text"}, {}},
    };
    for (const PopupNodes& popup : popups) {
        kite::Node* root = show(popup.file);
        ASSERT_NE(root, nullptr) << popup.file;
        for (const char* text : popup.texts) {
            EXPECT_NE(below<kite::Text>(root, text), nullptr) << popup.file << ": " << text;
        }
        for (const char* button : popup.buttons) {
            EXPECT_NE(below<kite::Button>(root, button), nullptr) << popup.file << ": " << button;
        }
    }
}

// Frames the stage makes sprites of by name, and the sheet they come from.
std::vector<std::pair<std::string, std::vector<std::string>>> framesTheStageUses() {
    // Each entry pairs a sheet with its frame names. The ten lands give two sheets each, and the
    // pieces, mission pieces and stage interface one each, 23 in all.
    std::vector<std::pair<std::string, std::vector<std::string>>> out;
    for (int land = 0; land < kLands; ++land) {
        // A land's block sheet needs 13 frames: these three backgrounds, then a plain and a
        // matching picture for each of the five colours.
        std::vector<std::string> blocks{"block_bg_0.png", "block_bg_1.png", "block_bg_2.png"};
        std::vector<std::string> icons;
        for (int c = 0; c < kColours; ++c) {
            blocks.push_back(numbered("block_%d_%d.png", land, c));
            blocks.push_back(numbered("block_%d_%d_matching.png", land, c));
            icons.push_back(numbered("mission_block_%d_%d.png", land, c));
        }
        out.emplace_back(numbered("images/game/block_%d.plist", land), blocks);
        out.emplace_back(numbered("images/game/mission_block_%d.plist", land), icons);
    }
    std::vector<std::string> pieces;
    // The blank slot comes on top of the numbered ones, so this sheet needs seven frames for six
    // pieces.
    std::vector<std::string> slots{"mission_piece_blank.png"};
    for (int i = 0; i < kPieces; ++i) {
        pieces.push_back(numbered("piece_%d_0.png", i));
        pieces.push_back(numbered("piece_%d_1.png", i));
        slots.push_back(numbered("mission_piece_%d.png", i));
    }
    out.emplace_back("images/game/piece.plist", pieces);
    out.emplace_back("images/game/mission_piece.plist", slots);
    out.emplace_back("images/game/game_ui.plist", std::vector<std::string>{"btn_skill_on.png",
                                                                           "btn_skill_on_glow.png",
                                                                           "time_gage_bg.png",
                                                                           "time_gage_bar.png",
                                                                           "txt_skill_nor.png",
                                                                           "txt_skill_on.png",
                                                                           "txt_combo_nor.png",
                                                                           "txt_combo_on.png",
                                                                           "big_combo.png",
                                                                           "fever.png",
                                                                           "fever_frame.png",
                                                                           "icon_check.png",
                                                                           "time_txt.png",
                                                                           "timebonus_txt.png",
                                                                           "score_up.png",
                                                                           "s.png",
                                                                           "change_2.png",
                                                                           "move_up.png",
                                                                           "time_up.png",
                                                                           "reset.png",
                                                                           "stop.png",
                                                                           "select.png",
                                                                           "lightning.png",
                                                                           "shape_change.png",
                                                                           "pop.png"});
    return out;
}

TEST_F(StageContent, EveryFrameTheStageNamesIsInItsSheet) {
    for (const auto& [sheet, frames] : framesTheStageUses()) {
        // A failed load ends the test here, since each lookup below would otherwise fail as well
        // and hide the real cause.
        ASSERT_TRUE(kite::loadSpriteSheet(sheet)) << sheet;
        for (const std::string& frame : frames) {
            EXPECT_NE(kite::SpriteFrameCache::instance().getSpriteFrameByName(frame), nullptr)
                << sheet << ": " << frame;
        }
        // Frames are looked up by name alone in one shared cache. Unloading the sheet before the
        // next one loads keeps a frame left over from one sheet from answering for a frame missing
        // in another.
        kite::unloadSpriteSheet(sheet);
    }
}

TEST_F(StageContent, EveryPictureAndSoundTheStageNamesIsBakedAndPreloaded) {
    std::vector<std::string> pictures{"images/game/top_cloud.png", "images/game/txt_multiple.png"};
    for (int land = 0; land < kLands; ++land) {
        pictures.push_back(numbered("images/game/play_bg_%d.png", land));
        pictures.push_back(numbered("images/game/play_object_%d.png", land));
        pictures.push_back(numbered("images/game/block_%d.png", land));
        pictures.push_back(numbered("images/game/mission_block_%d.png", land));
    }
    // Sheets are listed here by their picture, because the preload list is searched for the
    // picture's name and not for that of the plist.
    for (const char* sheetPicture :
         {"images/game/piece.png", "images/game/mission_piece.png", "images/game/game_ui.png"}) {
        pictures.emplace_back(sheetPicture);
    }
    // Pictures must pass two checks: the file exists, and the stage's list names it with exactly
    // the same path. If the list failed to load and stayed empty, each picture would be reported.
    // Sounds further down are checked for existence alone.
    std::vector<std::string> preload;
    quibo::loadNameList("data/filenames/game_filename.data", preload);
    for (const std::string& picture : pictures) {
        EXPECT_TRUE(kite::Files::instance().exists(picture)) << picture;
        EXPECT_NE(std::find(preload.begin(), preload.end(), picture), preload.end())
            << picture << " is not in the stage's preload list";
    }
    std::vector<std::string> sounds{"sound/bgm_stage_normal.mp3",
                                    "sound/bgm_stage_hurry.mp3",
                                    "sound/check.wav",
                                    "sound/move.wav",
                                    "sound/fx_block_matching.mp3",
                                    "sound/fx_fever.mp3",
                                    "sound/fx_glue_grow.mp3",
                                    "sound/fx_glue_hit.mp3",
                                    "sound/fx_lightning.mp3",
                                    "sound/fx_mission_complete.mp3",
                                    "sound/fx_mission_fail.mp3",
                                    "sound/fx_result_star.mp3",
                                    "sound/fx_select.mp3",
                                    "sound/fx_skill_ready.mp3",
                                    "sound/fx_warning.mp3"};
    // Combo sounds count from 1, unlike the items and lands below, which count from 0.
    for (int level = 1; level <= 4; ++level) {
        sounds.push_back(numbered("sound/fx_combo_%d.mp3", level));
    }
    for (int item = 0; item < 4; ++item) {
        sounds.push_back(numbered("sound/fx_item_use_%d.mp3", item));
    }
    for (int land = 0; land < kLands; ++land) {
        sounds.push_back(numbered("sound/fx_skill_use_%d.mp3", land));
    }
    for (const std::string& sound : sounds) {
        EXPECT_TRUE(kite::Files::instance().exists(sound)) << sound;
    }
}

// The width and height a PNG's header gives.
std::pair<int, int> pngSize(const std::string& name) {
    const auto bytes = kite::Files::instance().readBytes(name);
    // The eight-byte signature, the first chunk's length and its type fill bytes 0 to 15; width
    // and height follow in four bytes each. So 24 bytes are the least that hold both. A missing or
    // shorter file gives a size of zero, which the caller's check on the width catches.
    if (!bytes || bytes->size() < 24) {
        return {0, 0};
    }
    // PNG stores numbers with the highest byte first: the bytes 0, 0, 4, 0 make 4 * 256 = 1024.
    const auto word = [&](std::size_t at) {
        return static_cast<int>(((*bytes)[at] << 24U) | ((*bytes)[at + 1] << 16U) |
                                ((*bytes)[at + 2] << 8U) | (*bytes)[at + 3]);
    };
    return {word(16), word(20)};
}

// Finds the sheets by walking the baked tree, so a newly added sheet is checked without being
// listed here. Names are made relative to the resource root, with forward slashes, because that is
// the form in which they are loaded again.
std::vector<std::string> bakedSheets() {
    std::vector<std::string> out;
    const fs::path root = QUIBO_RESOURCES_DIR;
    for (const auto& entry : fs::recursive_directory_iterator(root / "images")) {
        if (entry.path().extension() != ".plist") {
            continue;
        }
        const std::string name = entry.path().lexically_relative(root).generic_string();
        const kite::PlistResult plist = kite::loadPlist(kite::Files::instance(), name);
        // Particle effects are plists too; a top-level "frames" entry tells a sheet from them. A
        // plist that gives no value is passed over.
        if (plist.value && plist.value->find("frames") != nullptr) {
            out.push_back(name);
        }
    }
    return out;
}

TEST_F(StageContent, EverySheetFrameLiesInsideItsPicture) {
    const std::vector<std::string> sheets = bakedSheets();
    // Two sheets for each of ten lands and three shared ones make 23. Without this floor, a walk
    // that found nothing would let the loop below pass with no frame checked.
    ASSERT_GE(sheets.size(), 2U * kLands + 3U);
    for (const std::string& name : sheets) {
        const kite::PlistResult plist = kite::loadPlist(kite::Files::instance(), name);
        ASSERT_TRUE(plist.value) << name;
        const kite::SpriteSheetParse parsed = kite::parseSpriteSheet(*plist.value);
        ASSERT_TRUE(parsed.sheet) << name << ": " << parsed.error;
        // The size comes from the picture's own header, not from the plist, so a plist that no
        // longer matches its picture is caught.
        const auto [w, h] = pngSize(parsed.sheet->texture);
        ASSERT_GT(w, 0) << parsed.sheet->texture;
        for (const kite::SheetFrame& frame : parsed.sheet->frames) {
            EXPECT_GE(frame.rect.origin.x, 0) << name << ": " << frame.name;
            EXPECT_GE(frame.rect.origin.y, 0) << name << ": " << frame.name;
            // A frame may end exactly on the picture's edge: one starting at x 904 and 120 wide
            // ends at 1024, which still fits a picture 1024 wide.
            EXPECT_LE(frame.rect.maxX(), w) << name << ": " << frame.name;
            EXPECT_LE(frame.rect.maxY(), h) << name << ": " << frame.name;
        }
    }
}

using Surface = std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)>;

// Which pixels of a frame are covered (alpha above half), the glow aside.
std::vector<bool> silhouette(cairo_surface_t* sheet, const kite::Rect& rect) {
    // Gives one flag per pixel, row after row, so pixel (x, y) stands at y * width + x. Two
    // silhouettes can be compared index by index if their frames have the same size. The frame
    // must lie inside the sheet, as the pixel reads are not bounds-checked, and the sheet must
    // hold four bytes per pixel.
    const int stride = cairo_image_surface_get_stride(sheet);
    const unsigned char* data = cairo_image_surface_get_data(sheet);
    std::vector<bool> out;
    for (int y = 0; y < static_cast<int>(rect.size.height); ++y) {
        for (int x = 0; x < static_cast<int>(rect.size.width); ++x) {
            const int px = static_cast<int>(rect.origin.x) + x;
            const int py = static_cast<int>(rect.origin.y) + y;
            // ARGB32 in native order: alpha is the top byte of each 32-bit pixel.
            std::uint32_t pixel = 0;
            // Rows are found by stride, since cairo may pad them beyond width * 4. Copying the
            // four bytes reads the pixel without treating the byte buffer as an array of integers.
            std::memcpy(&pixel, data + py * stride + px * 4, 4);
            // Alpha of 129 and up counts as covered; 128 and below, such as a faint glow or a soft
            // edge, does not.
            out.push_back((pixel >> 24U) > 128U);
        }
    }
    return out;
}

// Colour-blind players tell blocks apart by shape: the silhouettes of any two colours of a
// land differ in more than an eighth of the pixels either covers, and the matching picture is a
// glow of the same size class centred on the block.
TEST_F(StageContent, EachColourOfALandHasItsOwnShapeAndACentredGlow) {
    for (int land = 0; land < kLands; ++land) {
        const std::string name = numbered("images/game/block_%d.plist", land);
        const kite::PlistResult plist = kite::loadPlist(kite::Files::instance(), name);
        ASSERT_TRUE(plist.value) << name;
        const kite::SpriteSheetParse parsed = kite::parseSpriteSheet(*plist.value);
        ASSERT_TRUE(parsed.sheet) << name;
        // Cairo opens the picture itself and needs a real file path, so the resource name is
        // resolved first.
        const auto path = kite::Files::instance().fullPathFor(parsed.sheet->texture);
        ASSERT_TRUE(path);
        Surface sheet(cairo_image_surface_create_from_png(path->c_str()), cairo_surface_destroy);
        ASSERT_EQ(cairo_surface_status(sheet.get()), CAIRO_STATUS_SUCCESS);
        // Finds a frame by its name, or gives null. The pointer leads into the parsed sheet and is
        // good for as long as that sheet lives, which is this land's pass through the loop.
        const auto frame = [&](const std::string& frameName) -> const kite::SheetFrame* {
            for (const auto& f : parsed.sheet->frames) {
                if (f.name == frameName) {
                    return &f;
                }
            }
            return nullptr;
        };
        std::vector<std::vector<bool>> shapes;
        for (int c = 0; c < kColours; ++c) {
            const kite::SheetFrame* block = frame(numbered("block_%d_%d.png", land, c));
            const kite::SheetFrame* glow = frame(numbered("block_%d_%d_matching.png", land, c));
            ASSERT_NE(block, nullptr);
            ASSERT_NE(glow, nullptr);
            // The fixed size matters to the comparison below as well: all five silhouettes then
            // have 120 * 120 = 14400 flags, and the loop over the first one's length fits the
            // others.
            EXPECT_EQ(block->rect.size.width, 120);
            EXPECT_EQ(block->rect.size.height, 120);
            // The stage lowers the glow by half the difference in height, in whole units.
            const float extra = glow->rect.size.height - block->rect.size.height;
            EXPECT_GT(extra, 0);
            // Half the difference must be whole: a glow 160 high is lowered by 20, whereas one 161
            // high would sit half a unit off centre.
            EXPECT_EQ(static_cast<int>(extra) % 2, 0);
            shapes.push_back(silhouette(sheet.get(), block->rect));
        }
        // Starting b after a takes each pair once and leaves out a colour against itself: ten
        // pairs for five colours.
        for (int a = 0; a < kColours; ++a) {
            for (int b = a + 1; b < kColours; ++b) {
                std::size_t differ = 0;
                std::size_t either = 0;
                for (std::size_t i = 0; i < shapes[0].size(); ++i) {
                    // The first sum counts pixels covered by exactly one of the two shapes, the
                    // second those covered by at least one. Measuring against the second keeps the
                    // empty corners of the frame from counting as likeness.
                    differ += shapes[a][i] != shapes[b][i] ? 1 : 0;
                    either += shapes[a][i] || shapes[b][i] ? 1 : 0;
                }
                // If 8000 pixels are covered by either shape, more than 1000 must differ. Two
                // blank frames give 0 > 0, which fails, so empty pictures cannot pass as distinct.
                EXPECT_GT(differ, either / 8)
                    << "land " << land << ": colours " << a << " and " << b << " look alike";
            }
        }
    }
}

// A special block's name and its animations. The name is used twice in the path, as the folder and
// within the file name, so it must match both.
struct SpecialKind {
    const char* name;
    std::vector<const char*> animations;
};

// The special blocks' animations are scene files whose timelines the stage plays: each has
// frames to play (its length in frames is the animation's time) and shows only pictures the
// tree holds.
TEST_F(StageContent, EverySpecialBlockAnimationHasATimeline) {
    const SpecialKind kinds[] = {
        {"toggle", {"nor", "touch"}},         {"glue", {"nor", "hit", "pop", "grow_0", "grow_1"}},
        {"rainbow", {"nor", "touch", "pop"}}, {"pantryol", {"nor", "pop"}},
        {"lightning", {"nor", "pop"}},
    };
    for (const SpecialKind& kind : kinds) {
        for (const char* animation : kind.animations) {
            // For "glue" and "grow_0" this gives
            // images/game/block_special/glue/block_glue_grow_0.csb.
            const std::string file = std::string("images/game/block_special/") + kind.name +
                                     "/block_" + kind.name + "_" + animation + ".csb";
            // The timeline is loaded apart from the nodes, and the file is then shown as well: a
            // scene can have all its pictures and still have nothing to play.
            auto timeline = kite::SceneReader::loadTimeline(file);
            ASSERT_TRUE(timeline) << file;
            EXPECT_GT(timeline->getDurationInFrames(), 0) << file;
            EXPECT_NE(show(file), nullptr);
        }
    }
    // The skill's change mark lies outside the special blocks' folders, so the loop does not reach
    // it. It is checked for its timeline alone and is not shown.
    auto mark = kite::SceneReader::loadTimeline("images/game/skill/change_box.csb");
    ASSERT_TRUE(mark);
    EXPECT_GT(mark->getDurationInFrames(), 0);
}

TEST_F(StageContent, EveryParticleEffectTheStageNamesIsUsable) {
    std::vector<std::string> effects{
        "images/game/block_normal.plist",
        "images/particle/explosion.plist",
        "images/game/btn_skill.plist",
        "images/game/skill_ui.plist",
        "images/game/skill/particle_skill_stop.plist",
        "images/game/block_special/glue/block_glue_pop.plist",
        "images/game/block_special/rainbow/block_rainbow_pop.plist",
        "images/game/block_special/pantryol/block_pantryol_pop.plist",
        "images/game/block_special/lightning/block_lightning_pop_0.plist",
        "images/game/block_special/lightning/block_lightning_pop_1.plist"};
    for (int level = 1; level <= 4; ++level) {
        effects.push_back(numbered("images/game/block_combo_%d.plist", level));
    }
    for (const std::string& effect : effects) {
        // The file has to load as a plist before it can be read as a particle effect. Each step is
        // asserted before its result is used, and a failure prints that step's own error, which
        // tells a broken file from a wrong setting.
        const kite::PlistResult plist = kite::loadPlist(kite::Files::instance(), effect);
        ASSERT_TRUE(plist.value) << effect << ": " << plist.error;
        const kite::ParticleConfigParse parsed = kite::parseParticleConfig(*plist.value);
        ASSERT_TRUE(parsed.config) << effect << ": " << parsed.error;
        // An effect can be read without its picture being there, so the texture it names is looked
        // up separately.
        EXPECT_TRUE(kite::Files::instance().exists(parsed.config->texture)) << effect;
    }
}

}  // namespace
