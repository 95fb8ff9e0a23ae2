// The interface texts: one TSV of key, kr, en becomes one property list per language.

#include <array>
#include <pugixml.hpp>
#include <set>
#include <sstream>

#include "bake_steps.hpp"
#include "table_encoder.hpp"
#include "tsv.hpp"

namespace quibo::baker {

namespace {

constexpr std::string_view kSource = "text/localization.tsv";
// The order matters: the rows are read by index, with 0 as the key, and bakeLocalization passes 1
// for Korean and 2 for English to plistOf.
constexpr std::array<ColumnDef, 3> kColumns{
    ColumnDef{"key", ColumnType::Text},
    ColumnDef{"kr", ColumnType::Text},
    ColumnDef{"en", ColumnType::Text},
};

bool isKey(std::string_view key) {
    return !key.empty() &&
           key.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") == std::string_view::npos;
}

// Goes through the whole table before answering, so one bake lists every faulty row. A row can get
// two errors, one for its key and one for a missing text.
bool checkRows(const TsvTable& table, Diagnostics& diagnostics) {
    std::set<std::string> keys;
    bool good = true;
    for (const TsvRow& row : table.rows) {
        const auto fault = [&](const std::string& message) {
            diagnostics.error(table.source, row.line, message);
            good = false;
        };
        if (!isKey(row.cells[0])) {
            // A malformed key does not enter the set, so when it is repeated each row is reported
            // as malformed, not as a duplicate.
            fault("key '" + row.cells[0] + "' must be upper-case letters, digits and '_'");
        } else if (!keys.insert(row.cells[0]).second) {
            fault("key " + row.cells[0] + " appears twice");
        }
        if (row.cells[1].empty() || row.cells[2].empty()) {
            fault("key " + row.cells[0] + " needs a Korean and an English text");
        }
    }
    return good;
}

// A property list dictionary is a flat run of siblings in which each key is followed directly by
// its value, so the two appends per row must stay together and in this order.
std::string plistOf(const TsvTable& table, std::size_t column) {
    pugi::xml_document doc;
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    // pugixml writes the value of a doctype node without escaping, so the quotes reach the output
    // as typed here.
    doc.append_child(pugi::node_doctype)
        .set_value(
            R"(plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd")");
    auto plist = doc.append_child("plist");
    plist.append_attribute("version") = "1.0";
    auto dict = plist.append_child("dict");
    for (const TsvRow& row : table.rows) {
        // pugixml escapes the text when saving, so a key or translation may hold characters such
        // as & or < as they are.
        dict.append_child("key").text().set(row.cells[0].c_str());
        dict.append_child("string").text().set(row.cells[column].c_str());
    }
    std::ostringstream out;
    doc.save(out, "    ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

}  // namespace

void bakeLocalization(BakeContext& context) {
    const auto path = context.contentPath(kSource);
    const auto text = context.readSource(path);
    if (!text) {
        return;
    }
    const auto table = parseTsv(*text, context.sourceName(path), context.diagnostics);
    // The order of the tests counts: checkRows and plistOf index cells 0 to 2, so the header has
    // to match first.
    if (!table || !headerMatches(*table, kColumns, context.diagnostics) ||
        !checkRows(*table, context.diagnostics)) {
        return;
    }
    // Both languages are written from the same checked table, so the two property lists hold the
    // same keys in the same order.
    context.out.write("data/localization/kr.plist", plistOf(*table, 1), table->source,
                      context.diagnostics);
    context.out.write("data/localization/en.plist", plistOf(*table, 2), table->source,
                      context.diagnostics);
}

}  // namespace quibo::baker
