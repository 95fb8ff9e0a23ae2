// Fonts are copied from the system's font folder: a row names the asset, the file to copy and
// a stand-in to copy under the same name where the first is not installed.

#include "bake_steps.hpp"
#include "safe_path.hpp"
#include "table_encoder.hpp"
#include "tsv.hpp"

namespace quibo::baker {

namespace {

constexpr std::array<ColumnDef, 3> kColumns{
    ColumnDef{"asset", ColumnType::Text},
    ColumnDef{"file", ColumnType::Text},
    ColumnDef{"standIn", ColumnType::Text},
};

void copyFont(BakeContext& context, const TsvTable& table, const TsvRow& row) {
    const auto fault = [&](const std::string& message) {
        context.diagnostics.error(table.source, row.line, message);
    };
    for (std::size_t c = 1; c < 3; ++c) {
        if (!row.cells[c].empty() && !isSafeAssetName(row.cells[c])) {
            fault("font file '" + row.cells[c] + "' must be a plain name inside the font folder");
            return;
        }
    }
    auto bytes = readFileBytes(context.settings.fontDir / row.cells[1]);
    if (!bytes && !row.cells[2].empty()) {
        bytes = readFileBytes(context.settings.fontDir / row.cells[2]);
    }
    if (!bytes) {
        fault("neither " + row.cells[1] + " nor its stand-in is in " +
              context.settings.fontDir.string() + " (install fonts-nanum)");
        return;
    }
    context.out.write(row.cells[0], *bytes, table.source, context.diagnostics);
}

}  // namespace

void bakeFonts(BakeContext& context) {
    const auto path = context.contentPath("fonts/fonts.tsv");
    const auto text = context.readSource(path);
    if (!text) {
        return;
    }
    const auto table = parseTsv(*text, context.sourceName(path), context.diagnostics);
    if (!table || !headerMatches(*table, kColumns, context.diagnostics)) {
        return;
    }
    for (const TsvRow& row : table->rows) {
        copyFont(context, *table, row);
    }
}

}  // namespace quibo::baker
