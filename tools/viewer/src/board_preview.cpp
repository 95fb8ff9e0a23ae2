/*
 * Builds the stage's surroundings as sprites on a layer the caller owns: three backdrop pictures
 * at z 0, then a board at z 6 to 8. The board path loads the land's sprite sheet, reseeds the
 * random generator, picks a colour for each visible cell and stacks two tiles and a block wherever
 * the shape is playable. The sheet has to come first, because the tiles and blocks are created by
 * frame name. A failed sheet load returns before the generator or the layer is touched.
 */
#include "board_preview.hpp"

#include <array>
#include <cstdio>

#include "kite/base/random.hpp"
#include "kite/gfx/sprite.hpp"
#include "kite/gfx/sprite_sheet.hpp"

namespace quibo::viewer {

namespace {

constexpr int kCell = 120;
constexpr int kVisibleRows = 8;
constexpr int kColours = 5;
constexpr int kTileZ = 6;
constexpr int kCheckerZ = 7;
constexpr int kBlockZ = 8;

// Text past 95 characters is cut off. A pattern with a single %d ignores `b`, so one helper serves
// both "block_bg_%d.png" and "block_%d_%d.png".
std::string numbered(const char* pattern, int a, int b = 0) {
    std::array<char, 96> text{};
    // The patterns are this file's own literals.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(text.data(), text.size(), pattern, a, b);
#pragma GCC diagnostic pop
    return text.data();
}

void addSprite(kite::Node& layer, const std::string& name, kite::Vec2 anchor, kite::Vec2 at,
               int z) {
    // A picture that cannot be created leaves a gap and the rest of the stage is still drawn.
    if (auto sprite = kite::Sprite::create(name)) {
        sprite->setAnchorPoint(anchor);
        sprite->setPosition(at);
        layer.addChild(sprite, z);
    }
}

using Colours = std::array<std::array<int, kVisibleRows>, kBoardColumns>;

// A colour for every cell that makes no line of three with the cells already chosen (those
// to the left and below), as the stage's first board ends up.
Colours pickColours(const BoardShape& shape) {
    Colours colours{};
    for (int c = 0; c < kBoardColumns; ++c) {
        for (int r = 0; r < kVisibleRows; ++r) {
            const auto cu = static_cast<std::size_t>(c);
            const auto ru = static_cast<std::size_t>(r);
            int colour = 0;
            // Draws again while the colour would finish a line. At most two colours are barred,
            // one by the left pair and one by the pair below, so with five colours at least three
            // remain and the loop can end.
            do {
                colour = static_cast<int>(kite::randomU32() % kColours);
            } while ((c >= 2 && colours[cu - 1][ru] == colour && colours[cu - 2][ru] == colour) ||
                     (r >= 2 && colours[cu][ru - 1] == colour && colours[cu][ru - 2] == colour));
            // A hole also uses up a draw, but stores -1, which equals no colour from 0 to 4 and so
            // breaks any run across it.
            colours[cu][ru] = shape.playable[cu][ru] ? colour : -1;
        }
    }
    return colours;
}

}  // namespace

void addStageBackdrop(kite::Node& layer, const StageLook& look, kite::Size screen,
                      kite::Vec2 origin) {
    const float w = screen.width;
    const float h = screen.height;
    addSprite(layer, numbered("images/game/play_bg_%d.png", look.land), {0.5F, 0.5F},
              {w * 0.5F, h * 0.5F}, 0);
    addSprite(layer, numbered("images/game/play_object_%d.png", look.land), {0.5F, 0.0F},
              {w * 0.5F, 0.0F}, 0);
    addSprite(layer, "images/game/top_cloud.png", {0.5F, 1.0F}, {w * 0.5F, h - origin.y}, 0);
}

bool addStageBoard(kite::Node& layer, const StageLook& look, const BoardShape& shape,
                   kite::Size screen, std::string& error) {
    const std::string sheet = numbered("images/game/block_%d.plist", look.land);
    if (!kite::loadSpriteSheet(sheet)) {
        error = sheet + " cannot be loaded";
        return false;
    }
    // Half of the 960-unit board is 480. On a 1200 x 2600 screen the corner is (120, 760), and the
    // first column's centre is x 180.
    const int originX = static_cast<int>(screen.width * 0.5F - 480.0F);
    const int originY = static_cast<int>(screen.height * 0.5F - 480.0F) - 60;
    // Must precede pickColours, so that equal options give an equal board. With lands 0 to 9 each
    // pair has its own seed: seed 1 and land 3 give 13.
    kite::setRandomSeed(static_cast<std::uint32_t>(look.seed * 10 + look.land));
    const Colours colours = pickColours(shape);
    for (int c = 0; c < kBoardColumns; ++c) {
        for (int r = 0; r < kVisibleRows; ++r) {
            const int colour = colours[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
            if (colour < 0) {
                continue;
            }
            const auto x = static_cast<float>(originX + kCell * c + kCell / 2);
            const auto y = static_cast<float>(originY + kCell * r);
            addSprite(layer, "block_bg_2.png", {0.5F, 0.5F}, {x, y + kCell / 2.0F}, kTileZ);
            // Neighbouring cells alternate between two pictures: column 2, row 3 takes block_bg_1.
            addSprite(layer, numbered("block_bg_%d.png", (c + r) % 2), {0.5F, 0.5F},
                      {x, y + kCell / 2.0F}, kCheckerZ);
            // The block stands on the cell's bottom edge, while the tiles are centred half a cell
            // higher.
            addSprite(layer, numbered("block_%d_%d.png", look.land, colour), {0.5F, 0.0F}, {x, y},
                      kBlockZ);
        }
    }
    return true;
}

}  // namespace quibo::viewer
