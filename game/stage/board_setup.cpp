// The board: its shape file, the first blocks without a ready line, the idle bounce.

#include "app/globals.hpp"
#include "data/data_set.hpp"
#include "data/game_data.hpp"
#include "kite/base/log.hpp"
#include "kite/base/random.hpp"
#include "kite/core/actions_compound.hpp"
#include "kite/core/actions_interval.hpp"
#include "stage/game_scene.hpp"

namespace quibo {

// Fills the shape grid, in which -1 marks a hole. All cells are set to 0 first, so a missing file
// leaves a board without holes, and cells that a smaller file does not cover stay playable.
void GameScene::loadPuzzleType() {
    for (auto& column : puzzleType) {
        column.fill(0);
    }
    const std::string file = formatText("data/array_data_%d.data", stage->puzzleTypeNo);
    kite::Ptr<DataSet> set = DataSet::open(file);
    if (!set) {
        kite::log("board shape %s is missing; every cell is playable", file.c_str());
        return;
    }
    const int columns = set->columnCount();
    const int rows = set->rowCount();
    // A file larger than the grid is a data error: read what fits, never past the grid.
    for (int n = rows; n >= 1; --n) {
        for (int i = 0; i < columns; ++i) {
            // Read even when the cell lies outside the grid: values come one after another, and a
            // skipped read would shift all that follow. The file's first line belongs to the
            // highest row, so with 9 rows it fills row 8 and the last line fills row 0; with 10
            // rows the first line is read and dropped.
            const int value = set->readInt();
            if (i < kBoardColumns && n - 1 < kBoardRows) {
                puzzleType[static_cast<std::size_t>(i)][static_cast<std::size_t>(n - 1)] = value;
            }
        }
    }
    if (columns > kBoardColumns || rows > kBoardRows || set->overrun()) {
        kite::log("board shape %s does not fit the 8 x 9 grid (%d x %d)", file.c_str(), columns,
                  rows);
    }
}

void GameScene::makeFirstBlocks() {
    const kite::Size win = globals->winSize;
    // A window of 1080 x 1920 gives the origin (60, 420): 540 - 480 across, and 960 - 480 - 60 up.
    boardOriginX = static_cast<int>(win.width * 0.5F - 480.0F);
    boardOriginY = static_cast<int>(win.height * 0.5F - 480.0F) - 60;
    for (int column = 0; column < kBoardColumns; ++column) {
        for (int row = 0; row < kVisibleRows; ++row) {
            if (puzzleType[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)] == -1) {
                continue;
            }
            auto under = frameSprite("block_bg_2.png");
            under->setPosition(cellCentre(column, row));
            addChild(under, 6);
            // The parity of column + row alternates two pictures like a chessboard: cell (0, 0)
            // takes block_bg_0.png, and (0, 1) and (1, 0) take block_bg_1.png.
            auto over = frameSprite(formatText("block_bg_%d.png", (column + row) % 2));
            over->setPosition(cellCentre(column, row));
            addChild(over, 7);
        }
    }
    // Runs over all rows of the grid, while the background tiles above stop at the visible ones. A
    // hole gets a block object too, so its cell still holds something that can be asked for its
    // type.
    for (int column = 0; column < kBoardColumns; ++column) {
        for (int row = 0; row < kBoardRows; ++row) {
            auto block = kite::make<PuzzleBlock>();
            // Stored before makeBlock runs, because that call is given only the cell and not the
            // block.
            blocks[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)] = block;
            if (puzzleType[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)] == -1) {
                block->type = BLOCK_HOLE;
                continue;
            }
            makeBlock(column, row, true);
        }
    }
}

// Removes ready lines from the first board, one block at a time. After each replacement the scan
// starts again at cell (0, 0), since the new block may complete a line with cells already passed;
// it ends once a whole pass finds nothing. The blocks of makeFirstBlocks must be in place.
void GameScene::checkFirstBlock() {
    bool replaced = true;
    while (replaced) {
        replaced = false;
        for (int column = 0; column < kBoardColumns && !replaced; ++column) {
            for (int row = 0; row < kVisibleRows && !replaced; ++row) {
                const int type = typeAt(column, row);
                // Only types below 10 and the rainbow are tested as the centre of a line; other
                // types are passed over.
                if (type == BLOCK_HOLE || !(type < 10 || type == BLOCK_RAINBOW)) {
                    continue;
                }
                const int pattern =
                    checkValidMove({static_cast<float>(column), static_cast<float>(row)});
                if (pattern != -1) {
                    replaceFirstBlock(column, row, pattern);
                    replaced = true;
                }
            }
        }
    }
}

namespace {

// The two other cells of each line pattern of checkValidMove, and the neighbour that a
// rainbow at the centre gives up instead of itself.
struct LinePattern {
    int dc1, dr1, dc2, dr2;
    int giveDc, giveDr;
};
// Indexed directly by the number checkValidMove returns, so the order of the rows matters. Around
// cell (4, 2), pattern 0 covers (3, 2) and (2, 2); pattern 4 covers (5, 2) and (3, 2), and a
// rainbow at the centre gives up (3, 2).
constexpr LinePattern kLinePatterns[6] = {
    {-1, 0, -2, 0, -1, 0}, {1, 0, 2, 0, 1, 0},   {0, 1, 0, 2, 0, 1},
    {0, -1, 0, -2, 0, -1}, {1, 0, -1, 0, -1, 0}, {0, 1, 0, -1, 0, 1},
};

}  // namespace

// `pattern` must be 0 to 5; the caller has already sorted out the -1 that means no line.
void GameScene::replaceFirstBlock(int column, int row, int pattern) {
    const LinePattern& p = kLinePatterns[pattern];
    const int cells[3][2] = {
        {column, row}, {column + p.dc1, row + p.dr1}, {column + p.dc2, row + p.dr2}};
    int rainbows = 0;
    int firstRainbow = -1;
    for (int i = 0; i < 3; ++i) {
        if (typeAt(cells[i][0], cells[i][1]) == BLOCK_RAINBOW) {
            ++rainbows;
            // Keeps the lowest index, so 0 means that the centre itself is a rainbow.
            firstRainbow = firstRainbow == -1 ? i : firstRainbow;
        }
    }
    if (rainbows >= 2) {
        // Two rainbows make a line with any colour: recolouring the plain cell would never
        // end, so one of the rainbows gives way.
        column = cells[firstRainbow][0];
        row = cells[firstRainbow][1];
    } else if (rainbows == 1 && firstRainbow == 0) {
        // A rainbow stays; the plain neighbour that makes the line goes.
        column += p.giveDc;
        row += p.giveDr;
    }
    // With no rainbow, or a single one beside the centre, column and row still name the centre,
    // and that plain block is replaced.
    PuzzleBlock* block = blockAt(column, row);
    // The block object stays in the grid and is filled again by makeBlock, so the nodes of its old
    // look have to leave the scene first.
    if (block->sprite) {
        block->sprite->removeFromParent();
    }
    if (block->matchSprite) {
        block->matchSprite->removeFromParent();
    }
    block->specialNode.reset();
    makeBlock(column, row, false);
}

// Each call picks four random cells and bounces those that qualify, so fewer than four may move,
// or none.
void GameScene::drawBlockNormalAniamation(float /*dt*/) {
    for (int pick = 0; pick < 4; ++pick) {
        // The remainder gives 0 to 7, each equally likely because 8 divides the 32-bit range
        // evenly. Row 8 of the grid is never picked.
        const int column = static_cast<int>(kite::randomU32() % 8);
        const int row = static_cast<int>(kite::randomU32() % 8);
        PuzzleBlock* block = blockAt(column, row);
        // The null test comes before the sprite is used. A sprite with an action still running is
        // left alone, so that two scalings do not work against each other.
        if (block->type == BLOCK_HOLE || block->type == BLOCK_EMPTY || !block->sprite ||
            block->sprite->getNumberOfRunningActions() > 0) {
            continue;
        }
        if (block->type <= 9 && !block->isToggle) {
            // Grows for 0.4 seconds and shrinks for 0.4, ending at exactly 1.0 so that repeated
            // bounces do not change the size.
            block->sprite->runAction(kite::Sequence::create(kite::ScaleTo::create(0.4, 1.1F),
                                                            kite::ScaleTo::create(0.4, 1.0F)));
        }
    }
}

}  // namespace quibo
