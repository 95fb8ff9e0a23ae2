/*
 * Wraps a screen layer in a scene of its own and swaps scenes under a fade. A null layer still
 * gives an empty scene, while a null scene leaves the running one in place.
 */
#include "app/scene_flow.hpp"

#include "kite/base/log.hpp"
#include "kite/core/director.hpp"

namespace quibo {

kite::Ptr<kite::Scene> sceneWithLayer(const kite::Ptr<kite::Node>& layer, int tag) {
    kite::Ptr<kite::Scene> scene = kite::Scene::create();
    if (layer) {
        scene->addChild(layer, 0, tag);
    }
    return scene;
}

void replaceSceneWithFade(kite::Ptr<kite::Scene> next) {
    kite::Director* director = kite::Director::getInstance();
    if (director == nullptr || !next) {
        kite::log("scene change skipped: no director or no scene");
        return;
    }
    director->replaceScene(kite::TransitionFade::create(kSceneFadeSeconds, std::move(next)));
}

}  // namespace quibo
