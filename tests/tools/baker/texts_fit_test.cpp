// Every localized text a screen puts over a picture of fixed size fits on that picture, in
// both languages: laid out by the engine in the scene file's own font, size and wrapping area,
// as the game shows it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bake_fixture.hpp"
#include "baked_scene_fixture.hpp"
#include "data/localization.hpp"
#include "kite/core/scene.hpp"
#include "kite/files/files.hpp"
#include "kite/scenes/scene_reader.hpp"
#include "kite/testing/driver.hpp"
#include "kite/ui/button.hpp"
#include "kite/ui/text.hpp"
#include "tsv.hpp"

namespace quibo {
namespace {

// Room kept free between a text and the edge of the picture under it: the pictures' rims.
constexpr float kRim = 12.0F;

struct TextOnPicture {
    const char* file;
    const char* text;     // a text widget, or a button whose title is set
    const char* picture;  // the node it is shown over; the button itself for a title
    std::vector<const char*> keys;
};

const TextOnPicture kTexts[] = {
    {"images/ui/nodeNoMove.csb", "text", "spriteBG", {"NO_MOVE"}},
    {"images/ui/popup_pause.csb", "textTitle", "spriteBG", {"PAUSE"}},
    {"images/ui/popup_pause.csb", "buttonContinue", "buttonContinue", {"PAUSE_CONTINUE"}},
    {"images/ui/popup_pause.csb", "buttonExit", "buttonExit", {"PAUSE_EXIT"}},
    {"images/ui/popup_notice.csb", "text_Title", "spriteBG", {"MISSION_SUCCESS", "MISSION_FAIL"}},
    {"images/ui/popup_notice.csb", "text_Text", "spriteBG", {"STAGE_CLEAR", "STAGE_FAIL"}},
    {"images/ui/node_warning.csb", "textTitle", "spritePopup", {"NOTICE"}},
    {"images/ui/node_warning.csb", "text", "spritePopup", {"INTERNET_ERROR"}},
    {"images/ui/node_warning.csb", "button", "button", {"OK"}},
    {"images/game/gameLayer.csb", "textMove", "spriteMovesBox", {"MOVE"}},
    {"images/game/gameLayer.csb", "textGoal", "spriteGoalBox", {"GOAL"}},
    {"images/ui/popup_enter.csb", "text_Title", "sprite", {"STAGE"}},
    {"images/ui/popup_enter.csb",
     "text_Mission",
     "spriteMission",
     {"MISSION_0", "MISSION_1", "MISSION_2", "MISSION_3"}},
    {"images/ui/popup_enter.csb", "textRanking", "spriteRanking", {"RANKING"}},
    {"images/ui/popup_enter.csb", "buttonRanking", "buttonRanking", {"MY_RANKING"}},
    {"images/ui/popup_enter.csb", "button_Start", "button_Start", {"START", "RETRY"}},
    {"images/ui/popup_mission_complete.csb", "textStage", "spriteBG", {"STAGE"}},
    {"images/ui/popup_mission_complete.csb", "button_Retry", "button_Retry", {"RETRY"}},
    {"images/ui/popup_mission_complete.csb",
     "button_NextStage",
     "button_NextStage",
     {"NEXT_STAGE"}},
    {"images/ui/nodeBuyConfirm.csb", "textTitle", "spriteBG", {"NOTICE"}},
    {"images/ui/nodeBuyConfirm.csb", "text", "spriteBG", {"NO_BULB"}},
    {"images/ui/nodeBuyConfirm.csb", "buttonConfirm", "buttonConfirm", {"OK"}},
    {"images/ui/popup_option.csb", "textTitle", "spriteBG", {"OPTION"}},
    {"images/ui/popup_option.csb", "textBGM", "spriteRowBGM", {"BGM"}},
    {"images/ui/popup_option.csb", "textFX", "spriteRowFX", {"FX"}},
    {"images/ui/popup_option.csb", "buttonLogout", "buttonLogout", {"GET_MEMBERSHIP", "LOGOUT"}},
    {"images/ui/popup_option.csb", "buttonLogin", "buttonLogin", {"LOGIN"}},
    {"images/ui/nodeBuyConfirm.csb",
     "text",
     "spriteBG",
     {"MAX_ITEM", "PURCHASE_OK", "PURCHASE_FAIL"}},
    {"images/ui/popup_invention.csb", "textTitle", "spriteBG", {"INVENTIONS"}},
    {"images/ui/popup_invention_detail.csb", "button", "button", {"OK"}},
    {"images/ui/popup_shop.csb", "textTitle", "spriteBG", {"SHOP"}},
    {"images/ui/popup_shop.csb", "buttonItem", "buttonItem", {"ITEM"}},
    {"images/ui/popup_shop.csb", "buttonBulb", "buttonBulb", {"BULB"}},
    {"images/ui/popup_shop.csb", "buttonSpecial", "buttonSpecial", {"SPECIAL"}},
    {"images/ui/popup_shop.csb", "buttonItemBuy", "buttonItemBuy", {"BUY"}},
    {"images/ui/popup_shop.csb", "button", "button", {"BUY"}},
    {"images/ui/popup_shop.csb",
     "textItemName",
     "imageItemPage",
     {"ITEM_ARROW_NAME", "ITEM_CLOCK_NAME", "ITEM_GLASSES_NAME", "ITEM_BOMB_NAME"}},
    {"images/ui/popup_shop.csb",
     "textItemExplain",
     "imageItemPage",
     {"ITEM_ARROW_EXPLAIN", "ITEM_CLOCK_EXPLAIN", "ITEM_GLASSES_EXPLAIN", "ITEM_BOMB_EXPLAIN"}},
    {"images/ui/popup_shop.csb", "textSpecialName", "imageSpecialPage", {"WINTER_NAME"}},
    {"images/ui/popup_shop.csb", "textSpecialExplain", "imageSpecialPage", {"WINTER_EXPLAIN"}},
    {"images/ui/nodeBuyItemDetail.csb",
     "textExplain",
     "spriteBG",
     {"ITEM_ARROW_EXPLAIN", "ITEM_CLOCK_EXPLAIN", "ITEM_GLASSES_EXPLAIN", "ITEM_BOMB_EXPLAIN"}},
    {"images/worldmap/node_worldmap.csb",
     "text",
     "LAND_0",
     {"LAND_0", "LAND_1", "LAND_2", "LAND_3", "LAND_4", "LAND_5", "LAND_6", "LAND_7", "LAND_8",
      "LAND_9"}},
};

// A rectangle of the node's own space in world space (no rotation in these files).
kite::Rect worldBox(const kite::Node& node, kite::Rect local) {
    const kite::Vec2 a = node.convertToWorldSpace(local.origin);
    const kite::Vec2 b =
        node.convertToWorldSpace({local.maxX(), local.origin.y + local.size.height});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

// What a label's text covers in world space: its laid-out size around the label's middle
// (every text here is centred both ways).
kite::Rect coveredBy(const kite::Label& label) {
    const kite::Size box = label.getContentSize();
    const kite::Size text = label.getTextSize();
    return worldBox(label, {(box.width - text.width) / 2.0F, (box.height - text.height) / 2.0F,
                            text.width, text.height});
}

class TextsFit : public quibo::testing::BakedSceneTest {
  protected:
    // The scene file at the window centre, as the game places it.
    kite::Node* show(const std::string& file) {
        return BakedSceneTest::show(file, {.centred = true});
    }

    void expectFits(const std::string& file, const char* textNode, const char* pictureNode,
                    const std::string& shown);
};

kite::Label* labelOf(kite::Node* node, const std::string& text) {
    if (auto* widget = dynamic_cast<kite::Text*>(node)) {
        widget->setString(text);
        return widget->getLabel();
    }
    if (auto* button = dynamic_cast<kite::Button*>(node)) {
        button->setTitleText(text);
        return button->getTitleLabel();
    }
    return nullptr;
}

// Lays `shown` out in the scene file's text node and checks it stays on the picture node.
void TextsFit::expectFits(const std::string& file, const char* textNode, const char* pictureNode,
                          const std::string& shown) {
    SCOPED_TRACE(file + " " + textNode + ": " + shown);
    kite::Node* root = show(file);
    ASSERT_NE(root, nullptr);
    kite::Node* node = root->findDescendantByName(textNode);
    kite::Node* picture = root->findDescendantByName(pictureNode);
    ASSERT_NE(node, nullptr);
    ASSERT_NE(picture, nullptr);
    kite::Label* label = labelOf(node, shown);
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(label->hasFont());
    // A wrapping area holds all of its lines.
    const kite::Size area = label->getDimensions();
    if (area.height > 0.0F) {
        EXPECT_LE(label->getTextSize().height, area.height);
    }
    const kite::Rect on = coveredBy(*label);
    const kite::Size size = picture->getContentSize();
    const kite::Rect room =
        worldBox(*picture, {kRim, kRim, size.width - 2 * kRim, size.height - 2 * kRim});
    EXPECT_GE(on.minX(), room.minX())
        << "wider than its picture by " << on.size.width - room.size.width;
    EXPECT_LE(on.maxX(), room.maxX());
    EXPECT_GE(on.minY(), room.minY());
    EXPECT_LE(on.maxY(), room.maxY());
    // Nor off the screen.
    EXPECT_GE(on.minX(), 0.0F);
    EXPECT_LE(on.maxX(), 1200.0F);
}

TEST_F(TextsFit, EveryTextStaysOnItsPictureInBothLanguages) {
    kite::Files::instance().setAssetRoot(QUIBO_RESOURCES_DIR);
    Localization korean;
    Localization english;
    ASSERT_TRUE(korean.loadLanguage("kr"));
    ASSERT_TRUE(english.loadLanguage("en"));
    for (const TextOnPicture& entry : kTexts) {
        for (const char* key : entry.keys) {
            for (const Localization* language : {&korean, &english}) {
                expectFits(entry.file, entry.text, entry.picture, language->text(key));
            }
        }
    }
}

// The loading screen's tips come from their own table, in both languages.
TEST_F(TextsFit, EveryLoadingTipStaysInItsAreaInBothLanguages) {
    baker::Diagnostics diagnostics;
    const std::optional<baker::TsvTable> tips =
        baker::parseTsv(baker::testing::readText(std::filesystem::path(QUIBO_CONTENT_DIR) /
                                                 "data/loading_tips.tsv"),
                        "loading_tips.tsv", diagnostics);
    ASSERT_TRUE(tips);
    ASSERT_FALSE(tips->rows.empty());
    for (const char* column : {"tipKr", "tipEn"}) {
        const int at = tips->columnIndex(column);
        ASSERT_GE(at, 0) << column;
        for (const baker::TsvRow& row : tips->rows) {
            expectFits("images/loading/loading_2.csb", "text", "spriteLoadingBG",
                       row.cells[static_cast<std::size_t>(at)]);
        }
    }
}

}  // namespace
}  // namespace quibo
