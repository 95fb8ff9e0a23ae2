#pragma once
// The column layouts of the game's tables, in the order its loaders read them. Column names
// are those of the records' fields, so a source table reads like the record it fills.

#include <span>
#include <string_view>
#include <vector>

#include "table_encoder.hpp"

namespace quibo::baker {

struct TableKind {
    std::string_view source;  // below content/: a .tsv file, or a folder of them
    std::string_view output;  // the asset name; for a folder, the folder of the outputs
    std::span<const ColumnDef> columns;
    bool folder = false;
};

std::span<const TableKind> tableKinds();
std::span<const ColumnDef> stageColumns();

}  // namespace quibo::baker
