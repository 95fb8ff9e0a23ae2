#pragma once
// The developer launcher's way to a mini-game: once the world map it opened is up, the card
// game or the jigsaw of the current land is added over it as the map itself would add it.

#include <string_view>

namespace quibo {

// "pairing" or "jigsaw"; false for another name.
bool isMiniGameName(std::string_view name);
// Waits (on the director's global scheduler) for the map, then opens the game once.
void openMiniGameOnMap(std::string_view name);

}  // namespace quibo
