#pragma once
// The game's table container: big-endian u16 column count C and row count R, 2 x C header
// strings (u16 length + bytes), then the rows: ints as 4-byte two's complement, floats as two
// ints (divisor, then dividend), texts as u16 length + UTF-8 bytes.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "diagnostics.hpp"
#include "tsv.hpp"

namespace quibo::baker {

enum class ColumnType { Int, Float, Text, IntList };

struct ColumnDef {
    std::string_view name;
    ColumnType type;
};

struct Fraction {
    std::int32_t divisor = 1;
    std::int32_t dividend = 0;
};

using Cell = std::variant<std::int32_t, Fraction, std::string>;

class TableBuilder {
  public:
    explicit TableBuilder(std::vector<std::string> columns);
    void addRow(const std::vector<Cell>& cells);
    std::size_t rowCount() const { return rows_; }
    std::vector<std::uint8_t> bytes() const;

  private:
    std::vector<std::string> columns_;
    std::vector<std::uint8_t> body_;
    std::size_t rows_ = 0;
};

// Cell readers; each gives nothing when the text is not of its kind.
std::optional<std::int32_t> parseWholeNumber(std::string_view text);
// "1.25" becomes 125 / 100; "3" becomes 3 / 1.
std::optional<Fraction> parseFraction(std::string_view text);
// Empty, or whole numbers separated by single commas.
bool isIntList(std::string_view text);
std::vector<std::int32_t> intListValues(std::string_view text);

// Checks the header against `layout` (same names, same order) and every cell against its type;
// each fault is reported with its line.
std::optional<std::vector<Cell>> readCells(const TsvTable& table, const TsvRow& row,
                                           std::span<const ColumnDef> layout,
                                           Diagnostics& diagnostics);
bool headerMatches(const TsvTable& table, std::span<const ColumnDef> layout,
                   Diagnostics& diagnostics);
std::optional<std::vector<std::uint8_t>> encodeTable(const TsvTable& table,
                                                     std::span<const ColumnDef> layout,
                                                     Diagnostics& diagnostics);

}  // namespace quibo::baker
