#pragma once
// The back key on the game's main screens asks the platform to confirm leaving the app.

namespace kite {
class Node;
}

namespace quibo {

// Listens for the back key while `screen` runs; its release opens the exit confirmation with
// the localized "NOTICE" and "EXIT_MESSAGE".
void addBackKeyExit(kite::Node& screen);

}  // namespace quibo
