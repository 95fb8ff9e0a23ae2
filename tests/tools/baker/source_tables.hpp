#pragma once
// The TSV sources of the baked tables, read for comparison with what the game reads back.

#include <gtest/gtest.h>

#include <string>

#include "bake_fixture.hpp"
#include "table_encoder.hpp"
#include "tsv.hpp"

namespace quibo::baker::testing {

inline TsvTable sourceTable(const std::string& relative) {
    Diagnostics diagnostics;
    auto table = parseTsv(readText(fs::path(QUIBO_CONTENT_DIR) / relative), relative, diagnostics);
    EXPECT_TRUE(table.has_value()) << relative;
    return table.value_or(TsvTable{});
}

// A source row by column name.
class SourceRow {
  public:
    SourceRow(const TsvTable& table, const TsvRow& row) : table_(table), row_(row) {}
    const std::string& text(std::string_view column) const {
        const int index = table_.columnIndex(column);
        EXPECT_GE(index, 0) << column;
        return row_.cells.at(static_cast<std::size_t>(index));
    }
    int number(std::string_view column) const {
        return parseWholeNumber(text(column)).value_or(-99999);
    }
    std::vector<int> list(std::string_view column) const {
        const auto values = intListValues(text(column));
        return {values.begin(), values.end()};
    }
    int line() const { return row_.line; }

  private:
    const TsvTable& table_;
    const TsvRow& row_;
};

}  // namespace quibo::baker::testing
