// Tables from TSV sources, one source per table or a folder of sources for the tables that
// come one per conversation or cartoon page.

#include <algorithm>
#include <filesystem>

#include "bake_steps.hpp"
#include "safe_path.hpp"
#include "stage_rules.hpp"
#include "table_encoder.hpp"
#include "table_schemas.hpp"

namespace quibo::baker {

namespace fs = std::filesystem;

namespace {

std::optional<TsvTable> loadTable(BakeContext& context, const fs::path& path) {
    const auto text = context.readSource(path);
    if (!text) {
        return std::nullopt;
    }
    return parseTsv(*text, context.sourceName(path), context.diagnostics);
}

// Gives checkStages two lookups into the content folder: board 12 must exist as
// "array_data_12.txt", and a dialog name as a .tsv source. The lambdas hold the two local paths by
// reference, so they may only be used during this call.
void checkStageTable(BakeContext& context, const TsvTable& table) {
    const fs::path boards = context.contentPath("data/boards");
    const fs::path dialogs = context.contentPath("data/dialog");
    const StageReferences references{
        [&](int n) { return fs::exists(boards / ("array_data_" + std::to_string(n) + ".txt")); },
        [&](std::string_view name) {
            return isSafeAssetName(name) && fs::exists(dialogs / (std::string(name) + ".tsv"));
        },
    };
    checkStages(table, references, context.diagnostics);
}

void bakeOne(BakeContext& context, const fs::path& path, const TableKind& kind,
             const std::string& output) {
    const auto table = loadTable(context, path);
    if (!table) {
        return;
    }
    const auto bytes = encodeTable(*table, kind.columns, context.diagnostics);
    if (!bytes) {
        return;
    }
    // Recognises the stage table by the address of its column list, not by its contents. A kind
    // holding a copy of the same columns would be encoded as usual but skip the reference checks.
    if (kind.columns.data() == stageColumns().data()) {
        checkStageTable(context, *table);
    }
    context.out.write(output, *bytes, table->source, context.diagnostics);
}

// A missing folder sets `ec` and yields an empty list without an error. Subfolders are not
// entered, and the sort is needed because directory order is unspecified.
std::vector<fs::path> sourcesIn(const fs::path& folder) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (entry.is_regular_file() && entry.path().extension() == ".tsv") {
            out.push_back(entry.path());
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

void bakeTables(BakeContext& context) {
    for (const TableKind& kind : tableKinds()) {
        const fs::path source = context.contentPath(kind.source);
        if (!kind.folder) {
            bakeOne(context, source, kind, std::string(kind.output));
            continue;
        }
        // Each source in the folder becomes its own table named after the file: "intro.tsv" gives
        // "intro.data" under the kind's output.
        for (const fs::path& path : sourcesIn(source)) {
            const std::string output =
                std::string(kind.output) + "/" + path.stem().string() + ".data";
            bakeOne(context, path, kind, output);
        }
    }
}

}  // namespace quibo::baker
