#pragma once
// The screen between the picture-heavy scenes: a loading picture with a random tip and a
// progress bar while every picture of the next scene is decoded into the texture cache, then
// the next scene itself, which keeps those pictures while it lives. A stage gets only its own
// land's pictures.

#include <string>
#include <string_view>
#include <vector>

#include "kite/base/ref.hpp"
#include "kite/core/scene.hpp"
#include "kite/core/texture.hpp"

namespace kite {
class LoadingBar;
}

namespace quibo {

class Globals;
class GameData;

enum LOADING_TYPE {
    LOADING_PROLOGUE = 0,
    LOADING_WORLDMAP = 2,
    LOADING_GAME = 3,
    LOADING_EPILOGUE = 5,
};

inline constexpr int kLoadingLayerTag = 11;
inline constexpr const char* kLoadingSceneFile = "images/loading/loading_2.csb";

// The list of pictures to preload for a type ("" for a type without one).
std::string loadingListFile(int loadingType, const std::string& language);
// The paths of `paths` a stage of `land` shows: of a series of names that differ only in a
// land digit before the extension ("play_bg_0.png" to "play_bg_9.png"), only the land's own.
std::vector<std::string> picturesForLand(const std::vector<std::string>& paths, int land);
// The stage asks for its backgrounds in 16 bits; they are preloaded the same way so that it
// finds them in the cache.
inline constexpr std::string_view kStageBackgroundPrefix = "images/game/play_bg_";
kite::PixelFormat preloadFormat(std::string_view path);

class LoadingScene : public kite::Layer {
  public:
    LoadingScene();
    // A scene holding a new LoadingScene layer under the tag 11.
    static kite::Ptr<kite::Scene> createScene();
    static kite::Ptr<LoadingScene> create();
    // The layer of a scene made by createScene.
    static LoadingScene* fromScene(kite::Scene* scene);
    // Builds the loading scene for `type` and fades to it from the running scene.
    static void openWithType(int type);

    // Must be called before the scene is shown.
    void setLoadingType(int type) { loadingType_ = type; }
    int loadingType() const { return loadingType_; }

    void loadFileNames();
    void loadImages();
    // Completion of each asynchronous load, null when the picture could not be loaded.
    void imageLoaded(const kite::Ptr<kite::Texture>& texture);

    const std::vector<std::string>& paths() const { return paths_; }
    int loadedCount() const { return loadedCount_; }
    kite::LoadingBar* progressBar() const { return progressBar_; }

    void onEnterTransitionDidFinish() override;

  private:
    void drawLoadingScreen();
    void drawTip(kite::Node& root);
    void moveToNextScene();

    Globals* globals_ = nullptr;
    GameData* gameData_ = nullptr;
    kite::LoadingBar* progressBar_ = nullptr;  // a child of the scene file's tree
    std::vector<std::string> paths_;
    std::vector<kite::Ptr<kite::Texture>> preloaded_;  // handed to the next scene
    int loadedCount_ = 0;
    int loadingType_ = LOADING_WORLDMAP;
    float percentStep_ = 0.0F;
    bool started_ = false;
    bool leaving_ = false;
};

}  // namespace quibo
