// The invention collection: one slot per invention of the list, the owned ones with their
// picture, flag and name as a button; touching one opens its detail with the large picture,
// the age and the description that scrolls, in the player's language.

#include <string>

#include "app/globals.hpp"
#include "app/node_text.hpp"
#include "data/game_data.hpp"
#include "kite/base/log.hpp"
#include "kite/core/actions_compound.hpp"
#include "kite/core/actions_instant.hpp"
#include "kite/scenes/scene_reader.hpp"
#include "worldmap/map_popups.hpp"
#include "worldmap/world_map_scene.hpp"

namespace quibo {

namespace {

// Builds two stacked popups for inventions: a scrolling collection, and a detail that opens above
// it. An invention is known by its index in gameData_->inventionList, which travels as the tag of
// a slot's button from drawInventionSlots through selectInvention to draWInventionDetail. While a
// detail is up, detailOpen_ blocks a second one, and the collection's scrolling and close button
// are off. closeInventionDetail hands them back at the end of its closing steps. Widgets are
// looked up by name in the loaded scenes, and a missing one is mostly skipped, so the rest of the
// popup still appears.
constexpr const char* kCollectionFile = "images/ui/popup_invention.csb";
constexpr const char* kDetailFile = "images/ui/popup_invention_detail.csb";
constexpr const char* kOwnedBoxPicture = "images/ui/collectionbox_nor.png";
// Both popups are children of the scene, so the detail needs the higher order to be drawn over the
// collection.
constexpr int kDetailZOrder = kMapPopupZOrder + 1;

// Any language other than "en" gets the titleKr text. The result refers into the invention itself,
// so it must not outlive that entry.
const std::string& titleOf(const InventionData& invention, const Globals& globals) {
    return globals.language == "en" ? invention.titleEn : invention.titleKr;
}

}  // namespace

// Clears the new-invention mark, replaces whatever popup is open and fills the collection before
// its opening action starts.
void WorldMapScene::drawInvention() {
    if (gameData_->newInventionMark) {
        gameData_->newInventionMark = false;
        for (const kite::Ptr<kite::Widget>& button : mainButtons_) {
            kite::Node* parent = button->getTag() == TAG_INVENTION ? button->getParent() : nullptr;
            // The mark hangs on the button's parent, beside the button, so the search goes one
            // level up. A button with another tag yields a null parent and is passed over.
            if (kite::Node* mark = parent ? parent->getChildByTag(kNewMarkTag) : nullptr) {
                mark->removeFromParent();
            }
        }
    }
    entryShown_ = false;
    if (popupNode_) {
        popupNode_->removeFromParent();
    }
    popupNode_ = loadCentredPopup(kCollectionFile, *globals_);
    collectionCloseButton_ = kite::Ptr<kite::Widget>(findWidget(popupNode_.get(), "button_Close"));
    if (collectionCloseButton_) {
        collectionCloseButton_->setTag(TAG_CLOSE);
        collectionCloseButton_->addTouchEventListener(
            [this](kite::Widget* s, kite::TouchEventType t) { selectInPopup(s, t); });
    }
    // The cast gives null if the node is missing or is no scroll view; the popup then opens
    // without filled slots.
    collectionScroll_ = kite::Ptr<kite::ScrollView>(
        dynamic_cast<kite::ScrollView*>(findNode(popupNode_.get(), "scrollView")));
    addChild(popupNode_, kMapPopupZOrder);
    setNodeText(findNode(popupNode_.get(), "textTitle"), gameData_->text("INVENTIONS"));
    drawInventionSlots();
    // The popup starts at zero scale, so it stays unseen until the opening action enlarges it.
    popupNode_->setScale(0.0F);
    popupNode_->runAction(kite::Sequence::create(gameData_->getPopupOpenAction()));
}

// Slot i shows invention i; a slot beyond the list shows nothing of an invention.
void WorldMapScene::drawInventionSlots() {
    if (!collectionScroll_) {
        return;
    }
    // This is a copy of the child list: the loop adds buttons to the same scroll view, and they
    // must neither lengthen the list nor disturb the iteration.
    const std::vector<kite::Ptr<kite::Node>> slots =
        collectionScroll_->getInnerContainer()->getChildren();
    const auto& inventions = gameData_->inventionList;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        kite::Node* slot = slots[i].get();
        auto* box = dynamic_cast<kite::Sprite*>(slot->getChildByName("sprite"));
        kite::Node* flag = slot->getChildByName("spriteNational");
        kite::Node* name = slot->getChildByName("textName");
        if (box != nullptr) {
            box->setTag(static_cast<int>(i));
        }
        const bool listed = i < inventions.size();
        // Ownership goes by position: the first inventionCount entries are owned. With 30
        // inventions and a count of 3, slots 0 to 2 get buttons, slots 3 to 29 do not, and slot 30
        // is not listed at all. Requiring listed as well keeps a count larger than the list from
        // reading past its end.
        const bool owned = listed && static_cast<int>(i) < gameData_->inventionCount;
        if (listed) {
            const InventionData& invention = *inventions[i];
            if (auto* flagSprite = dynamic_cast<kite::Sprite*>(flag)) {
                flagSprite->setTexture("images/invention/" + invention.flagImage);
            }
            setNodeText(name, titleOf(invention, *globals_));
        }
        // Flag and name are hidden for unowned slots, even where they were just filled in, and the
        // box keeps the picture from its scene file.
        if (!owned) {
            for (kite::Node* part : {flag, name}) {
                if (part != nullptr) {
                    part->setVisible(false);
                }
            }
            continue;
        }
        if (box != nullptr) {
            box->setTexture(kOwnedBoxPicture);
        }
        const std::string picture = "images/invention/" + inventions[i]->imageCode + "_list.png";
        auto button = kite::Button::create(picture, picture);
        button->setTag(static_cast<int>(i));
        // The button is added to the scroll view and not to the slot, so it takes over the slot's
        // position.
        button->setPosition(slot->getPosition());
        button->setTouchEnabled(true);
        button->addTouchEventListener(
            [this](kite::Widget* s, kite::TouchEventType t) { selectInvention(s, t); });
        collectionScroll_->addChild(button);
    }
}

void WorldMapScene::selectInvention(kite::Widget* sender, kite::TouchEventType type) {
    // The collection's invention buttons stay enabled under an open detail, so detailOpen_ is what
    // turns their touches away.
    if (type != kite::TouchEventType::Ended || sender == nullptr || detailOpen_) {
        return;
    }
    detailOpen_ = true;
    globals_->playEffect(kMapSelectSound);
    if (collectionCloseButton_) {
        collectionCloseButton_->setEnabled(false);
    }
    if (collectionScroll_) {
        collectionScroll_->setTouchEnabled(false);
    }
    draWInventionDetail(sender->getTag());
}

void WorldMapScene::draWInventionDetail(int index) {
    const auto& inventions = gameData_->inventionList;
    detailPopup_ = loadCentredPopup(kDetailFile, *globals_);
    if (kite::Widget* ok = findWidget(detailPopup_.get(), "button")) {
        ok->setTag(TAG_INVENTION_CLOSE);
        ok->addTouchEventListener(
            [this](kite::Widget* s, kite::TouchEventType t) { selectInPopup(s, t); });
        setNodeText(ok, gameData_->text("OK"));
    }
    addChild(detailPopup_, kDetailZOrder);
    detailPopup_->setScale(0.0F);
    detailPopup_->runAction(kite::Sequence::create(gameData_->getPopupOpenAction()));
    // The range is checked after the popup and its OK button are in place. A bad index therefore
    // still leaves the player a button to press, instead of a collection with its controls
    // switched off.
    if (index < 0 || static_cast<std::size_t>(index) >= inventions.size()) {
        kite::log("world map: invention %d is not in the list; its detail stays empty", index);
        return;
    }
    const InventionData& invention = *inventions[static_cast<std::size_t>(index)];
    const bool english = globals_->language == "en";
    setNodeText(findNode(detailPopup_.get(), "textTitle"), titleOf(invention, *globals_));
    if (auto* picture = dynamic_cast<kite::Sprite*>(findNode(detailPopup_.get(), "spriteDetail"))) {
        picture->setTexture("images/invention/" + invention.imageCode + "_detail.png");
    }
    if (auto* flag = dynamic_cast<kite::Sprite*>(findNode(detailPopup_.get(), "spriteNational"))) {
        flag->setTexture("images/invention/" + invention.flagImage);
    }
    setNodeText(findNode(detailPopup_.get(), "textAge"),
                english ? invention.ageEn : invention.ageKr);

    auto* scroll = dynamic_cast<kite::ScrollView*>(findNode(detailPopup_.get(), "scrollView"));
    // For an imageCode of "a01", English loads node_a01_en.csb and any other language
    // node_a01.csb.
    const std::string file =
        "images/invention/node_" + invention.imageCode + (english ? "_en" : "") + ".csb";
    kite::Ptr<kite::Node> words = kite::SceneReader::load(file);
    if (scroll == nullptr || !words) {
        kite::log("world map: the description %s could not be shown", file.c_str());
        return;
    }
    const kite::Node* text = words->getChildByName("text");
    const float height = text != nullptr ? text->getContentSize().height : 0.0F;
    // The size is set first because the position below reads it back. In a view 400 high, a text
    // of 900 puts the words at 900, while a text of 200 puts them at 400.
    scroll->setInnerContainerSize({scroll->getInnerContainerSize().width, height});
    // The scroll view is never shorter than its own height: the words start at its top.
    words->setPosition(0.0F, scroll->getInnerContainerSize().height);
    scroll->addChild(words);
}

void WorldMapScene::closeInventionDetail() {
    detailOpen_ = false;
    globals_->playEffect(kMapSelectSound);
    // The local pointer carries the popup through the closing steps while the member is emptied at
    // once, so a repeated call finds nothing to close and returns.
    kite::Ptr<kite::Node> popup = detailPopup_;
    detailPopup_ = nullptr;
    if (!popup) {
        return;
    }
    std::vector<kite::Ptr<kite::Action>> steps = gameData_->getPopupCloseAction();
    kite::Ptr<kite::ScrollView> scroll = collectionScroll_;
    kite::Ptr<kite::Widget> close = collectionCloseButton_;
    // The callback holds its own pointers and not the scene, so it restores the controls of this
    // collection even if the members have since been replaced.
    steps.push_back(kite::CallFunc::create([scroll, close] {
        if (scroll) {
            scroll->setTouchEnabled(true);
        }
        if (close) {
            close->setEnabled(true);
        }
    }));
    // Removal comes last, so the controls are already restored when the popup leaves the scene.
    steps.push_back(kite::RemoveSelf::create());
    popup->runAction(kite::Sequence::create(std::move(steps)));
}

}  // namespace quibo
