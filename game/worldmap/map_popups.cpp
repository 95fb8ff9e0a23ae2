/*
 * Loads a popup and sets its middle at the screen origin plus half the window size. The fallback
 * node takes the same path, so callers need no null check.
 */
#include "worldmap/map_popups.hpp"

#include "app/globals.hpp"
#include "kite/base/log.hpp"
#include "kite/scenes/scene_reader.hpp"

namespace quibo {

kite::Ptr<kite::Node> loadCentredPopup(const char* file, const Globals& globals) {
    kite::Ptr<kite::Node> popup = kite::SceneReader::load(file);
    if (!popup) {
        kite::log("world map: %s could not be loaded; an empty popup stands in", file);
        popup = kite::Node::create();
    }
    popup->setAnchorPoint({0.5F, 0.5F});
    popup->setPosition(globals.originSize.x + globals.winSize.width / 2.0F,
                       globals.originSize.y + globals.winSize.height / 2.0F);
    return popup;
}

}  // namespace quibo
