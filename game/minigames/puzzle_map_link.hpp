#pragma once
// How the jigsaw tells the world map it is done, kept apart so the jigsaw needs nothing of
// the map but this one call.

namespace kite {
class Node;
}

namespace quibo {

// The map the jigsaw was added to (its parent, or the running scene's map) opens the next
// land; with no map there it logs the jigsaw's end.
void tellMapPuzzleEnded(kite::Node* parent);

}  // namespace quibo
