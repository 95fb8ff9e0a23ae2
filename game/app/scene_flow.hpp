#pragma once
// How one screen hands over to the next: always by replacing the running scene under the same
// fade, and each screen is one layer in a scene of its own.

#include "kite/base/ref.hpp"
#include "kite/core/node.hpp"
#include "kite/core/scene.hpp"

namespace quibo {

inline constexpr float kSceneFadeSeconds = 1.0F;

// A new scene holding `layer` (with `tag`, when given).
kite::Ptr<kite::Scene> sceneWithLayer(const kite::Ptr<kite::Node>& layer,
                                      int tag = kite::Node::kInvalidTag);

// Replaces the running scene with `next` under a 1.0 s fade. Without a director (nothing
// runs) it only logs: a screen must never take the program down with it.
void replaceSceneWithFade(kite::Ptr<kite::Scene> next);

// The screen layer of a scene built by sceneWithLayer (or inside a fade into one), if it is a T.
template <class T>
T* screenLayerOf(kite::Scene* scene) {
    if (scene == nullptr) {
        return nullptr;
    }
    if (auto* fade = dynamic_cast<kite::TransitionFade*>(scene)) {
        scene = fade->getInScene();
    }
    if (scene == nullptr) {
        return nullptr;
    }
    for (const kite::Ptr<kite::Node>& child : scene->getChildren()) {
        if (auto* layer = dynamic_cast<T*>(child.get())) {
            return layer;
        }
    }
    return nullptr;
}

}  // namespace quibo
