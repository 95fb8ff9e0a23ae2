#pragma once
// Checks of the stage table beyond its column types: what would make a stage unplayable or
// make the game read past a list (a mission without its goal, a board shape or dialog that
// does not exist, star scores out of order).

#include <functional>
#include <string_view>

#include "diagnostics.hpp"
#include "tsv.hpp"

namespace quibo::baker {

struct StageReferences {
    std::function<bool(int)> boardExists;
    std::function<bool(std::string_view)> dialogExists;
};

void checkStages(const TsvTable& table, const StageReferences& references,
                 Diagnostics& diagnostics);

}  // namespace quibo::baker
