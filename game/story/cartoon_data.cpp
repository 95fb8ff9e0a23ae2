/*
 * Reads a cartoon page's step rows: one string, then the start and end frame, in the order they
 * are stored.
 */
#include "story/cartoon_data.hpp"

#include "data/data_set.hpp"

namespace quibo {

void readCartoonRow(DataSet& set, CartoonData& step) {
    step.unused1 = set.readString2();
    step.startFrame = set.readInt();
    step.endFrame = set.readInt();
}

void loadCartoonSteps(std::string_view file, std::vector<kite::Ptr<CartoonData>>& steps) {
    loadTable(file, steps, readCartoonRow);
}

}  // namespace quibo
