#pragma once
// One bake of the whole content folder into the asset tree.

#include <vector>

#include "bake_context.hpp"
#include "diagnostics.hpp"

namespace quibo::baker {

struct BakeResult {
    std::vector<Diagnostic> errors;
    int written = 0;
    int unchanged = 0;
    bool ok() const { return errors.empty(); }
};

BakeResult bake(const BakeSettings& settings);

}  // namespace quibo::baker
