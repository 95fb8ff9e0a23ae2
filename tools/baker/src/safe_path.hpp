#pragma once
// Asset names come from sources a person edits; a name must stay inside the asset tree.

#include <string_view>

namespace quibo::baker {

// Relative, '/'-separated, no empty, "." or ".." part, no backslash or colon.
bool isSafeAssetName(std::string_view name);

}  // namespace quibo::baker
