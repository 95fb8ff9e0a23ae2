#pragma once
// The screens the loading screen prepares, by the names of their preload lists.

#include <span>
#include <string_view>

namespace quibo::baker {

std::span<const std::string_view> preloadScreens();
bool isPreloadScreen(std::string_view name);

}  // namespace quibo::baker
