/*
 * Turns a parsed tab-separated table into the big-endian bytes of the game's container.
 * encodeTable checks the header, then the row count, then sends each row through readCells, which
 * converts one cell per column of the layout. Accepted rows go to a TableBuilder, which collects
 * the row bytes apart from the header and joins them in bytes(). A bad cell does not stop the run,
 * so one pass reports them all, but a single one means no output.
 */
#include "table_encoder.hpp"

#include <charconv>
#include <limits>

namespace quibo::baker {

namespace {

// The largest value two bytes can hold; it limits both the row count and the byte length of a text
// cell.
constexpr std::size_t kMaxCount = std::numeric_limits<std::uint16_t>::max();

// High byte first. Bits above the lower 16 are dropped silently, so 65536 would come out as 0;
// readCell and encodeTable refuse longer texts and higher row counts beforehand.
void putU16(std::vector<std::uint8_t>& out, std::size_t value) {
    out.push_back(static_cast<std::uint8_t>((value >> 8U) & 0xFFU));
    out.push_back(static_cast<std::uint8_t>(value & 0xFFU));
}

void putI32(std::vector<std::uint8_t>& out, std::int32_t value) {
    // Shifting the unsigned form gives plain two's complement bytes: -2 is written as FF FF FF FE.
    const auto bits = static_cast<std::uint32_t>(value);
    for (unsigned shift = 24;; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>((bits >> shift) & 0xFFU));
        // The end is tested here because shift is unsigned: a further step down from 0 would wrap
        // to a huge number, and a loop condition of shift >= 0 would always hold.
        if (shift == 0) {
            break;
        }
    }
}

// The length counts bytes, not characters, so a two-byte UTF-8 letter adds 2.
void putText(std::vector<std::uint8_t>& out, std::string_view text) {
    putU16(out, text.size());
    out.insert(out.end(), text.begin(), text.end());
}

// Visitor with one overload for each kind a Cell can hold. No type mark is written, so the bytes
// only make sense to a reader that knows the column layout.
struct CellWriter {
    std::vector<std::uint8_t>& out;
    void operator()(std::int32_t value) const { putI32(out, value); }
    void operator()(const Fraction& value) const {
        putI32(out, value.divisor);
        putI32(out, value.dividend);
    }
    void operator()(const std::string& value) const { putText(out, value); }
};

// The wording completes the "is not ..." message in readCells.
const char* typeName(ColumnType type) {
    switch (type) {
        case ColumnType::Int:
            return "a whole number";
        case ColumnType::Float:
            return "a decimal number";
        case ColumnType::IntList:
            return "a comma-separated list of whole numbers";
        case ColumnType::Text:
            break;
    }
    return "a text";
}

// Numbers are converted here, while a list is only checked and then kept as its original text, so
// it goes through the same length and zero byte test as a plain text.
std::optional<Cell> readCell(std::string_view text, ColumnType type) {
    switch (type) {
        case ColumnType::Int:
            if (const auto v = parseWholeNumber(text)) {
                return Cell(*v);
            }
            return std::nullopt;
        case ColumnType::Float:
            if (const auto v = parseFraction(text)) {
                return Cell(*v);
            }
            return std::nullopt;
        case ColumnType::IntList:
            if (!isIntList(text)) {
                return std::nullopt;
            }
            break;
        case ColumnType::Text:
            break;
    }
    // The reader's length field is 16 bits, and it cuts a text at a zero byte.
    if (text.size() > kMaxCount || text.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    return Cell(std::string(text));
}

}  // namespace

TableBuilder::TableBuilder(std::vector<std::string> columns) : columns_(std::move(columns)) {}

// The cells are not compared with the columns: the caller must pass one per column, in column
// order, or everything after them is read out of step.
void TableBuilder::addRow(const std::vector<Cell>& cells) {
    for (const Cell& cell : cells) {
        std::visit(CellWriter{body_}, cell);
    }
    ++rows_;
}

// The row count stands before the rows but is known only after the last one, which is why the rows
// wait in body_. Nothing is changed here, so more rows may follow a call.
std::vector<std::uint8_t> TableBuilder::bytes() const {
    std::vector<std::uint8_t> out;
    putU16(out, columns_.size());
    putU16(out, rows_);
    // The reader skips two header strings per column; the names twice keep the file readable.
    for (int pass = 0; pass < 2; ++pass) {
        for (const std::string& name : columns_) {
            putText(out, name);
        }
    }
    out.insert(out.end(), body_.begin(), body_.end());
    return out;
}

std::optional<std::int32_t> parseWholeNumber(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    // from_chars accepts a minus sign but no plus, so a leading plus is stepped over.
    const auto [ptr, ec] = std::from_chars(text.data() + (text.front() == '+' ? 1 : 0), end, value);
    // The error code catches missing digits and overflow, such as 2147483648; the pointer test
    // catches leftovers, such as "12a" or "12 ".
    if (ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

std::optional<Fraction> parseFraction(std::string_view text) {
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos) {
        const auto whole = parseWholeNumber(text);
        return whole ? std::optional(Fraction{1, *whole}) : std::nullopt;
    }
    const std::string_view decimals = text.substr(dot + 1);
    // Six decimals keep the divisor at 1000000 or less, well inside 32 bits. The digit test also
    // stops ".-5", which would otherwise join up to "-5" below.
    if (decimals.empty() || decimals.size() > 6 ||
        decimals.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    // Joining the digits around the dot keeps the sign: "-0.5" becomes "-05", so -5 over 10. The
    // joined number must fit 32 bits, so "2147.483648" is refused.
    std::string digits(text.substr(0, dot));
    digits += decimals;
    const auto dividend = parseWholeNumber(digits);
    if (!dividend) {
        return std::nullopt;
    }
    std::int32_t divisor = 1;
    for (std::size_t i = 0; i < decimals.size(); ++i) {
        divisor *= 10;
    }
    return Fraction{divisor, *dividend};
}

bool isIntList(std::string_view text) {
    if (text.empty()) {
        return true;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        // Without a further comma the count is still huge and substr cuts it to the rest of the
        // text. "1,,2" and "1," both yield an empty piece, which is no number.
        if (!parseWholeNumber(text.substr(start, comma - start))) {
            return false;
        }
        if (comma == std::string_view::npos) {
            return true;
        }
        start = comma + 1;
    }
}

std::vector<std::int32_t> intListValues(std::string_view text) {
    std::vector<std::int32_t> out;
    std::size_t start = 0;
    while (!text.empty()) {
        const std::size_t comma = text.find(',', start);
        // A piece that is no number becomes 0 instead of being left out, so later values keep
        // their positions: "1,x,3" gives 1, 0, 3.
        out.push_back(parseWholeNumber(text.substr(start, comma - start)).value_or(0));
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    return out;
}

bool headerMatches(const TsvTable& table, std::span<const ColumnDef> layout,
                   Diagnostics& diagnostics) {
    // Stops at the first misfit, since one missing column would shift all the names after it.
    for (std::size_t c = 0; c < layout.size(); ++c) {
        if (c >= table.columns.size() || table.columns[c] != layout[c].name) {
            diagnostics.error(table.source, table.headerLine,
                              "column " + std::to_string(c + 1) + " must be named '" +
                                  std::string(layout[c].name) + "'");
            return false;
        }
    }
    // All layout names have matched by now, so a different count can only mean extra columns on
    // the right.
    if (table.columns.size() != layout.size()) {
        diagnostics.error(table.source, table.headerLine,
                          "the table has " + std::to_string(table.columns.size()) +
                              " columns, expected " + std::to_string(layout.size()));
        return false;
    }
    return true;
}

std::optional<std::vector<Cell>> readCells(const TsvTable& table, const TsvRow& row,
                                           std::span<const ColumnDef> layout,
                                           Diagnostics& diagnostics) {
    std::vector<Cell> cells;
    bool good = true;
    for (std::size_t c = 0; c < layout.size(); ++c) {
        // The index is not checked. It holds because parseTsv makes each row as wide as the
        // header, and headerMatches, which must run first, makes the header as wide as the layout.
        auto cell = readCell(row.cells[c], layout[c].type);
        if (!cell) {
            diagnostics.error(table.source, row.line,
                              "column " + std::string(layout[c].name) + ": '" + row.cells[c] +
                                  "' is not " + typeName(layout[c].type));
            // After a fault the list is one cell short, so it is never returned; the loop goes on
            // only to report the row's other faults.
            good = false;
            continue;
        }
        cells.push_back(std::move(*cell));
    }
    return good ? std::optional(std::move(cells)) : std::nullopt;
}

std::optional<std::vector<std::uint8_t>> encodeTable(const TsvTable& table,
                                                     std::span<const ColumnDef> layout,
                                                     Diagnostics& diagnostics) {
    if (!headerMatches(table, layout, diagnostics)) {
        return std::nullopt;
    }
    if (table.rows.size() > kMaxCount) {
        diagnostics.error(table.source, 0, "more rows than the format holds (65535)");
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (const ColumnDef& column : layout) {
        names.emplace_back(column.name);
    }
    TableBuilder builder(std::move(names));
    bool good = true;
    for (const TsvRow& row : table.rows) {
        const auto cells = readCells(table, row, layout, diagnostics);
        if (cells) {
            builder.addRow(*cells);
        } else {
            good = false;
        }
    }
    return good ? std::optional(builder.bytes()) : std::nullopt;
}

}  // namespace quibo::baker
