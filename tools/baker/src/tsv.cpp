/*
 * Cuts a text into lines and cells and checks them on the way into a TsvTable. The first line that
 * is neither blank nor a note becomes the header, and each later row must have as many cells.
 * Faults are reported with their line and reading goes on, so one run shows them all, but the
 * table is returned only if there were none.
 */
#include "tsv.hpp"

#include <algorithm>

namespace quibo::baker {

int TsvTable::columnIndex(std::string_view name) const {
    const auto it = std::find(columns.begin(), columns.end(), name);
    return it == columns.end() ? -1 : static_cast<int>(it - columns.begin());
}

namespace {

// The top bits of a lead byte tell how many bytes follow: 0xC3 masked with 0xE0 is 0xC0, so one. A
// byte that cannot start a character gives -1.
int continuationBytes(unsigned char lead) {
    if (lead < 0x80U) {
        return 0;
    }
    if ((lead & 0xE0U) == 0xC0U) {
        return 1;
    }
    if ((lead & 0xF0U) == 0xE0U) {
        return 2;
    }
    if ((lead & 0xF8U) == 0xF0U) {
        return 3;
    }
    return -1;
}

}  // namespace

bool isValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const int extra = continuationBytes(static_cast<unsigned char>(text[i]));
        // Refuses a character cut off by the end: with a two-byte lead as the only byte, 0 + 1 >=
        // 1 holds. For a single-byte character the limit is one higher, so the test never fails
        // there.
        if (extra < 0 ||
            i + static_cast<std::size_t>(extra) >= text.size() + (extra == 0 ? 1 : 0)) {
            return false;
        }
        for (int k = 1; k <= extra; ++k) {
            if ((static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0xC0U) !=
                0x80U) {
                return false;
            }
        }
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

namespace {

std::optional<std::string> unescape(std::string_view cell) {
    std::string out;
    for (std::size_t i = 0; i < cell.size(); ++i) {
        if (cell[i] != '\\') {
            out += cell[i];
            continue;
        }
        if (i + 1 == cell.size()) {
            return std::nullopt;
        }
        // Takes the second character along, so an escaped backslash followed by the letter n stays
        // a backslash and an n.
        const char next = cell[++i];
        if (next == 'n') {
            out += '\n';
        } else if (next == 't') {
            out += '\t';
        } else if (next == '\\') {
            out += '\\';
        } else {
            return std::nullopt;
        }
    }
    return out;
}

// Two tabs in a row give an empty cell, and a line without tabs gives one cell. The views point
// into the line's own text, which must outlive them. Splitting comes before unescaping, so a tab
// written as an escape never divides a cell.
std::vector<std::string_view> splitTabs(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = line.find('\t', start);
        out.push_back(line.substr(start, tab - start));
        if (tab == std::string_view::npos) {
            return out;
        }
        start = tab + 1;
    }
}

bool skipped(std::string_view line) {
    // The blank test must come first, as front() may not be called on an empty line. A line of
    // nothing but tabs counts as blank too.
    return line.find_first_not_of(" \t") == std::string_view::npos || line.front() == '#';
}

}  // namespace

std::optional<TsvTable> parseTsv(std::string_view text, std::string source,
                                 Diagnostics& diagnostics) {
    TsvTable table;
    table.source = std::move(source);
    bool good = true;
    // A byte order mark would otherwise become part of the first column's name.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    int lineNo = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        // Without a closing line break find gives npos, and min turns that into the end of the
        // text, so the last line is read as well.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Counted before anything is skipped, so reported numbers match those in an editor.
        ++lineNo;
        // Windows line endings leave a carriage return that would end up in the last cell.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (skipped(line)) {
            continue;
        }
        if (!isValidUtf8(line)) {
            diagnostics.error(table.source, lineNo, "line is not valid UTF-8");
            good = false;
            continue;
        }
        const auto cells = splitTabs(line);
        // Lines count from 1, so 0 means that no header has been seen yet.
        if (table.headerLine == 0) {
            table.headerLine = lineNo;
            table.columns.assign(cells.begin(), cells.end());
            continue;
        }
        if (cells.size() != table.columns.size()) {
            diagnostics.error(table.source, lineNo,
                              "row has " + std::to_string(cells.size()) +
                                  " cells, the header has " + std::to_string(table.columns.size()));
            good = false;
            continue;
        }
        TsvRow row{lineNo, {}};
        for (std::size_t c = 0; c < cells.size(); ++c) {
            auto value = unescape(cells[c]);
            if (!value) {
                diagnostics.error(table.source, lineNo,
                                  "column " + table.columns[c] + ": bad backslash escape");
                good = false;
                // An empty value keeps the later cells under their own columns while the rest of
                // the row is checked.
                value = std::string();
            }
            row.cells.push_back(std::move(*value));
        }
        table.rows.push_back(std::move(row));
    }
    if (table.headerLine == 0) {
        diagnostics.error(table.source, 0, "table has no header row");
        return std::nullopt;
    }
    return good ? std::optional(std::move(table)) : std::nullopt;
}

}  // namespace quibo::baker
