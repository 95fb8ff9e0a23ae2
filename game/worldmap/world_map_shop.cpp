// The shop: its item, bulb and special pages, an item's packages, the purchase and its
// confirmation. What a product gives is the server's to decide; the shop only refuses, before
// asking, a purchase that would lift a count to 100.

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

constexpr const char* kShopFile = "images/ui/popup_shop.csb";
constexpr const char* kItemDetailFile = "images/ui/nodeBuyItemDetail.csb";
constexpr const char* kTabDisabledPicture = "images/ui/btn_tab_disable.png";
constexpr const char* kCancelSound = "sound/fx_cancel.mp3";
constexpr const char* kCountPicture = "images/game/default_num.png";
constexpr int kCountWidth = 31;
constexpr int kCountHeight = 42;
constexpr float kSmallCountScale = 0.8F;
// Counts stay below this limit: checkIsExceed refuses a purchase whose sum reaches 100, so 99 is
// the highest count a purchase may lead to.
constexpr int kCountLimit = 100;
// The item detail opens one layer above the shop, and drawNotice adds one more, so a notice covers
// the detail as well as the shop.
constexpr int kOverShopZOrder = kMapPopupZOrder + 1;
// A tab number is used in several ways at once: index into kTabNames and shopButtons_, tag of the
// tab button, and the page that showShopPage reveals. Changing one means changing them all.
constexpr int kTabItem = 0;
constexpr int kTabBulb = 1;
constexpr int kTabSpecial = 2;
constexpr int kTabCount = 3;
constexpr int kPurchaseDone = 1;
constexpr const char* kTabNames[kTabCount] = {"buttonItem", "buttonBulb", "buttonSpecial"};
// The order matters: a button's position here is also its index into itemCounts, and
// setItemExplain passes the selected button's index on as a product number.
constexpr const char* kItemButtonNames[kItemKinds] = {"buttonBuyArrow", "buttonBuyClock",
                                                      "buttonBuyGlasses", "buttonBuyBomb"};

// The first count a product gives: what a package of one thing is shown as.
int firstCount(const SellingData& product) {
    // Contents of {0, 0, 5} give 5. A product holding several things shows the first of them, and
    // an empty or all-zero list gives 0.
    for (int count : product.contents) {
        if (count != 0) {
            return count;
        }
    }
    return 0;
}

// A contents list may be shorter than the slot asked for; the missing slot counts as 0, which lets
// checkIsExceed and doBuyItem walk a fixed number of slots for every product.
int contentAt(const SellingData& product, std::size_t index) {
    return index < product.contents.size() ? product.contents[index] : 0;
}

// Null is accepted, so the result of a lookup in the scene can be passed straight in; a page that
// was not found is skipped.
void setShown(kite::Node* node, bool on) {
    if (node != nullptr) {
        node->setVisible(on);
    }
}

void setOn(kite::Widget* widget, bool on) {
    if (widget != nullptr) {
        widget->setEnabled(on);
    }
}

// A selected tab or item is the one that is disabled (which also dims it).
void select(kite::Widget* widget, bool selected) {
    // There is no null check here, unlike in setOn. Callers pass either a sender they have already
    // tested or a button from the lists, which are filled only with widgets that were found.
    widget->setEnabled(!selected);
}

}  // namespace

// The shop opens once the server has said whether a special pack is on offer; when nothing
// could be asked, it opens without one.
void WorldMapScene::doGetSpecial() {
    if (!sendAndWait("SPECIAL_PACK", {})) {
        // The flag has to be cleared before drawing, because drawShop reads it to dim the special
        // tab and drawShopSpecialPage reads it to leave that page unfilled.
        specialOnOffer_ = false;
        drawShop(shopBulbTab);
    }
}

// Builds the whole shop anew from its scene file. The pages are filled in a fixed order: tabs
// first, so that they take the first places in shopButtons_, then the item page, and
// setItemExplain last, since it needs the item buttons and the page found before.
void WorldMapScene::drawShop(bool bulbTab) {
    entryShown_ = false;
    // Opening on the bulb tab goes through selectTabInShop at the end, which plays this same
    // sound; playing it here too would sound it twice.
    if (!bulbTab) {
        globals_->playEffect(kMapSelectSound);
    }
    if (popupNode_) {
        popupNode_->removeFromParent();
    }
    // These lists refer to the widgets and products of the previous shop. They start empty so that
    // positions count from 0 again and match the tags given below.
    shopButtons_.clear();
    itemButtons_.clear();
    bulbBuyButtons_.clear();
    shopProducts_.clear();
    popupNode_ = loadCentredPopup(kShopFile, *globals_);
    kite::Widget* close = findWidget(popupNode_.get(), "button_Close");
    if (close != nullptr) {
        close->setTag(TAG_CLOSE);
        close->addTouchEventListener(
            [this](kite::Widget* s, kite::TouchEventType t) { selectInPopup(s, t); });
    }
    addChild(popupNode_, kMapPopupZOrder);
    for (int tab = 0; tab < kTabCount; ++tab) {
        kite::Widget* button = findWidget(popupNode_.get(), kTabNames[tab]);
        if (button == nullptr) {
            continue;
        }
        // showShopPage is later called with this tag, so it must be the tab number.
        button->setTag(tab);
        button->addTouchEventListener(
            [this](kite::Widget* s, kite::TouchEventType t) { selectTabInShop(s, t); });
        shopButtons_.emplace_back(button);
        if (tab == kTabSpecial && !specialOnOffer_) {
            // Both a selected tab and an unavailable one are disabled. The separate picture is
            // what tells the player that the special tab is unavailable rather than open.
            if (auto* special = dynamic_cast<kite::Button*>(button)) {
                special->loadTextureDisabled(kTabDisabledPicture);
            }
            select(button, true);
        }
    }
    drawShopItemPage();
    popupNode_->setScale(0.0F);
    popupNode_->runAction(kite::Sequence::create(gameData_->getPopupOpenAction()));

    setNodeText(findNode(popupNode_.get(), "textTitle"), gameData_->text("SHOP"));
    const char* tabTitles[kTabCount] = {"ITEM", "BULB", "SPECIAL"};
    for (int tab = 0; tab < kTabCount; ++tab) {
        setNodeText(findNode(popupNode_.get(), kTabNames[tab]), gameData_->text(tabTitles[tab]));
    }
    kite::Widget* itemBuy = findWidget(popupNode_.get(), "buttonItemBuy");
    setNodeText(itemBuy, gameData_->text("BUY"));
    // Added after the tabs, so with all three tabs present these sit at index 3 and above, where
    // setEnableShop treats them as plain controls and not as tabs.
    for (kite::Widget* control : {close, itemBuy}) {
        if (control != nullptr) {
            shopButtons_.emplace_back(control);
        }
    }
    drawShopBulbPage();
    drawShopSpecialPage();
    setItemExplain();
    // A made-up touch takes the same path as a real one, so the tab look and the visible page
    // change together. The size check guards the index when tabs are missing from the scene.
    if (bulbTab && shopButtons_.size() > kTabBulb) {
        selectTabInShop(shopButtons_[kTabBulb].get(), kite::TouchEventType::Ended);
    }
}

// Collects the item buttons in the order of kItemButtonNames and draws on each the count the
// player owns. The buy button belongs to the popup, not to the page, and acts on whichever item is
// selected when it is touched.
void WorldMapScene::drawShopItemPage() {
    itemPage_ = kite::Ptr<kite::Node>(findNode(popupNode_.get(), "imageItemPage"));
    for (int item = 0; item < kItemKinds; ++item) {
        auto* button =
            dynamic_cast<kite::Button*>(findWidget(itemPage_.get(), kItemButtonNames[item]));
        if (button == nullptr) {
            continue;
        }
        itemButtons_.emplace_back(button);
        button->addTouchEventListener(
            [this](kite::Widget* s, kite::TouchEventType t) { selectItemInList(s, t); });
        const auto at = static_cast<std::size_t>(item);
        // A count that game data does not hold is shown as 0.
        const int count = at < gameData_->itemCounts.size() ? gameData_->itemCounts[at] : 0;
        kite::Node* sprite = button->getChildByName("sprite");
        auto label = kite::LabelAtlas::create(std::to_string(count), kCountPicture, kCountWidth,
                                              kCountHeight, ',');
        if (sprite != nullptr && label) {
            label->setName("itemCount");
            label->setAnchorPoint({0.5F, 0.5F});
            label->setPosition(sprite->getContentSize().width / 2.0F,
                               sprite->getContentSize().height / 2.0F);
            // Digits are 31 wide, so "12" would take 62 at full size; at 0.8 it takes 49.6. Single
            // digits keep their full size.
            label->setScale(count < 10 ? 1.0F : kSmallCountScale);
            sprite->addChild(label);
        }
    }
    if (kite::Widget* buy = findWidget(popupNode_.get(), "buttonItemBuy")) {
        buy->addTouchEventListener(
            [this](kite::Widget* s, kite::TouchEventType t) { selectBuyInList(s, t); });
    }
}

void WorldMapScene::drawShopBulbPage() {
    // The page starts hidden, as the shop opens on the item page; drawShop switches to this one
    // afterwards when the bulb tab was asked for.
    bulbPage_ = kite::Ptr<kite::Node>(findNode(popupNode_.get(), "nodeBulbPage"));
    setShown(bulbPage_.get(), false);
    // Relies on drawShop having emptied shopProducts_: the position of a bulb product in it
    // becomes both the card name and the button tag.
    for (const kite::Ptr<SellingData>& product : gameData_->sellingList) {
        if (product->productKey == "BULB") {
            shopProducts_.push_back(product);
        }
    }
    const std::string bulb = gameData_->text("BULB");
    const std::string won = gameData_->text("WON");
    for (std::size_t i = 0; i < shopProducts_.size(); ++i) {
        kite::Node* card =
            bulbPage_ ? bulbPage_->getChildByName("image_" + std::to_string(i)) : nullptr;
        if (card == nullptr) {
            // A product without a card is skipped but keeps its number, so the cards after it
            // still match their products: product 2 belongs to image_2 even when image_1 is
            // missing.
            kite::log("world map: the bulb page has no card for bulb product %zu", i);
            continue;
        }
        const SellingData& product = *shopProducts_[i];
        setNodeText(card->getChildByName("textCount"),
                    bulb + " X" + std::to_string(firstCount(product)));
        setNodeText(card->getChildByName("textPrice"), std::to_string(product.price) + won);
        auto* button = dynamic_cast<kite::Button*>(card->getChildByName("button"));
        if (button != nullptr) {
            button->setTitleText(gameData_->text("BUY"));
            // selectBuyBulb filters sellingList by the same key and in the same order, which is
            // why this position still finds the right product there.
            button->setTag(static_cast<int>(i));
            button->addTouchEventListener(
                [this](kite::Widget* s, kite::TouchEventType t) { selectBuyBulb(s, t); });
            bulbBuyButtons_.emplace_back(button);
        }
    }
}

void WorldMapScene::drawShopSpecialPage() {
    specialPage_ = kite::Ptr<kite::Node>(findNode(popupNode_.get(), "imageSpecialPage"));
    // Hidden before the early return, so that the page stays out of sight when there is no offer
    // to fill it with.
    setShown(specialPage_.get(), false);
    if (!specialOnOffer_ || !specialSelling_ || !specialPage_) {
        return;
    }
    const SellingData& pack = *specialSelling_;
    const std::string won = gameData_->text("WON");
    setNodeText(findNode(specialPage_.get(), "textSpecialName"),
                gameData_->text(pack.productKey + "_NAME"));
    setNodeText(findNode(specialPage_.get(), "textSpecialExplain"),
                gameData_->text(pack.productKey + "_EXPLAIN"));
    setNodeText(findNode(specialPage_.get(), "textSpecialPeriod"), specialPeriod_);
    setNodeText(findNode(specialPage_.get(), "textBeforePrice"),
                std::to_string(pack.priceBefore) + won);
    setNodeText(findNode(specialPage_.get(), "textAfterPrice"), std::to_string(pack.price) + won);
    if (kite::Widget* button = findWidget(specialPage_.get(), "button")) {
        setNodeText(button, gameData_->text("BUY"));
        button->addTouchEventListener(
            [this](kite::Widget* s, kite::TouchEventType t) { selectBuySpecial(s, t); });
    }
}

// Moves the selection: the tab that was selected is enabled again, the touched one is disabled,
// and the page with its tag is shown. It reacts only to the end of a touch, as do the other
// handlers here.
void WorldMapScene::selectTabInShop(kite::Widget* sender, kite::TouchEventType type) {
    if (type != kite::TouchEventType::Ended || sender == nullptr) {
        return;
    }
    globals_->playEffect(kMapSelectSound);
    for (std::size_t i = 0; i < shopButtons_.size() && i < kTabCount; ++i) {
        kite::Widget* tab = shopButtons_[i].get();
        // A special tab without an offer is dimmed as well. Without this test the loop could take
        // it for the old selection, enable it and stop before reaching the tab that really was
        // selected.
        const bool unavailable = i == kTabSpecial && !specialOnOffer_;
        if (!tab->isBright() && !unavailable && tab != sender) {
            select(tab, false);
            break;
        }
    }
    select(sender, true);
    showShopPage(sender->getTag());
}

// Exactly one tab number matches, so showing a page hides the other two. setEnableShop reads this
// visibility back to learn which tab is selected.
void WorldMapScene::showShopPage(int tab) {
    setShown(itemPage_.get(), tab == kTabItem);
    setShown(bulbPage_.get(), tab == kTabBulb);
    setShown(specialPage_.get(), tab == kTabSpecial);
}

void WorldMapScene::drawBuyItem() {
    showShopPage(kTabItem);
}

void WorldMapScene::drawBuyBulb() {
    showShopPage(kTabBulb);
}

void WorldMapScene::drawBuySpecial() {
    showShopPage(kTabSpecial);
}

void WorldMapScene::selectItemInList(kite::Widget* sender, kite::TouchEventType type) {
    if (type != kite::TouchEventType::Ended || sender == nullptr) {
        return;
    }
    // The selected item is recorded nowhere but in its button being dimmed, so the old one must be
    // enabled before setItemExplain looks for the dimmed button, or it might find the wrong item.
    for (const kite::Ptr<kite::Button>& button : itemButtons_) {
        if (!button->isBright() && button.get() != sender) {
            select(button.get(), false);
            break;
        }
    }
    select(sender, true);
    setItemExplain();
}

void WorldMapScene::setItemExplain() {
    int selected = -1;
    for (std::size_t i = 0; i < itemButtons_.size(); ++i) {
        if (!itemButtons_[i]->isBright()) {
            selected = static_cast<int>(i);
            break;
        }
    }
    // The button's index serves as the product number; with no item selected, -1 is looked up.
    findSellingData(selected);
    if (!selectedSelling_ || !itemPage_) {
        return;
    }
    setNodeText(findNode(itemPage_.get(), "textItemName"),
                gameData_->text(selectedSelling_->productKey + "_NAME"));
    setNodeText(findNode(itemPage_.get(), "textItemExplain"),
                gameData_->text(selectedSelling_->productKey + "_EXPLAIN"));
}

// Several packages can share a product number; the first in the list stands for the item, and
// drawBuyItemDetail gathers the rest. Without a match the last product is taken, and with an empty
// list the previous choice stays.
void WorldMapScene::findSellingData(int productNo) {
    const auto& selling = gameData_->sellingList;
    for (const kite::Ptr<SellingData>& product : selling) {
        if (product->productNo == productNo) {
            selectedSelling_ = product;
            return;
        }
    }
    if (!selling.empty()) {
        selectedSelling_ = selling.back();
    }
}

void WorldMapScene::selectBuyInList(kite::Widget* sender, kite::TouchEventType type) {
    if (type != kite::TouchEventType::Ended || sender == nullptr || !selectedSelling_) {
        return;
    }
    // The shop is switched off before the detail opens over it; closing the detail switches it on
    // again.
    setEnableShop(false);
    globals_->playEffect(kMapSelectSound);
    drawBuyItemDetail();
}

// Needs selectedSelling_ to be set, which selectBuyInList checks. Lists the packages of the
// selected item, giving each button in the scene the package at the same position.
void WorldMapScene::drawBuyItemDetail() {
    itemDetailPopup_ = loadCentredPopup(kItemDetailFile, *globals_);
    addChild(itemDetailPopup_, kOverShopZOrder);
    // From here on shopProducts_ holds this item's packages in place of the bulb products.
    // selectInBuyDetail and setEnableBuyDetail both depend on that.
    shopProducts_.clear();
    for (const kite::Ptr<SellingData>& product : gameData_->sellingList) {
        if (product->productNo == selectedSelling_->productNo) {
            shopProducts_.push_back(product);
        }
    }
    const std::string won = gameData_->text("WON");
    kite::Node* background = findNode(itemDetailPopup_.get(), "spriteBG");
    kite::Node* buttons = findNode(background, "nodeButtons");
    const std::vector<kite::Ptr<kite::Node>> packages =
        buttons ? buttons->getChildren() : std::vector<kite::Ptr<kite::Node>>{};
    for (std::size_t i = 0; i < packages.size(); ++i) {
        auto* button = dynamic_cast<kite::Widget*>(packages[i].get());
        if (button == nullptr) {
            continue;
        }
        if (i >= shopProducts_.size()) {
            // More buttons than the item has packages: the spare ones sell nothing.
            button->setVisible(false);
            button->setEnabled(false);
            continue;
        }
        button->setTag(static_cast<int>(i));
        button->addTouchEventListener(
            [this](kite::Widget* s, kite::TouchEventType t) { selectInBuyDetail(s, t); });
        setNodeText(button->getChildByName("textCount"),
                    "X" + std::to_string(firstCount(*shopProducts_[i])));
        setNodeText(button->getChildByName("textPrice"),
                    std::to_string(shopProducts_[i]->price) + won);
    }
    if (kite::Widget* close = findWidget(background, "buttonClose")) {
        close->addTouchEventListener(
            [this](kite::Widget* s, kite::TouchEventType t) { selectInBuyDetail(s, t); });
    }
    if (kite::Node* item = findNode(background, "nodeItem")) {
        // The picture is chosen by product number: product 2 uses images/ui/item_detail_2.png.
        auto picture = kite::Sprite::create("images/ui/item_detail_" +
                                            std::to_string(selectedSelling_->productNo) + ".png");
        picture->setName("itemPicture");
        item->addChild(picture);
    }
    setNodeText(findNode(background, "textTitle"),
                gameData_->text(selectedSelling_->productKey + "_NAME"));
    setNodeText(findNode(background, "textExplain"),
                gameData_->text(selectedSelling_->productKey + "_EXPLAIN"));
    itemDetailPopup_->setScale(0.0F);
    itemDetailPopup_->runAction(kite::Sequence::create(gameData_->getPopupOpenAction()));
}

void WorldMapScene::selectInBuyDetail(kite::Widget* sender, kite::TouchEventType type) {
    if (type != kite::TouchEventType::Ended || sender == nullptr) {
        return;
    }
    // Disabled at once, so that a second touch cannot start the same action again.
    sender->setEnabled(false);
    if (sender->getName() == "buttonClose") {
        globals_->playEffect(kCancelSound);
        setEnableShop(true);
        // The member is cleared before the popup closes, because a set itemDetailPopup_ means to
        // selectInBuyExceed and doBuyItem that the detail is open. The local pointer still hands
        // the node to closePopup.
        kite::Ptr<kite::Node> popup = itemDetailPopup_;
        itemDetailPopup_ = nullptr;
        closePopup(popup);
        return;
    }
    globals_->playEffect(kMapSelectSound);
    setEnableBuyDetail(false);
    const int tag = sender->getTag();
    // Without a matching package nothing is bought, and the buttons, the touched one included, are
    // switched on again.
    if (tag < 0 || static_cast<std::size_t>(tag) >= shopProducts_.size()) {
        setEnableBuyDetail(true);
        return;
    }
    kite::Ptr<SellingData> package = shopProducts_[static_cast<std::size_t>(tag)];
    if (checkIsExceed(*package)) {
        drawBuyExceed();
    } else {
        buyItem(package.get());
    }
}

// The bulb products are looked up again: the working list may hold an item's packages by now
// (after an item detail was opened and closed), and a bulb button must never buy one of them.
void WorldMapScene::selectBuyBulb(kite::Widget* sender, kite::TouchEventType type) {
    if (type != kite::TouchEventType::Ended || sender == nullptr) {
        return;
    }
    globals_->playEffect(kMapSelectSound);
    setEnableShop(false);
    std::vector<kite::Ptr<SellingData>> bulbs;
    for (const kite::Ptr<SellingData>& product : gameData_->sellingList) {
        if (product->productKey == "BULB") {
            bulbs.push_back(product);
        }
    }
    const int tag = sender->getTag();
    // The list is read at the moment of touch, so a tag given when the page was drawn is checked
    // against its present size.
    if (tag < 0 || static_cast<std::size_t>(tag) >= bulbs.size()) {
        setEnableShop(true);
        return;
    }
    kite::Ptr<SellingData> product = bulbs[static_cast<std::size_t>(tag)];
    if (checkIsExceed(*product)) {
        drawBuyExceed();
    } else {
        buyItem(product.get());
    }
}

void WorldMapScene::selectBuySpecial(kite::Widget* sender, kite::TouchEventType type) {
    if (type != kite::TouchEventType::Ended || sender == nullptr) {
        return;
    }
    setEnableShop(false);
    if (!specialOnOffer_ || !specialSelling_) {
        setEnableShop(true);
        return;
    }
    if (checkIsExceed(*specialSelling_)) {
        drawBuyExceed();
    } else {
        buyItem(specialSelling_.get());
    }
}

// Tests every item kind and then the bulbs; a single count reaching the limit refuses the whole
// product, even when the others have room.
bool WorldMapScene::checkIsExceed(const SellingData& product) const {
    for (std::size_t item = 0; item < static_cast<std::size_t>(kItemKinds); ++item) {
        const int have = item < gameData_->itemCounts.size() ? gameData_->itemCounts[item] : 0;
        // With 95 owned, a package of 4 gives 99 and passes, while one of 5 gives 100 and is
        // refused.
        if (have + contentAt(product, item) >= kCountLimit) {
            return true;
        }
    }
    return gameData_->bulbCount + contentAt(product, SellingData::CONTENT_BULB) >= kCountLimit;
}

// Shared by the refusal and the purchase result: key selects the message, and handler is the
// member function that runs when the player confirms.
void WorldMapScene::drawNotice(const char* key,
                               void (WorldMapScene::*handler)(kite::Widget*,
                                                              kite::TouchEventType)) {
    noticePopup_ = loadCentredPopup(kBuyConfirmFile, *globals_);
    noticePopup_->setName("shopNotice");
    addChild(noticePopup_, kOverShopZOrder + 1);
    kite::Node* background = findNode(noticePopup_.get(), "spriteBG");
    setNodeText(findNode(background, "text"), gameData_->text(key));
    setNodeText(findNode(background, "textTitle"), gameData_->text("NOTICE"));
    // With the close button hidden, the confirm button is the way out, so the handler gets to put
    // the controls back.
    setShown(findNode(background, "buttonClose"), false);
    if (kite::Widget* confirm = findWidget(background, "buttonConfirm")) {
        setNodeText(confirm, gameData_->text("OK"));
        confirm->addTouchEventListener(
            [this, handler](kite::Widget* s, kite::TouchEventType t) { (this->*handler)(s, t); });
    }
    noticePopup_->setScale(0.0F);
    noticePopup_->runAction(kite::Sequence::create(gameData_->getPopupOpenAction()));
}

void WorldMapScene::drawBuyExceed() {
    drawNotice("MAX_ITEM", &WorldMapScene::selectInBuyExceed);
}

void WorldMapScene::selectInBuyExceed(kite::Widget* sender, kite::TouchEventType type) {
    if (type != kite::TouchEventType::Ended || sender == nullptr) {
        return;
    }
    sender->setEnabled(false);
    // The notice can come from the item detail or straight from the shop. Only the layer it came
    // from is switched on; while the detail is open, the shop beneath it stays off.
    if (itemDetailPopup_) {
        setEnableBuyDetail(true);
    } else {
        setEnableShop(true);
    }
    globals_->playEffect(kMapSelectSound);
    kite::Ptr<kite::Node> notice = noticePopup_;
    noticePopup_ = nullptr;
    closePopup(notice);
}

void WorldMapScene::buyItem(SellingData* product) {
    // doBuyItem reads the product from this member and does not test it for null, so it has to be
    // set first.
    buyingSelling_ = kite::Ptr<SellingData>(product);
    doBuyItem();
}

// Sends the user id, one count per content slot, the store product id, the price and the platform,
// in that order. After a successful send the controls stay off, which prevents a second purchase
// while the answer is awaited.
void WorldMapScene::doBuyItem() {
    const SellingData& product = *buyingSelling_;
    std::vector<std::string> arguments{gameData_->userId};
    // The bound is inclusive because the bulb slot is itself sent. Slots the product lacks go out
    // as 0, so the arguments after them keep their positions.
    for (std::size_t i = 0; i <= SellingData::CONTENT_BULB; ++i) {
        arguments.push_back(std::to_string(contentAt(product, i)));
    }
    arguments.push_back(product.storeProductId);
    arguments.push_back(std::to_string(product.price));
    arguments.push_back("ANDROID");
    if (!sendAndWait("BUY_ITEM", arguments)) {
        // Nothing was asked, so nothing was bought: the shop is the player's again.
        kite::log("world map: the purchase could not be sent");
        if (itemDetailPopup_) {
            setEnableBuyDetail(true);
        } else {
            setEnableShop(true);
        }
    }
}

// Kind 1 confirms a purchase; kind 0 tells that the server refused it (the counts shown are
// then the server's unchanged ones).
void WorldMapScene::drawBuySuccess(kite::Node* /*unused*/, int kind) {
    // The shop and the detail are both taken down before the result is shown, and the button lists
    // are emptied with them, since their widgets belonged to the removed shop.
    if (popupNode_) {
        popupNode_->removeFromParent();
        popupNode_ = nullptr;
    }
    if (itemDetailPopup_) {
        itemDetailPopup_->removeFromParent();
        itemDetailPopup_ = nullptr;
    }
    shopButtons_.clear();
    itemButtons_.clear();
    bulbBuyButtons_.clear();
    drawNotice(kind == kPurchaseDone ? "PURCHASE_OK" : "PURCHASE_FAIL",
               &WorldMapScene::selectInBuySuccess);
}

// The tab of the page shown stays disabled (it is the selected one), and the special tab
// without an offer: only what was available before the shop was switched off comes back. The
// tabs are switched off by touch alone, so that they keep showing which page is open.
void WorldMapScene::setEnableShop(bool on) {
    // The open page is found by its visibility; when neither the bulb nor the special page is
    // visible, the item tab counts as selected.
    const auto shownTab = [this]() -> std::size_t {
        if (bulbPage_ && bulbPage_->isVisible()) {
            return kTabBulb;
        }
        return specialPage_ && specialPage_->isVisible() ? kTabSpecial : kTabItem;
    }();
    for (std::size_t i = 0; i < shopButtons_.size(); ++i) {
        kite::Widget* control = shopButtons_[i].get();
        if (i < kTabCount) {
            // A tab keeps its look (selected, open or unavailable); only touches stop.
            control->setTouchEnabled(on);
            // This does not depend on the argument. With the bulb page open and no offer, the item
            // tab is enabled and the other two are disabled, whether the shop is being switched on
            // or off.
            const bool available = i != shownTab && (i != kTabSpecial || specialOnOffer_);
            control->setEnabled(available);
        } else {
            control->setEnabled(on);
        }
    }
    for (const kite::Ptr<kite::Button>& button : bulbBuyButtons_) {
        button->setEnabled(on);
    }
    setOn(findWidget(popupNode_.get(), "button_Close"), on);
    if (specialPage_) {
        setOn(findWidget(specialPage_.get(), "button"), on && specialOnOffer_);
    }
}

void WorldMapScene::setEnableBuyDetail(bool on) {
    kite::Node* background = findNode(itemDetailPopup_.get(), "spriteBG");
    setOn(findWidget(background, "buttonClose"), on);
    if (kite::Node* buttons = findNode(background, "nodeButtons")) {
        for (std::size_t i = 0; i < buttons->getChildren().size(); ++i) {
            auto* button = dynamic_cast<kite::Widget*>(buttons->getChildren()[i].get());
            // Spare buttons beyond the item's packages stay disabled even when the detail is
            // switched on: with 3 packages and 4 buttons, the last one remains off.
            setOn(button, on && i < shopProducts_.size());
        }
    }
}

void WorldMapScene::setLabelBulb() {
    // The label may not exist yet, in which case there is nothing to refresh.
    if (bulbCountLabel_) {
        showBulbs();
    }
}

}  // namespace quibo
