/*
 * Hangs fixed sample numbers and mission pieces on the panels of a loaded stage layout. Panels are
 * found by node name, and the two helpers do nothing for a null parent, so lookups can be passed
 * on unchecked. Positions are in the panel's own space, since each label or sprite becomes its
 * child.
 */
#include "stage_counters.hpp"

#include <string>

#include "kite/core/node.hpp"
#include "kite/gfx/label_atlas.hpp"
#include "kite/gfx/sprite.hpp"
#include "kite/gfx/sprite_sheet.hpp"

namespace quibo::viewer {

namespace {

constexpr const char* kSmallDigits = "images/game/default_num.png";  // 31 x 42 from ','
constexpr const char* kCountDigits = "images/game/count_num.png";    // 42 x 50 from '0'

void addLabel(kite::Node* parent, const std::string& text, bool count, kite::Vec2 anchor,
              kite::Vec2 at) {
    if (parent == nullptr) {
        return;
    }
    // The last argument is the character in the sheet's first cell. From ',' the digit 0 is the
    // fifth cell, with '-', '.' and '/' between; from '0' it is the first. Text, sheet and cell
    // size must therefore match.
    auto label = count ? kite::LabelAtlas::create(text, kCountDigits, 42, 50, '0')
                       : kite::LabelAtlas::create(text, kSmallDigits, 31, 42, ',');
    if (label) {
        label->setAnchorPoint(anchor);
        label->setPosition(at);
        parent->addChild(label);
    }
}

void addSprite(kite::Node* parent, const std::string& frame, kite::Vec2 at) {
    if (parent == nullptr) {
        return;
    }
    if (auto sprite = kite::Sprite::create(frame)) {
        sprite->setPosition(at);
        parent->addChild(sprite);
    }
}

}  // namespace

void addSampleCounters(kite::Node& layout) {
    kite::Node* top = layout.findDescendantByName("spriteTop");
    // Anchored on its right edge, so a longer number grows to the left from x 830.
    addLabel(top, "12340", true, {1.0F, 0.5F}, {830, 198});
    addLabel(top, "1", false, {0.0F, 0.0F}, {123, 175});
    kite::Node* mission = layout.findDescendantByName("spriteMissionBG_0");
    addLabel(mission, "25", true, {1.0F, 0.5F}, {257, 42});
    // A mission of three pieces, one of them brought down already.
    if (kite::loadSpriteSheet("images/game/mission_piece.plist")) {
        // Places the pieces from right to left at x 850, 700 and 550. The last one gets the filled
        // picture, and the check mark follows 60 units to its right.
        for (int i = 0; i < 3; ++i) {
            addSprite(mission, i == 2 ? "mission_piece_0.png" : "mission_piece_blank.png",
                      {850.0F - 150.0F * static_cast<float>(i), 41});
        }
        addSprite(mission, "icon_check.png", {550 + 60, 41});
    }
    for (int item = 0; item < 4; ++item) {
        kite::Node* button = layout.findDescendantByName("button_Item_" + std::to_string(item));
        // Each button holds a node of this same name, so it is looked up under its own button and
        // not in the whole layout.
        kite::Node* back = button != nullptr ? button->getChildByName("spriteCountBack") : nullptr;
        if (back != nullptr) {
            const kite::Size size = back->getContentSize();
            // Gives the four items 3, 2, 1 and 3, centred on the backing whatever its size.
            addLabel(back, std::to_string(3 - item % 3), false, {0.5F, 0.5F},
                     {size.width * 0.5F, size.height * 0.5F});
        }
    }
}

}  // namespace quibo::viewer
