#pragma once
// Tab-separated tables: a header row of column names, then one row per line, UTF-8.
// Blank lines and lines starting with '#' are skipped, so a table can carry notes. In cells,
// "\n", "\t" and "\\" stand for a line break, a tab and a backslash.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics.hpp"

namespace quibo::baker {

struct TsvRow {
    int line = 0;
    std::vector<std::string> cells;
};

struct TsvTable {
    std::string source;  // the name errors use
    int headerLine = 0;
    std::vector<std::string> columns;
    std::vector<TsvRow> rows;

    // Index of the column, or -1.
    int columnIndex(std::string_view name) const;
};

std::optional<TsvTable> parseTsv(std::string_view text, std::string source,
                                 Diagnostics& diagnostics);

bool isValidUtf8(std::string_view text);

}  // namespace quibo::baker
