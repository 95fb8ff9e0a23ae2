#pragma once
// Digit glyphs drawn in code as seven-segment figures, so the demo's counter needs no font.

#include "kite/base/ref.hpp"
#include "kite/core/texture.hpp"

namespace kite {
class Renderer;
}

namespace demo {

inline constexpr int kDigitWidth = 12;
inline constexpr int kDigitHeight = 20;

// One row of the glyphs '0'..'9', each kDigitWidth x kDigitHeight pixels, white on clear.
kite::Ptr<kite::Texture> makeDigitAtlas(kite::Renderer& renderer);

}  // namespace demo
