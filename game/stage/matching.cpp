// Lines of three or more, with the rainbow that stands for any colour.

#include <algorithm>

#include "stage/game_scene.hpp"

namespace quibo {

namespace {

// Holes and empty places never take part, whatever their numbers compare like.
bool takesPart(int type) {
    // A negative type, or one from 10 up other than the rainbow, breaks a run.
    return (type >= 0 && type < 10) || type == BLOCK_RAINBOW;
}

// One row or column of the visible board, read through `cellOf`.
struct LineScan {
    GameScene& scene;
    // Turns a line and a position into column + 8 * row, so one scan serves both directions.
    int (*cellOf)(int line, int position);
    int line;

    int typeOf(int position) const {
        const int index = cellOf(line, position);
        return scene.typeAt(index % 8, index / 8);
    }

    // Adds every cell from one end to the other, both included, and not just the rainbows. Cells
    // already listed are skipped because a growing run is added again from its start.
    void addRainbowRun(int from, int to) const {
        for (int p = from; p <= to; ++p) {
            const int index = cellOf(line, p);
            const kite::Vec2 cell{static_cast<float>(index % 8), static_cast<float>(index / 8)};
            auto& list = scene.rainbowList;
            if (std::find(list.begin(), list.end(), cell) == list.end()) {
                list.push_back(cell);
            }
        }
    }

    void addMatch(int position) const {
        const int index = cellOf(line, position);
        if (!scene.isAlreadyAdded(index)) {
            scene.matchList.push_back(index);
        }
    }

    // Here j is the length of the current run, kind its colour and start its first position. Take
    // 2, 2, rainbow, 5, 5: positions 0 to 2 match, the 5 then restarts the run at position 2, and
    // positions 2 to 4 match as well.
    void run() const {
        int j = 0;
        int kind = 0;
        int start = 0;
        bool rainbow = false;
        int i = 0;
        while (i < 8) {
            const int type = typeOf(i);
            if (!takesPart(type)) {
                // With j at 0 the next cell starts afresh and does not look back across the gap.
                j = 0;
                ++i;
                continue;
            }
            if (j == 0 || !checkSameType(type, kind)) {
                // The rainbows that ended the old run start the new one.
                int restart = i;
                if (j != 0 && i >= 1 && typeOf(i - 1) == BLOCK_RAINBOW) {
                    restart = i - 1;
                    if (i >= 2 && typeOf(i - 2) == BLOCK_RAINBOW) {
                        restart = i - 2;
                    }
                }
                start = restart;
                kind = typeOf(restart);
                rainbow = kind == BLOCK_RAINBOW;
                j = 1;
                i = restart + 1;
                continue;
            }
            // A run that began with rainbows takes the first real colour it meets, and later cells
            // must fit that.
            if (kind == BLOCK_RAINBOW) {
                kind = type;
            }
            rainbow = rainbow || type == BLOCK_RAINBOW;
            ++j;
            if (j == 3) {
                addMatch(i - 2);
                addMatch(i - 1);
                addMatch(i);
                if (rainbow) {
                    addRainbowRun(start, i);
                }
            } else if (j > 3) {
                // Read before addMatch, which would make it true every time.
                const bool crossed = scene.isAlreadyAdded(cellOf(line, i));
                addMatch(i);
                if (rainbow && !crossed) {
                    // Starts from the beginning of the run because the rainbow may come late: in
                    // 2, 2, 2, rainbow nothing is listed until the fourth cell.
                    addRainbowRun(start, i);
                }
            }
            ++i;
        }
    }
};

// Both helpers give the same index and differ only in which argument is the line: rowCell(2, 3)
// and columnCell(3, 2) are both 19.
int rowCell(int row, int column) {
    return column + 8 * row;
}
int columnCell(int column, int row) {
    return column + 8 * row;
}

}  // namespace

// Adds to matchList and rainbowList without clearing them, so entries from an earlier search would
// count as crossed.
void GameScene::findConnectedBlocks() {
    for (int row = 0; row < kVisibleRows; ++row) {
        LineScan{*this, &rowCell, row}.run();
    }
    for (int column = 0; column < kBoardColumns; ++column) {
        LineScan{*this, &columnCell, column}.run();
    }
}

// Scans just the lines through two cells, a shared one once: for columns 3 and 4 of row 2, that
// row and both columns.
void GameScene::findConnectedBlocksThrough(int column1, int row1, int column2, int row2) {
    LineScan{*this, &rowCell, row1}.run();
    if (row2 != row1) {
        LineScan{*this, &rowCell, row2}.run();
    }
    LineScan{*this, &columnCell, column1}.run();
    if (column2 != column1) {
        LineScan{*this, &columnCell, column2}.run();
    }
}

bool GameScene::isAlreadyAdded(int index) const {
    return std::find(matchList.begin(), matchList.end(), index) != matchList.end();
}

}  // namespace quibo
