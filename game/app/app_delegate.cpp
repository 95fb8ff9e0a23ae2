/*
 * Sets up the application at launch and chooses its first scene from the launch options. The
 * window title, frame interval, design size and file search order are set before firstScene runs,
 * because the scene it creates may depend on them. Going to the background stops the director and
 * the sound, and coming back starts both again.
 */
#include "app/app_delegate.hpp"

#include "app/language_choice.hpp"
#include "app/launch_login.hpp"
#include "app/loading_scene.hpp"
#include "app/placeholder_scenes.hpp"
#include "app/select_language_scene.hpp"
#include "kite/audio/audio_engine.hpp"
#include "kite/base/log.hpp"
#include "kite/core/director.hpp"
#include "kite/scenes/scene_reader.hpp"
#include "minigames/minigame_launch.hpp"
#include "title/update_folder.hpp"

namespace quibo {

kite::SurfaceAttributes AppDelegate::surfaceAttributes() {
    kite::SurfaceAttributes attributes;
    attributes.red = attributes.green = attributes.blue = attributes.alpha = 8;
    attributes.depth = 24;
    attributes.stencil = 8;
    attributes.multisamplingCount = 0;
    return attributes;
}

bool AppDelegate::applicationDidFinishLaunching() {
    kite::Application* app = kite::Application::getInstance();
    kite::Director* director = kite::Director::getInstance();
    if (app == nullptr || director == nullptr) {
        kite::log("the game launched without an application");
        return false;
    }
    if (app->windowTitle() != kWindowName) {
        app->setWindowTitle(kWindowName);
    }
    director->setAnimationInterval(static_cast<double>(kFrameInterval));
    app->view().setDesignResolutionSize(kDesignWidth, kDesignHeight,
                                        kite::ResolutionPolicy::FixedWidth);
    searchUpdateFolderFirst();
    director->runWithScene(firstScene());
    return true;
}

std::vector<std::string> AppDelegate::picturesToDecodeEarly() {
    // Repeats the choice firstScene will make, without changing the options. An unknown language
    // counts as none, because firstScene drops it and asks the player, so the pictures are still
    // wanted.
    const bool knownLanguage = options_.language && isKnownLanguage(*options_.language);
    if (options_.stage || options_.map || options_.cartoon || knownLanguage) {
        return {};
    }
    return kite::SceneReader::listPictures(kLanguageSceneFile);
}

kite::Ptr<kite::Scene> AppDelegate::firstScene() {
    // Done before any scene is made, so a cartoon, map or stage opens with the language already
    // stored. An unknown language is cleared, which lets the last test below fall through to the
    // language screen.
    if (options_.language && isKnownLanguage(*options_.language)) {
        storeLanguage(*options_.language);
    } else if (options_.language) {
        kite::log("unknown language %s; asking the player", options_.language->c_str());
        options_.language.reset();
    }
    // The first match wins: a cartoon goes before the map and the map before a stage, so with both
    // a map and stage 5 only the map opens.
    if (options_.cartoon) {
        kite::Ptr<kite::Scene> loading = LoadingScene::createScene();
        // Any value other than "epilogue" plays the prologue.
        LoadingScene::fromScene(loading.get())
            ->setLoadingType(*options_.cartoon == "epilogue" ? LOADING_EPILOGUE : LOADING_PROLOGUE);
        return loading;
    }
    if (options_.map) {
        // A mini-game is looked at only together with the map, and is asked for before the map's
        // scene is created.
        if (options_.minigame) {
            openMiniGameOnMap(*options_.minigame);
        }
        return options_.account ? createMapLoginScene(options_.mapCleared, *options_.account)
                                : createMapLaunchScene(options_.mapCleared);
    }
    // An account matters only with a stage or the map; alone it does not change the first screen.
    if (options_.stage && options_.account) {
        return createLaunchLoginScene(*options_.stage, *options_.account);
    }
    if (options_.stage) {
        return createStageLaunchScene(*options_.stage);
    }
    // The language is known by now, so the language screen can be skipped.
    if (options_.language) {
        return TitleScene::createScene();
    }
    return SelectLanguageScene::createScene();
}

// Pausing through pauseAll keeps apart what the player paused and what the background
// paused, so coming back resumes exactly what was playing.
void AppDelegate::applicationDidEnterBackground() {
    if (kite::Director* director = kite::Director::getInstance()) {
        director->stopAnimation();
    }
    // Outside the director's check, so the sound pauses even when there is no director.
    kite::AudioEngine::instance().pauseAll();
}

void AppDelegate::applicationWillEnterForeground() {
    if (kite::Director* director = kite::Director::getInstance()) {
        director->startAnimation();
    }
    kite::AudioEngine::instance().resumeAll();
}

}  // namespace quibo
