/*
 * Checks each row of the stage table against the rules of play and reports what it finds at the
 * row's line. checkStages wraps a row in a StageRow, which the separate checks read cells and
 * report faults through. A fault never ends the run, so one pass covers all rows and all groups of
 * rules. Whether a board or dialog exists is asked through the caller's callbacks, which must both
 * be set.
 */
#include "stage_rules.hpp"

#include <set>
#include <string>
#include <vector>

#include "table_encoder.hpp"

namespace quibo::baker {

namespace {

// A view of one row that reads cells by column name. It holds references only, so it must not
// outlive the table, row or diagnostics it was made from.
class StageRow {
  public:
    StageRow(const TsvTable& table, const TsvRow& row, Diagnostics& diagnostics)
        : table_(table), row_(row), diagnostics_(diagnostics) {}

    // The column must exist in the table and the row must have a cell for it, as the index is used
    // directly.
    const std::string& text(std::string_view column) const {
        return row_.cells[static_cast<std::size_t>(table_.columnIndex(column))];
    }
    // A cell that is not a whole number counts as 0. An unreadable missionType is thus checked as
    // a piece mission, while an unreadable time limit fails the minimum of 10.
    int number(std::string_view column) const { return parseWholeNumber(text(column)).value_or(0); }
    std::vector<std::int32_t> list(std::string_view column) const {
        return intListValues(text(column));
    }
    void fault(const std::string& message) const {
        diagnostics_.error(table_.source, row_.line, message);
    }

  private:
    const TsvTable& table_;
    const TsvRow& row_;
    Diagnostics& diagnostics_;
};

// Only the goal columns of the row's own mission type are checked; those of other types may hold
// anything.
void checkMission(const StageRow& stage) {
    const int mission = stage.number("missionType");
    if (mission == 0) {
        const int goal = stage.number("pieceGoal");
        if (goal < 1 || goal > 6) {
            stage.fault("pieceGoal must be 1 to 6 for a piece mission");
        }
        // The size is cast to int so the comparison is signed. Unsigned, a goal of -1 would turn
        // into a huge number and raise a second, pointless fault.
        if (static_cast<int>(stage.list("pieceSchedule").size()) < goal) {
            stage.fault("pieceSchedule needs at least pieceGoal entries");
        }
    } else if (mission == 1) {
        // The two lists are read in step, so kinds 0,3 with counts 10,12 pass while kinds 0,3 with
        // count 10 alone do not.
        const auto kinds = stage.list("goalBlockKinds");
        const auto counts = stage.list("goalBlockCounts");
        if (kinds.empty() || kinds.size() > 3 || counts.size() != kinds.size()) {
            stage.fault("goalBlockKinds needs 1 to 3 colours and goalBlockCounts one count each");
        }
        for (const int kind : kinds) {
            if (kind < 0 || kind > 4) {
                stage.fault("goalBlockKinds holds colour " + std::to_string(kind) + ", not 0 to 4");
            }
        }
    } else if (mission == 2 && stage.number("skillGoal") < 1) {
        stage.fault("skillGoal must be at least 1 for a skill mission");
    } else if (mission == 3 && stage.number("comboGoal") < 1) {
        // A mission of 2 or 3 with a good goal falls through to the range test below, which it
        // passes.
        stage.fault("comboGoal must be at least 1 for a combo mission");
    } else if (mission < 0 || mission > 3) {
        stage.fault("missionType must be 0 to 3");
    }
}

void checkLimits(const StageRow& stage) {
    // -1 stands for no limit. A time of 60 with moves of -1 passes; -1 for both passes the first
    // test and is caught by the second.
    const int time = stage.number("timeLimit");
    const int moves = stage.number("moveLimit");
    if ((time != -1 && time < 10) || (moves != -1 && moves < 5)) {
        stage.fault("timeLimit must be -1 or at least 10 s, moveLimit -1 or at least 5");
    }
    if (time == -1 && moves == -1) {
        stage.fault("a stage needs a time limit or a move limit");
    }
}

void checkScores(const StageRow& stage) {
    const auto stars = stage.list("starScores");
    // The size is tested first, so the indexing that follows cannot run past a short list.
    if (stars.size() != 3 || !(0 < stars[0] && stars[0] < stars[1] && stars[1] < stars[2])) {
        stage.fault("starScores must be three rising positive scores");
    }
    if (stage.list("skillGaugeGains").size() != 4) {
        stage.fault("skillGaugeGains must have four entries (matches of 3, 4, 5, 6+)");
    }
}

// Block serial numbers only grow, so a schedule out of order leaves its later entries unused.
void checkSchedules(const StageRow& stage) {
    for (const std::string_view column :
         {"pieceSchedule", "toggleSchedule", "glueSchedule", "rainbowSchedule", "pantryolSchedule",
          "lightningSchedule"}) {
        const auto serials = stage.list(column);
        for (std::size_t i = 0; i < serials.size(); ++i) {
            // Equal neighbours fail as well: in 12,30,30 the third entry is reported. The loop
            // then stops, so a column gets at most one fault.
            if (serials[i] < 0 || (i > 0 && serials[i] <= serials[i - 1])) {
                stage.fault(std::string(column) + " must hold rising block serial numbers");
                break;
            }
        }
    }
}

void checkReferences(const StageRow& stage, const StageReferences& references) {
    const int board = stage.number("puzzleTypeNo");
    if (!references.boardExists(board)) {
        stage.fault("board shape " + std::to_string(board) +
                    " does not exist (content/data/boards/array_data_" + std::to_string(board) +
                    ".txt)");
    }
    for (const std::string_view column : {"introDialog", "outroDialog"}) {
        const std::string& name = stage.text(column);
        // An empty cell means the stage has no such dialog and is not looked up.
        if (!name.empty() && !references.dialogExists(name)) {
            stage.fault(std::string(column) + " names dialog '" + name +
                        "', which content/data/dialog/ does not hold");
        }
    }
}

}  // namespace

void checkStages(const TsvTable& table, const StageReferences& references,
                 Diagnostics& diagnostics) {
    // Lives across all rows, so a repeated number is reported at its second and later uses, and
    // that row still goes through the other checks.
    std::set<int> numbers;
    for (const TsvRow& row : table.rows) {
        const StageRow stage(table, row, diagnostics);
        if (!numbers.insert(stage.number("stageNo")).second) {
            stage.fault("stageNo " + stage.text("stageNo") + " appears twice");
        }
        checkMission(stage);
        checkLimits(stage);
        checkScores(stage);
        checkSchedules(stage);
        checkReferences(stage, references);
    }
}

}  // namespace quibo::baker
