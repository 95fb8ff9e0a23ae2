#pragma once
// A node that emits and draws particles described by a ParticleConfig. It advances once per
// frame through the scheduler while it runs, draws every particle as a textured quad in one
// batch, and takes its randomness only from kite's seeded random source, so a seed replays
// the same effect.

#include <cstddef>
#include <string_view>
#include <vector>

#include "kite/core/node.hpp"
#include "kite/core/texture.hpp"
#include "kite/fx/particle_config.hpp"

namespace kite {

struct Particle {
    Vec2 position;  // node space, relative to the emitter's origin
    Vec2 velocity;
    float radialAccel = 0.0F;
    float tangentialAccel = 0.0F;
    ParticleColor color;
    ParticleColor colorStep;  // per second
    float size = 0.0F;
    float sizeStep = 0.0F;  // per second
    float timeToLive = 0.0F;
};

class ParticleSystem : public Node {
  public:
    explicit ParticleSystem(ParticleConfig config);

    static Ptr<ParticleSystem> create(ParticleConfig config);
    // Reads the description through Files; null and one log line when it is missing or bad.
    static Ptr<ParticleSystem> create(std::string_view plistName);

    const ParticleConfig& config() const { return config_; }

    // Stops emitting; living particles run out their life.
    void stopSystem();
    // Clears the particles and emits again from the start of the duration.
    void resetSystem();
    // Emitting (the duration has not run out and stopSystem was not called).
    bool isActive() const { return active_; }
    std::size_t getParticleCount() const { return particles_.size(); }
    const std::vector<Particle>& particles() const { return particles_; }

    // Removes the node from its parent once it stopped emitting and its last particle died.
    void setAutoRemoveOnFinish(bool remove) { autoRemove_ = remove; }
    bool isAutoRemoveOnFinish() const { return autoRemove_; }

    // Replaces the picture the config names (null draws plain squares).
    void setTexture(Ptr<Texture> texture) { texture_ = std::move(texture); }
    const Ptr<Texture>& getTexture() const { return texture_; }

    void onEnter() override;
    void update(float dt) override;
    void draw(Renderer& renderer, const AffineTransform& transform) override;

  private:
    void emit(float dt);
    void emitOne();
    void advanceParticles(float dt);
    void loadTexture();

    ParticleConfig config_;
    Ptr<Texture> texture_;
    std::vector<Particle> particles_;
    std::vector<Vertex> vertices_;  // kept between frames to reuse their capacity
    std::vector<int> indices_;
    double elapsed_ = 0.0;
    double emitCounter_ = 0.0;
    bool active_ = true;
    bool autoRemove_ = false;
    bool textureLoaded_ = false;
};

}  // namespace kite
