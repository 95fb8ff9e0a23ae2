#pragma once
// The font of texts the game draws itself (placeholder screens, the desktop's host dialogs).

#include <string>

namespace quibo {

inline constexpr const char* kUiFontAsset = "fonts/NanumBarunGothic.ttf";
// Debian's Nanum font, for trees that do not ship the game's own.
inline constexpr const char* kUiFontFallback = "/usr/share/fonts/truetype/nanum/NanumGothic.ttf";

// The game's font when the assets hold it, else the system's fallback.
std::string uiFontFile();

}  // namespace quibo
