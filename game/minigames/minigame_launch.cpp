/*
 * Opens a mini-game over the world map once the map has been up for a few seconds. A repeating
 * callback on the global scheduler looks for the running map, counts the entrance time,
 * unschedules itself and then adds the chosen game as a child of the map.
 */
#include "minigames/minigame_launch.hpp"

#include <memory>
#include <string>

#include "data/game_data.hpp"
#include "kite/base/log.hpp"
#include "kite/core/director.hpp"
#include "minigames/pairing_game_scene.hpp"
#include "minigames/puzzle_game_scene.hpp"
#include "worldmap/world_map_scene.hpp"

namespace quibo {

namespace {

constexpr const char* kWaitKey = "openMiniGameOnMap";
// The launcher's own target on the global scheduler.
constexpr int kLaunchTarget = 0;
// The map's entrance (clouds parting, the current mark) runs this long before it is the
// player's.
constexpr float kEntranceSeconds = 3.0F;

void openOn(WorldMapScene& map, const std::string& name) {
    // The map's buttons go off before the game is built. The card game turns them on again when it
    // closes; if no game could be built, the last line here does it.
    map.enableButton(false);
    if (name == "pairing") {
        if (kite::Ptr<PairingGameScene> game = PairingGameScene::create()) {
            map.addChild(game, kPuzzleZOrder);
            game->startGame();
            return;
        }
    } else if (kite::Ptr<PuzzleGameScene> game = PuzzleGameScene::create()) {
        map.addChild(game, kPuzzleZOrder);
        return;
    }
    kite::log("launcher: the %s game could not be built", name.c_str());
    map.enableButton(true);
}

}  // namespace

bool isMiniGameName(std::string_view name) {
    return name == "pairing" || name == "jigsaw";
}

void openMiniGameOnMap(std::string_view name) {
    kite::Director* director = kite::Director::getInstance();
    if (director == nullptr || !isMiniGameName(name)) {
        return;
    }
    // The callback runs after this function has returned, so it needs its own copy of the text
    // behind the view.
    const std::string game(name);
    // -1 means the map has not been seen yet. The first call that finds it sets 0, so time spent
    // waiting for the map does not count towards the three seconds.
    auto seen = std::make_shared<float>(-1.0F);
    director->getScheduler().schedule(
        [game, seen](float elapsed) {
            WorldMapScene* map = WorldMapScene::running();
            if (map == nullptr) {
                return;
            }
            *seen = *seen < 0.0F ? 0.0F : *seen + elapsed;
            if (*seen < kEntranceSeconds) {
                return;
            }
            // Unscheduling lets this callback go: keep what it needs first.
            const std::string which = game;
            if (kite::Director* d = kite::Director::getInstance()) {
                d->getScheduler().unschedule(kWaitKey, &kLaunchTarget);
            }
            openOn(*map, which);
        },
        &kLaunchTarget, 0.1F, kite::kScheduleRepeatForever, 0.0F, false, kWaitKey);
}

}  // namespace quibo
