// The steps that belong to screens still to come: the mission result, inventions, the shop and
// the land locks. Each logs what it would do and gives the map back, so the map never stays
// frozen behind a screen that does not exist yet.

#include "kite/base/log.hpp"
#include "net/plumo_network.hpp"
#include "worldmap/world_map_scene.hpp"

namespace quibo {

void WorldMapScene::notBuiltYet(const char* what, kite::Widget* sender) {
    kite::log("world map: %s is not built yet", what);
    if (sender != nullptr) {
        sender->setEnabled(true);
    }
    if (popupNode_ == nullptr) {
        enableButton(true);
    }
}

}  // namespace quibo
