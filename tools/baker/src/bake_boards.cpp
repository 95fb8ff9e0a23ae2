// Board shapes from small text grids: one line per board row, top row first, one character
// per cell: 'o' a playable cell, '.' a hole. Lines starting with '#' are notes.

#include <algorithm>
#include <filesystem>
#include <regex>

#include "bake_steps.hpp"
#include "table_encoder.hpp"

namespace quibo::baker {

namespace fs = std::filesystem;

namespace {

// The error texts in checkGrid spell out 8 and 9, so a new limit here needs the same change in
// those messages.
constexpr int kMaxColumns = 8;
constexpr int kMaxRows = 9;

// The two lists run in parallel: lines[r] is the 1-based source line of rows[r]. They are kept
// apart because skipped notes and blank lines make the row index and the line number drift.
struct Grid {
    std::vector<std::string> rows;
    std::vector<int> lines;
};

// Reading goes on after a bad row, so one bake reports each faulty line; the grid is then dropped
// as a whole. A file of nothing but notes still returns a grid, an empty one, which checkGrid
// refuses.
std::optional<Grid> readGrid(BakeContext& context, const fs::path& path) {
    const auto text = context.readSource(path);
    if (!text) {
        return std::nullopt;
    }
    const std::string source = context.sourceName(path);
    Grid grid;
    std::size_t start = 0;
    int lineNo = 0;
    bool good = true;
    while (start < text->size()) {
        // A last line without a newline makes find return npos; min turns that into the text size,
        // so start becomes size + 1 and the loop ends.
        const std::size_t end = std::min(text->find('\n', start), text->size());
        std::string line = text->substr(start, end - start);
        start = end + 1;
        ++lineNo;
        // The source is read in binary mode, so a Windows line end leaves its '\r' here, and the
        // character check below would refuse it.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        if (line.find_first_not_of("o.") != std::string::npos) {
            context.diagnostics.error(source, lineNo, "a board row holds only 'o' and '.'");
            good = false;
        }
        grid.rows.push_back(line);
        grid.lines.push_back(lineNo);
    }
    return good ? std::optional(std::move(grid)) : std::nullopt;
}

// Must pass before encodeGrid, which takes the column count from the first row and so needs at
// least one.
bool checkGrid(BakeContext& context, const std::string& source, const Grid& grid) {
    const int rows = static_cast<int>(grid.rows.size());
    if (rows == 0 || rows > kMaxRows) {
        context.diagnostics.error(source, 0, "a board has 1 to 9 rows");
        return false;
    }
    const std::size_t width = grid.rows.front().size();
    for (std::size_t r = 0; r < grid.rows.size(); ++r) {
        // The width limit is tested inside the loop so that a first row that is too wide is
        // reported with its own line number at r = 0.
        if (grid.rows[r].size() != width || width > static_cast<std::size_t>(kMaxColumns)) {
            context.diagnostics.error(source, grid.lines[r],
                                      "every board row has the same width, at most 8 cells");
            return false;
        }
    }
    // This counts rows that hold an 'o', not cells; the check below needs just zero or more than
    // zero.
    const auto playable = std::count_if(grid.rows.begin(), grid.rows.end(), [](const auto& row) {
        return row.find('o') != std::string::npos;
    });
    if (playable == 0) {
        context.diagnostics.error(source, 0, "a board needs playable cells");
        return false;
    }
    return true;
}

// Each board row becomes a table row and each cell a column named column0, column1 and so on. A
// hole is stored as -1 and a playable cell as 0, so "o.o" becomes 0, -1, 0.
std::vector<std::uint8_t> encodeGrid(const Grid& grid) {
    std::vector<std::string> names;
    for (std::size_t c = 0; c < grid.rows.front().size(); ++c) {
        names.push_back("column" + std::to_string(c));
    }
    TableBuilder builder(std::move(names));
    for (const std::string& row : grid.rows) {
        std::vector<Cell> cells;
        for (const char cell : row) {
            cells.emplace_back(std::int32_t{cell == '.' ? -1 : 0});
        }
        builder.addRow(cells);
    }
    return builder.bytes();
}

}  // namespace

void bakeBoards(BakeContext& context) {
    static const std::regex kName("array_data_([0-9]+)\\.txt");
    std::error_code ec;
    // Passing ec makes a missing boards folder an empty range instead of an exception, so such a
    // bake simply has no boards.
    for (const auto& entry : fs::directory_iterator(context.contentPath("data/boards"), ec)) {
        const std::string file = entry.path().filename().string();
        std::smatch match;
        if (!std::regex_match(file, match, kName)) {
            context.diagnostics.error(context.sourceName(entry.path()), 0,
                                      "board files are named array_data_<number>.txt");
            continue;
        }
        const std::string source = context.sourceName(entry.path());
        // The pattern admits digits of any length, so the value can still be too large. The output
        // name is built from this parsed number, not from the matched text.
        const auto number = parseWholeNumber(match[1].str());
        if (!number) {
            context.diagnostics.error(source, 0, "board number out of range");
            continue;
        }
        const auto grid = readGrid(context, entry.path());
        if (grid && checkGrid(context, source, *grid)) {
            const std::string output = "data/array_data_" + std::to_string(*number) + ".data";
            context.out.write(output, encodeGrid(*grid), source, context.diagnostics);
        }
    }
}

}  // namespace quibo::baker
