#pragma once
// What a particle effect looks like, read from a property list (docs/scene-format.md).
// Every "...Variance" is the largest random deviation either way from its base value.

#include <optional>
#include <string>
#include <string_view>

#include "kite/base/math.hpp"
#include "kite/core/renderer.hpp"

namespace kite {

class PlistValue;

// Colour channels 0..1, so variances and steps between them stay smooth.
struct ParticleColor {
    float r = 1.0F;
    float g = 1.0F;
    float b = 1.0F;
    float a = 1.0F;
};

struct ParticleConfig {
    static constexpr float kForever = -1.0F;
    // -1 as end size: particles keep their start size.
    static constexpr float kSameAsStart = -1.0F;

    float duration = kForever;  // seconds of emission
    int totalParticles = 100;   // how many may live at once
    float emissionRate = 0.0F;  // per second; 0 derives totalParticles / life
    float life = 1.0F;
    float lifeVariance = 0.0F;
    float speed = 0.0F;
    float speedVariance = 0.0F;
    float angle = 90.0F;  // degrees counter-clockwise from +x, so 90 goes up
    float angleVariance = 0.0F;
    Vec2 gravity;
    float radialAccel = 0.0F;
    float radialAccelVariance = 0.0F;
    float tangentialAccel = 0.0F;
    float tangentialAccelVariance = 0.0F;
    float startSize = 8.0F;
    float startSizeVariance = 0.0F;
    float endSize = kSameAsStart;
    float endSizeVariance = 0.0F;
    ParticleColor startColor;
    ParticleColor startColorVariance{0, 0, 0, 0};
    ParticleColor endColor;
    ParticleColor endColorVariance{0, 0, 0, 0};
    Vec2 positionVariance;  // emitter area, half extents
    std::string texture;    // asset name; empty draws plain squares
    BlendMode blend = BlendMode::Alpha;

    // The rate actually used: the given one, or enough to keep totalParticles alive.
    float effectiveEmissionRate() const;
};

struct ParticleConfigParse {
    std::optional<ParticleConfig> config;
    std::string error;
};

ParticleConfigParse parseParticleConfig(const PlistValue& root);

}  // namespace kite
