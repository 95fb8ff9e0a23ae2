#include "minigames/puzzle_map_link.hpp"

#include "kite/base/log.hpp"
#include "kite/core/director.hpp"
#include "kite/core/scene.hpp"
#include "worldmap/world_map_scene.hpp"

namespace quibo {

namespace {

WorldMapScene* findMap(kite::Node* parent) {
    if (auto* map = dynamic_cast<WorldMapScene*>(parent)) {
        return map;
    }
    kite::Director* director = kite::Director::getInstance();
    kite::Scene* scene = director != nullptr ? director->getRunningScene() : nullptr;
    if (scene == nullptr) {
        return nullptr;
    }
    for (const kite::Ptr<kite::Node>& child : scene->getChildren()) {
        if (auto* map = dynamic_cast<WorldMapScene*>(child.get())) {
            return map;
        }
    }
    return nullptr;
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
