/*
 * Passes the end of the jigsaw to the world map, or just logs it when no map is found.
 */
#include "minigames/puzzle_map_link.hpp"

#include "kite/base/log.hpp"
#include "worldmap/world_map_scene.hpp"

namespace quibo {

namespace {

// A null parent, or one of another type, fails the cast and falls through to the running map.
WorldMapScene* findMap(kite::Node* parent) {
    if (auto* map = dynamic_cast<WorldMapScene*>(parent)) {
        return map;
    }
    return WorldMapScene::running();
}

}  // namespace

void tellMapPuzzleEnded(kite::Node* parent) {
    if (WorldMapScene* map = findMap(parent)) {
        map->endOfPuzzle();
    } else {
        kite::log("invention jigsaw: done, with no world map to tell");
    }
}

}  // namespace quibo
