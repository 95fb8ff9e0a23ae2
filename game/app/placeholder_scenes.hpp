#pragma once
// Stand-ins for the screens still to be written: each shows its name (so a run shows where the
// flow went) and takes the back key like the real screen will. Replace each class with its
// real screen when that is built; the names and createScene stay.

#include <string>

#include "kite/base/ref.hpp"
#include "kite/core/scene.hpp"
// The stage, the title, the world map and the cartoons are real now; screens that open them
// keep including them from here.
#include "stage/game_scene.hpp"
#include "story/cartoon_scene.hpp"
#include "title/title_scene.hpp"
#include "worldmap/world_map_scene.hpp"

namespace quibo {

class Globals;
class GameData;

class PlaceholderScreen : public kite::Layer {
  public:
    explicit PlaceholderScreen(std::string screenName, std::string detail = {});
    const std::string& screenName() const { return screenName_; }

    void onEnter() override;

  protected:
    Globals* globals_ = nullptr;
    GameData* gameData_ = nullptr;

  private:
    bool built_ = false;
    std::string screenName_;
    std::string detail_;
};

}  // namespace quibo
