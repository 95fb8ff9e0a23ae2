/*
 * Keeps the fixed list of preload screen names, handed out as a view of constant storage that
 * stays valid for the whole run, and checks names against it.
 */
#include "screens.hpp"

#include <algorithm>
#include <array>

namespace quibo::baker {

namespace {

constexpr std::array<std::string_view, 6> kScreens{
    "worldmap", "game", "prologue_kr", "prologue_en", "epilogue_kr", "epilogue_en",
};

}  // namespace

std::span<const std::string_view> preloadScreens() {
    return kScreens;
}

bool isPreloadScreen(std::string_view name) {
    return std::find(kScreens.begin(), kScreens.end(), name) != kScreens.end();
}

}  // namespace quibo::baker
