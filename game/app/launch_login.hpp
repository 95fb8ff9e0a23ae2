#pragma once
// The developer launcher's way into a stage: log in first (as a guest, or with an account),
// apply the server's user record as the title does, then open the stage through its loading
// screen. A stage opened this way plays as a player would: its requests name that account.

#include <optional>

#include "app/app_delegate.hpp"
#include "kite/base/ref.hpp"
#include "kite/core/scene.hpp"

namespace quibo {

// The stage's loading scene, with the stage (clamped to 0..99) and its land made current.
kite::Ptr<kite::Scene> createStageLaunchScene(int stage);

// An empty scene that waits for the log-in's reply and then replaces itself with the stage's
// loading scene. Whatever goes wrong (no server, a refused log-in, an odd reply) is one log
// line, and the stage opens all the same with no one logged in, so its requests are refused
// at home instead of ending the game. When the request cannot even be sent, the stage's
// loading scene is returned at once.
kite::Ptr<kite::Scene> createLaunchLoginScene(int stage, const LaunchAccount& account);

// The world map's loading scene; `cleared` (clamped to 0..100), when given, becomes the
// player's cleared stages and the stage after the last cleared one the current stage.
kite::Ptr<kite::Scene> createMapLaunchScene(std::optional<int> cleared);

// The same log-in first, then the map's loading scene with that progress.
kite::Ptr<kite::Scene> createMapLoginScene(std::optional<int> cleared,
                                           const LaunchAccount& account);

}  // namespace quibo
