// The invention collection on the baked tree: owned and unowned slots, the "new" mark going
// when it opens, the detail popup (in both languages, one at a time, closing back to the
// collection), and the content behind it: every invention with both languages, its flag, its
// pictures and its descriptions.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "kite/scenes/scene_reader.hpp"
#include "kite/ui/text.hpp"
#include "worldmap/map_fixture.hpp"

#ifdef QUIBO_RESOURCES_DIR

namespace quibo::testing {
namespace {

// The story's order: the k-th invention a player gets is row k.
const std::vector<std::string> kStoryOrder = {
    "sundial",         "rain_gauge",   "abacus",         "paper",          "turtle_ship",
    "compass",         "metal_type",   "printing_press", "pendulum_clock", "telescope",
    "hot_air_balloon", "steam_engine", "battery",        "light_bulb",     "phonograph",
    "telephone",       "bicycle",      "airplane",       "television",     "computer"};

// The cast gives null for a null node and for a node that is not a Text alike, and both come back
// as the empty string. A child lookup that found nothing therefore fails as a text mismatch and
// does not crash the test.
std::string textOf(const kite::Node* node) {
    if (const auto* text = dynamic_cast<const kite::Text*>(node)) {
        return text->getString();
    }
    return {};
}

// The key of the sprite's texture, which the tests compare with a path under the resources. A null
// node, a node of another type and a sprite without a texture all give the empty string.
std::string pictureOf(const kite::Node* node) {
    const auto* sprite = dynamic_cast<const kite::Sprite*>(node);
    return sprite != nullptr && sprite->getTexture() ? sprite->getTexture()->getKey() : "";
}

class InventionPopupTest : public MapTest {
  protected:
    // Opens the map with `owned` inventions and taps through to the collection. The language and
    // the counts are set after the engine starts but before openMap, so that the map is built from
    // them; the half second at the end lets the popup finish opening.
    WorldMapScene& openCollection(int owned, const char* language = "en") {
        startEngine();
        Globals::getInstance()->language = language;
        data().loadLanguage(language);
        data().clearedStages = 30;
        data().nowStage = 30;
        data().inventionCount = owned;
        WorldMapScene& map = openMap();
        tapMainButton(map, TAG_INVENTION);
        stepSeconds(0.5F);
        return map;
    }
    // Returns straight after the tap, so the loop does not go on over the buttons once the touch
    // has been handled. A missing tag is recorded as a failure but does not stop the test, so the
    // caller's later checks fail as well.
    void tapMainButton(WorldMapScene& map, int tag) {
        for (const auto& button : map.mainButtons()) {
            if (button->getTag() == tag) {
                tap(button.get());
                return;
            }
        }
        ADD_FAILURE() << "no main button with tag " << tag;
    }
    // rfind with position 0 can match only at the start, so this is a prefix test. The result
    // keeps the container's child order, and the tests take the place in it as the invention's
    // index.
    std::vector<kite::Ptr<kite::Node>> slots(WorldMapScene& map) {
        std::vector<kite::Ptr<kite::Node>> found;
        for (const auto& child : map.collectionScroll()->getInnerContainer()->getChildren()) {
            if (child->getName().rfind("slot_", 0) == 0) {
                found.push_back(child);
            }
        }
        return found;
    }
    // The buttons lie beside the slots in the same container, not inside them, and are told apart
    // by type and tag. An invention that is not owned has no button, so nullptr is an expected
    // answer here.
    kite::Button* inventionButton(WorldMapScene& map, int index) {
        for (const auto& child : map.collectionScroll()->getInnerContainer()->getChildren()) {
            auto* button = dynamic_cast<kite::Button*>(child.get());
            if (button != nullptr && button->getTag() == index) {
                return button;
            }
        }
        return nullptr;
    }
    // Brings slot `index` into the scrolled view and touches its button.
    void touchInvention(WorldMapScene& map, int index) {
        kite::Button* button = inventionButton(map, index);
        // A failed ASSERT returns from this helper alone and the test goes on after the call, so
        // callers check the detail popup themselves.
        ASSERT_NE(button, nullptr) << index;
        // The handler is called directly with the end of a touch. It is reached even while the
        // scroll view is disabled, and the second-touch test relies on that.
        map.selectInvention(button, kite::TouchEventType::Ended);
        stepSeconds(0.5F);
    }
};

// How many inventions the player has been given and how many buttons that must produce. The two
// differ when the count passes the number of slots: 25 owned still gives 20 buttons.
struct OwnedCase {
    int owned;
    std::size_t buttons;
};

class OwnedSlotsTest : public InventionPopupTest,
                       public ::testing::WithParamInterface<OwnedCase> {};

TEST_P(OwnedSlotsTest, OwnedSlotsShowTheirInventionAndTheOthersHideIt) {
    const OwnedCase c = GetParam();
    {
        WorldMapScene& map = openCollection(c.owned);
        ASSERT_NE(map.collectionScroll(), nullptr);
        const auto shown = slots(map);
        // This has to stop the test on a mismatch, because the loop below uses the slot's index to
        // read inventionList.
        ASSERT_EQ(shown.size(), data().inventionList.size());
        std::size_t buttons = 0;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const InventionData& invention = *data().inventionList[i];
            const kite::Node* slot = shown[i].get();
            // With 5 owned, slots 0 to 4 are open and 5 to 19 are hidden; with 25, the comparison
            // holds for all twenty.
            const bool owned = static_cast<int>(i) < c.owned;
            EXPECT_EQ(slot->getChildByName("sprite")->getTag(), static_cast<int>(i));
            EXPECT_EQ(slot->getChildByName("spriteNational")->isVisible(), owned) << i;
            EXPECT_EQ(slot->getChildByName("textName")->isVisible(), owned) << i;
            // The name is compared for hidden slots too: a slot that is not owned carries its
            // invention's name and merely keeps it invisible.
            EXPECT_EQ(textOf(slot->getChildByName("textName")), invention.titleEn) << i;
            EXPECT_EQ(
                pictureOf(slot->getChildByName("sprite")),
                owned ? "images/ui/collectionbox_nor.png" : "images/ui/collectionbox_dis.png");
            kite::Button* button = inventionButton(map, static_cast<int>(i));
            EXPECT_EQ(button != nullptr, owned) << i;
            if (button != nullptr) {
                ++buttons;
                // Button and slot share a parent, so their positions can be compared directly. A
                // button placed elsewhere would open the wrong invention for the slot the player
                // sees.
                EXPECT_EQ(button->getPosition(), slot->getPosition());
            }
        }
        EXPECT_EQ(buttons, c.buttons);
        EXPECT_EQ(textOf(findNode(map.popupNode(), "textTitle")), data().text("INVENTIONS"));
        EXPECT_FALSE(map.isMapEnabled());
    }
}

// None owned, some, and more than there are slots (every slot owned).
INSTANTIATE_TEST_SUITE_P(Counts, OwnedSlotsTest,
                         ::testing::Values(OwnedCase{0, 0}, OwnedCase{5, 5}, OwnedCase{25, 20}));

TEST_F(InventionPopupTest, OpeningTheCollectionTakesTheNewMarkAwayForGood) {
    startEngine();
    data().clearedStages = 5;
    data().nowStage = 5;
    data().inventionCount = 1;
    // Set before the map opens, so that the map comes up with the mark already on its button.
    data().newInventionMark = true;
    WorldMapScene& map = openMap();
    kite::Widget* inventions = nullptr;
    for (const auto& button : map.mainButtons()) {
        // Keeps the pointer found so far when the tag differs, so one match anywhere in the list
        // is enough.
        inventions = button->getTag() == TAG_INVENTION ? button.get() : inventions;
    }
    ASSERT_NE(inventions, nullptr);
    // The mark is a sibling of the button, hence the lookup through the parent. Without this check
    // the later nullptr would also pass on a map that never had a mark.
    ASSERT_NE(inventions->getParent()->getChildByTag(kNewMarkTag), nullptr);
    tapMainButton(map, TAG_INVENTION);
    stepSeconds(0.5F);
    EXPECT_EQ(inventions->getParent()->getChildByTag(kNewMarkTag), nullptr);
    // The node is what the player sees and the flag is what the game data remembers; removing the
    // node alone would leave the data still announcing something new.
    EXPECT_FALSE(data().newInventionMark);
    EXPECT_EQ(soundsPlayed("fx_select"), 1U);
    // Closed and opened again: still no mark.
    tap(map.collectionCloseButton());
    stepSeconds(0.5F);
    EXPECT_EQ(map.popupNode(), nullptr);
    EXPECT_TRUE(map.isMapEnabled());
    tapMainButton(map, TAG_INVENTION);
    stepSeconds(0.5F);
    EXPECT_EQ(inventions->getParent()->getChildByTag(kNewMarkTag), nullptr);
}

struct DetailCase {
    const char* language;
    int index;
};

class DetailLanguageTest : public InventionPopupTest,
                           public ::testing::WithParamInterface<DetailCase> {};

TEST_P(DetailLanguageTest, TheDetailShowsTheInventionInThePlayersLanguage) {
    const DetailCase c = GetParam();
    {
        // All twenty are owned, so the index of either case has a button to touch.
        WorldMapScene& map = openCollection(20, c.language);
        touchInvention(map, c.index);
        ASSERT_TRUE(map.isDetailOpen());
        kite::Node* detail = map.detailPopup();
        ASSERT_NE(detail, nullptr);
        const InventionData& invention = *data().inventionList[static_cast<std::size_t>(c.index)];
        // A language other than "en" is checked against the Korean fields, which suits the two
        // cases used here.
        const bool english = std::string(c.language) == "en";
        EXPECT_EQ(textOf(findNode(detail, "textTitle")),
                  english ? invention.titleEn : invention.titleKr);
        EXPECT_EQ(textOf(findNode(detail, "textAge")), english ? invention.ageEn : invention.ageKr);
        // The picture's name is built from the image code, while flagImage below is already a
        // whole file name. Index 13 is light_bulb, which gives
        // images/invention/light_bulb_detail.png.
        EXPECT_EQ(pictureOf(findNode(detail, "spriteDetail")),
                  "images/invention/" + invention.imageCode + "_detail.png");
        EXPECT_EQ(pictureOf(findNode(detail, "spriteNational")),
                  "images/invention/" + invention.flagImage);
        // The description of the language, its top at the top of the scrolled area.
        auto* scroll = dynamic_cast<kite::ScrollView*>(findNode(detail, "scrollView"));
        ASSERT_NE(scroll, nullptr);
        // The expected words come from the description's own scene file, so the test follows the
        // content when it is reworded. English files end in _en and Korean ones have no suffix:
        // case 13 loads node_light_bulb_en.csb and case 4 loads node_turtle_ship.csb.
        kite::Ptr<kite::Node> expected = kite::SceneReader::load(
            "images/invention/node_" + invention.imageCode + (english ? "_en" : "") + ".csb");
        ASSERT_TRUE(expected);
        const std::string words = textOf(expected->getChildByName("text"));
        const auto& added = scroll->getInnerContainer()->getChildren();
        ASSERT_FALSE(added.empty());
        // The popup's scroll area may hold other children, so the description is taken as the one
        // added last.
        const kite::Node* shown = added.back()->getChildByName("text");
        EXPECT_EQ(textOf(shown), words);
        // Equal words do not prove that the text was laid out; a height of zero would leave
        // nothing to read.
        EXPECT_GT(shown->getContentSize().height, 0.0F);
        EXPECT_FLOAT_EQ(added.back()->getPositionY(), scroll->getInnerContainerSize().height);
        // The inner area must be at least as tall as the text, or the end of a long description
        // could not be scrolled to.
        EXPECT_GE(scroll->getInnerContainerSize().height, shown->getContentSize().height);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, DetailLanguageTest,
                         ::testing::Values(DetailCase{"en", 13}, DetailCase{"kr", 4}));

TEST_F(InventionPopupTest,
       ASecondTouchWhileTheDetailIsOpenIsIgnoredAndClosingGivesTheCollectionBack) {
    // Six owned, so that inventions 2 and 3 both have buttons.
    WorldMapScene& map = openCollection(6);
    touchInvention(map, 2);
    // Held, so that the test can see it leave the scene.
    kite::Ptr<kite::Node> first(map.detailPopup());
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(map.collectionCloseButton()->isEnabled());
    EXPECT_FALSE(map.collectionScroll()->isTouchEnabled());
    // Counted after the first opening, so that a sound from the ignored touch would show as a
    // difference.
    const std::size_t sounds = soundsPlayed("fx_select");
    touchInvention(map, 3);
    EXPECT_EQ(map.detailPopup(), first.get());
    EXPECT_EQ(soundsPlayed("fx_select"), sounds);
    EXPECT_EQ(textOf(findNode(first.get(), "textTitle")), data().inventionList[2]->titleEn);
    // Counts the map's direct children whose subtree holds a detail picture. A second popup laid
    // over the first would make it 2, even if detailPopup() still returned the first.
    std::size_t details = 0;
    for (const auto& child : map.getChildren()) {
        details += findNode(child.get(), "spriteDetail") != nullptr ? 1U : 0U;
    }
    EXPECT_EQ(details, 1U);

    tap(findNode(first.get(), "button"));
    stepSeconds(0.5F);
    EXPECT_FALSE(map.isDetailOpen());
    EXPECT_EQ(map.detailPopup(), nullptr);
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_TRUE(map.collectionCloseButton()->isEnabled());
    EXPECT_TRUE(map.collectionScroll()->isTouchEnabled());
    // Closing goes back one level: the collection is still open, so the map under it stays
    // disabled.
    EXPECT_NE(map.popupNode(), nullptr);
    EXPECT_FALSE(map.isMapEnabled());
    // Another invention opens now.
    touchInvention(map, 3);
    ASSERT_NE(map.detailPopup(), nullptr);
    EXPECT_EQ(textOf(findNode(map.detailPopup(), "textTitle")), data().inventionList[3]->titleEn);
}

// The baked tree: the twenty inventions in the story's order, each named and dated in both
// languages, with its flag, its two pictures and a description of its own in each language.
TEST_F(InventionPopupTest, EveryInventionHasBothLanguagesItsFlagAndItsPictures) {
    startEngine();
    const auto& inventions = data().inventionList;
    // Stops on a mismatch, since kStoryOrder is read with the same index below.
    ASSERT_EQ(inventions.size(), kStoryOrder.size());
    const std::filesystem::path root = QUIBO_RESOURCES_DIR;
    for (std::size_t i = 0; i < inventions.size(); ++i) {
        const InventionData& invention = *inventions[i];
        SCOPED_TRACE(invention.imageCode);
        EXPECT_EQ(invention.imageCode, kStoryOrder[i]);
        for (const std::string* text :
             {&invention.titleKr, &invention.titleEn, &invention.ageKr, &invention.ageEn}) {
            EXPECT_FALSE(text->empty());
        }
        // Catches one language's title copied into the other, which the checks for empty text
        // would let through.
        EXPECT_NE(invention.titleKr, invention.titleEn);
        for (const std::string& picture : {invention.flagImage, invention.imageCode + "_list.png",
                                           invention.imageCode + "_detail.png"}) {
            EXPECT_TRUE(std::filesystem::is_regular_file(root / "images/invention" / picture))
                << picture;
        }
        for (const char* suffix : {"", "_en"}) {
            kite::Ptr<kite::Node> node = kite::SceneReader::load(
                "images/invention/node_" + invention.imageCode + suffix + ".csb");
            ASSERT_TRUE(node) << suffix;
            const std::string words = textOf(node->getChildByName("text"));
            // The size is in bytes. A Hangul syllable takes three in UTF-8, so 150 bytes is about
            // 50 syllables of Korean but 150 plain English letters.
            EXPECT_GT(words.size(), 150U) << suffix;
            // Hangul syllables start with the UTF-8 bytes 0xEA to 0xED. Continuation bytes stay
            // below 0xC0 and curly quotes start with 0xE2, so neither counts as Korean. The cast
            // is needed because char may be signed, and such bytes would then be negative.
            const bool hangul = std::any_of(words.begin(), words.end(), [](char c) {
                return static_cast<unsigned char>(c) >= 0xEA;
            });
            // True for the empty suffix alone, so the check works both ways: the Korean file must
            // contain Hangul and the English one must not.
            EXPECT_EQ(hangul, *suffix == '\0') << suffix;
        }
    }
    ASSERT_NE(kite::SceneReader::load("images/ui/popup_invention.csb"), nullptr);
}

}  // namespace
}  // namespace quibo::testing

#endif
