#pragma once
// The game's side of the application: the surface and window it asks for, the design space,
// the first screen, and what happens to sound when the app leaves the foreground.

#include <optional>
#include <string>
#include <vector>

#include "kite/app/application.hpp"
#include "kite/base/ref.hpp"
#include "kite/core/scene.hpp"

namespace quibo {

inline constexpr const char* kWindowName = "QUIBO_Puzzle_3_17_1";
inline constexpr float kDesignWidth = 1200.0F;
inline constexpr float kDesignHeight = 2600.0F;
inline constexpr float kFrameInterval = 1.0F / 60.0F;

// Who plays a stage opened from the launcher.
struct LaunchAccount {
    // Empty: a new guest of the server, as the title's guest play makes one.
    std::string id;
    std::string password;
};

// Developer shortcuts past the first screens (the desktop launcher's options).
struct LaunchOptions {
    // "kr" or "en": stored as if chosen on the language screen, which is then skipped.
    std::optional<std::string> language;
    // 0..99: opened through the loading screen of the stage type.
    std::optional<int> stage;
    // Opens the world map through its loading screen instead of a stage; `mapCleared`, when
    // given, replaces the player's cleared stages (0..100) after the log-in.
    bool map = false;
    std::optional<int> mapCleared = std::nullopt;
    // "pairing" or "jigsaw": with the map, that mini-game is opened over it once it is up.
    std::optional<std::string> minigame = std::nullopt;
    // With a stage or the map: log in first, so the stage plays as a player would (its requests
    // name that account). None: the stage opens at once with no one logged in.
    std::optional<LaunchAccount> account = std::nullopt;
    // "prologue" or "epilogue": opened through its loading screen, with the language above.
    std::optional<std::string> cartoon = std::nullopt;
};

class AppDelegate : public kite::AppDelegate {
  public:
    explicit AppDelegate(LaunchOptions options = {}) : options_(std::move(options)) {}

    kite::SurfaceAttributes surfaceAttributes() override;
    bool applicationDidFinishLaunching() override;
    // The language screen's pictures, when the start will ask for the language.
    std::vector<std::string> picturesToDecodeEarly() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

  private:
    kite::Ptr<kite::Scene> firstScene();

    LaunchOptions options_;
};

}  // namespace quibo
