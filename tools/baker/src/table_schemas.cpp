/*
 * Holds the column layouts as constant arrays and one list that ties each source path to its
 * output path and layout. The order and types here decide the bytes that encodeTable writes, and
 * the names are what it demands in a source header. Callers get spans into these arrays, which
 * live as long as the program, so nothing is copied or freed.
 */
#include "table_schemas.hpp"

#include <array>

namespace quibo::baker {

namespace {

using enum ColumnType;

// The array size follows from the entries. Moving a column or changing its type alters the bytes
// of each row, so the game's loader has to change with it. The number in an unused column's name
// is its place counted from 1; such a column still takes up bytes and cannot simply be removed.
constexpr std::array kStage{
    ColumnDef{"startImage", Text},
    ColumnDef{"titleKr", Text},
    ColumnDef{"titleEn", Text},
    ColumnDef{"titleThird", Text},
    ColumnDef{"stageNo", Int},
    ColumnDef{"unused6", Int},
    ColumnDef{"missionType", Int},
    ColumnDef{"unused8", Int},
    ColumnDef{"timeLimit", Int},
    ColumnDef{"moveLimit", Int},
    ColumnDef{"comboGoal", Int},
    ColumnDef{"skillGoal", Int},
    ColumnDef{"pieceGoal", Int},
    ColumnDef{"pieceSchedule", IntList},
    ColumnDef{"goalBlockKinds", IntList},
    ColumnDef{"goalBlockCounts", IntList},
    ColumnDef{"skillGaugeGains", IntList},
    ColumnDef{"puzzleTypeNo", Int},
    ColumnDef{"toggleSchedule", IntList},
    ColumnDef{"glueSchedule", IntList},
    ColumnDef{"rainbowSchedule", IntList},
    ColumnDef{"pantryolSchedule", IntList},
    ColumnDef{"lightningSchedule", IntList},
    ColumnDef{"introDialog", Text},
    ColumnDef{"outroDialog", Text},
    ColumnDef{"starScores", IntList},
};

constexpr std::array kInvention{
    ColumnDef{"flagImage", Text}, ColumnDef{"unused2", Int},   ColumnDef{"titleKr", Text},
    ColumnDef{"titleEn", Text},   ColumnDef{"titleMa", Text},  ColumnDef{"imageCode", Text},
    ColumnDef{"ageKr", Text},     ColumnDef{"ageEn", Text},    ColumnDef{"unused9", Text},
    ColumnDef{"unused10", Text},  ColumnDef{"unused11", Text},
};

constexpr std::array kTutorial{
    ColumnDef{"titleKr", Text},      ColumnDef{"titleEn", Text}, ColumnDef{"titleMa", Text},
    ColumnDef{"pageKind", Int},      ColumnDef{"unused5", Int},  ColumnDef{"textKr", Text},
    ColumnDef{"textEn", Text},       ColumnDef{"textMa", Text},  ColumnDef{"tutorialImage", Text},
    ColumnDef{"tutorialStage", Int}, ColumnDef{"nameKr", Text},  ColumnDef{"nameEn", Text},
    ColumnDef{"nameMa", Text},
};

constexpr std::array kLoadingTip{
    ColumnDef{"tipKr", Text},
    ColumnDef{"tipEn", Text},
    ColumnDef{"tipMa", Text},
    ColumnDef{"tipImage", Text},
};

// With a single text column, a row is just a two-byte length and the name's bytes.
constexpr std::array kName{ColumnDef{"name", Text}};

// The Float columns take eight bytes per row, divisor and dividend, where an Int takes four;
// swapping the two types would shift all that follows.
constexpr std::array kSelling{
    ColumnDef{"unused1", Text},        ColumnDef{"productNo", Int},
    ColumnDef{"contents", IntList},    ColumnDef{"unused4", Float},
    ColumnDef{"price", Int},           ColumnDef{"unused6", Text},
    ColumnDef{"storeProductId", Text}, ColumnDef{"productKey", Text},
    ColumnDef{"unused9", Float},       ColumnDef{"priceBefore", Int},
    ColumnDef{"unused11", Int},
};

constexpr std::array kDialog{
    ColumnDef{"character", Text}, ColumnDef{"side", Int},           ColumnDef{"lineKr", Text},
    ColumnDef{"nameKr", Text},    ColumnDef{"pose", Text},          ColumnDef{"unused6", Text},
    ColumnDef{"itemImage", Text}, ColumnDef{"inventionIndex", Int}, ColumnDef{"lineEn", Text},
    ColumnDef{"lineMa", Text},    ColumnDef{"nameEn", Text},        ColumnDef{"nameMa", Text},
};

constexpr std::array kCartoon{
    ColumnDef{"unused1", Text},
    ColumnDef{"startFrame", Int},
    ColumnDef{"endFrame", Int},
};

// The last two entries name folders and set the folder flag, which is false for the others by
// default. Each layout is held as a span, so the arrays must stay at namespace scope.
const std::array kKinds{
    TableKind{"data/stage_data.tsv", "data/stage_data.data", kStage},
    TableKind{"data/invention.tsv", "data/invention/invention.data", kInvention},
    TableKind{"data/tutorial.tsv", "data/tutorial/tutorial.data", kTutorial},
    TableKind{"data/loading_tips.tsv", "data/loading/loading.data", kLoadingTip},
    TableKind{"data/puzzle_inventions.tsv", "data/puzzle/invention.data", kName},
    TableKind{"data/selling.tsv", "data/selling/selling.data", kSelling},
    TableKind{"data/dialog", "data/dialog", kDialog, true},
    TableKind{"data/cartoon", "data/cartoon", kCartoon, true},
};

}  // namespace

std::span<const TableKind> tableKinds() {
    return kKinds;
}
// The same array that the stage entry in kKinds points to, so both views of the layout stay equal.
std::span<const ColumnDef> stageColumns() {
    return kStage;
}

}  // namespace quibo::baker
