#pragma once
// Scenes (the root of what is shown) and layers (full-screen containers in a scene).

#include <vector>

#include "kite/core/node.hpp"
#include "kite/core/texture.hpp"

namespace kite {

// The root of a screen. Its size is the visible design size; its anchor is ignored.
class Scene : public Node {
  public:
    Scene();
    static Ptr<Scene> create() { return make<Scene>(); }

    // Pictures loaded ahead for this scene (a loading screen's work) stay while it lives,
    // even before a node shows them, so the texture cache does not drop them in between.
    void keepTextures(std::vector<Ptr<Texture>> textures) {
        kept_.insert(kept_.end(), textures.begin(), textures.end());
    }
    const std::vector<Ptr<Texture>>& keptTextures() const { return kept_; }

  private:
    std::vector<Ptr<Texture>> kept_;
};

// A full-screen container; screens of the game are layers in their own scene.
class Layer : public Node {
  public:
    Layer();
    static Ptr<Layer> create() { return make<Layer>(); }
};

// Replaces one scene with another through a colour: the old scene fades out to the colour
// during the first half, the new one fades in from it during the second half. The new
// scene's onEnter runs when the transition starts, its onEnterTransitionDidFinish after the
// whole duration; input is off meanwhile.
class TransitionFade : public Scene {
  public:
    TransitionFade(float duration, Ptr<Scene> incoming, Color3B color = Color3B::BLACK);
    static Ptr<TransitionFade> create(float duration, Ptr<Scene> incoming,
                                      Color3B color = Color3B::BLACK) {
        return make<TransitionFade>(duration, std::move(incoming), color);
    }
    ~TransitionFade() override;

    Scene* getInScene() const { return in_.get(); }
    float getDuration() const { return duration_; }

    // Called by the director when the transition becomes the running scene.
    void setOutScene(Ptr<Scene> outgoing);

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void visit(Renderer& renderer, const AffineTransform& parentTransform) override;

  private:
    void finish();
    Ptr<Scene> in_;
    Ptr<Scene> out_;
    float duration_;
    float elapsed_ = 0.0F;
    Color3B color_;
    bool finished_ = false;
};

}  // namespace kite
