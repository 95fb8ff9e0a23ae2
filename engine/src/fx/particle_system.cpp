/*
 * Simulates a bounded pool of particles and draws them as one batch of triangles. Each update ages
 * and moves the live particles before emitting new ones, so a newborn takes its first step in the
 * next frame and freed places can be refilled at once. Stopping ends emission but lets live
 * particles run out, after which the node may remove itself. Positions are relative to the node
 * and pass through its transform only when drawn.
 */
#include "kite/fx/particle_system.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "kite/base/log.hpp"
#include "kite/base/random.hpp"
#include "kite/core/renderer.hpp"
#include "kite/files/files.hpp"
#include "kite/files/plist.hpp"
#include "kite/gfx/texture_cache.hpp"

namespace kite {
namespace {

// Stepped frames add up to the duration only within float rounding.
constexpr double kSlack = 1e-6;

// A number in [-1, 1) from the engine's seeded source.
float spread() {
    return static_cast<float>(randomSource().nextUnit() * 2.0 - 1.0);
}

float clamp01(float v) {
    return std::clamp(v, 0.0F, 1.0F);
}

ParticleColor randomColor(const ParticleColor& base, const ParticleColor& variance) {
    // One draw per channel, in a fixed order, so a seed replays the same colours.
    const float r = clamp01(base.r + variance.r * spread());
    const float g = clamp01(base.g + variance.g * spread());
    const float b = clamp01(base.b + variance.b * spread());
    const float a = clamp01(base.a + variance.a * spread());
    return {r, g, b, a};
}

// Gives the change per second: alpha going from 1 to 0 over 2 seconds yields -0.5. life must not
// be zero, which emitOne ensures.
ParticleColor colorStep(const ParticleColor& from, const ParticleColor& to, float life) {
    return {(to.r - from.r) / life, (to.g - from.g) / life, (to.b - from.b) / life,
            (to.a - from.a) / life};
}

std::uint8_t channel(float unit, std::uint8_t tint) {
    // Steps can carry a channel slightly past 0 or 1; without the clamp the cast to eight bits
    // could wrap around. A unit of 0.5 with a tint of 255 gives 127.5, rounded to 128.
    return static_cast<std::uint8_t>(std::lround(clamp01(unit) * static_cast<float>(tint)));
}

}  // namespace

ParticleSystem::ParticleSystem(ParticleConfig config) : config_(std::move(config)) {
    // Reserving the full count up front avoids reallocation while emitting. The max keeps a
    // negative count from turning into a huge size.
    particles_.reserve(static_cast<std::size_t>(std::max(config_.totalParticles, 0)));
}

Ptr<ParticleSystem> ParticleSystem::create(ParticleConfig config) {
    return make<ParticleSystem>(std::move(config));
}

Ptr<ParticleSystem> ParticleSystem::create(std::string_view plistName) {
    PlistResult plist = loadPlist(Files::instance(), plistName);
    if (!plist.value) {
        log("particles %.*s: cannot read: %s", static_cast<int>(plistName.size()), plistName.data(),
            plist.error.c_str());
        return nullptr;
    }
    ParticleConfigParse parsed = parseParticleConfig(*plist.value);
    if (!parsed.config) {
        log("particles %.*s: %s", static_cast<int>(plistName.size()), plistName.data(),
            parsed.error.c_str());
        return nullptr;
    }
    return create(std::move(*parsed.config));
}

void ParticleSystem::stopSystem() {
    active_ = false;
    // Drops the unspent fraction of an interval. Live particles are left to advanceParticles.
    emitCounter_ = 0.0;
}

void ParticleSystem::resetSystem() {
    particles_.clear();
    elapsed_ = 0.0;
    emitCounter_ = 0.0;
    active_ = true;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    loadTexture();
    scheduleUpdate();
}

void ParticleSystem::loadTexture() {
    if (textureLoaded_ || config_.texture.empty()) {
        return;
    }
    // Set before the attempt, so a picture that failed to load is not tried again each time the
    // node enters.
    textureLoaded_ = true;
    if (TextureCache* cache = TextureCache::getInstance()) {
        texture_ = cache->addImage(config_.texture);
        if (!texture_) {
            texture_ = cache->placeholder();
        }
    }
}

void ParticleSystem::update(float dt) {
    advanceParticles(dt);
    emit(dt);
    if (!active_ && particles_.empty() && autoRemove_ && getParent() != nullptr) {
        // The parent may hold the last reference; keep this alive until the call returns.
        Ptr<Node> keep(this);
        removeFromParent(true);
    }
}

void ParticleSystem::emit(float dt) {
    if (!active_) {
        return;
    }
    const double rate = config_.effectiveEmissionRate();
    if (rate > 0.0) {
        // At 100 per second the interval is 0.01. A frame of 0.035 makes 3 particles due and
        // leaves 0.005 in the counter for the next frame.
        const double interval = 1.0 / rate;
        emitCounter_ += dt;
        // Counted rather than looped: a long frame at a high rate must not spin.
        const double due = std::floor((emitCounter_ + kSlack) / interval);
        if (due >= 1.0) {
            // The whole due amount is subtracted even if the pool has no room for it, so a full
            // system does not save up a burst. The max is needed because kSlack can count an
            // interval slightly early, which would leave a tiny negative rest.
            emitCounter_ = std::max(0.0, emitCounter_ - due * interval);
            // This subtraction is unsigned, so it depends on particles_ never holding more than
            // totalParticles; the cap on count upholds that.
            const auto room = static_cast<std::size_t>(config_.totalParticles) - particles_.size();
            // Compared as doubles first, because due may be too large to convert to an integer.
            const auto count = static_cast<std::size_t>(std::min(due, static_cast<double>(room)));
            for (std::size_t i = 0; i < count; ++i) {
                emitOne();
            }
        }
    }
    elapsed_ += dt;
    // A negative duration runs until stopSystem is called. The test follows the emission, so a
    // duration of 0 still emits what its first frame owes.
    if (config_.duration >= 0.0F && elapsed_ >= config_.duration - kSlack) {
        stopSystem();
    }
}

void ParticleSystem::emitOne() {
    const ParticleConfig& c = config_;
    Particle p;
    // Braced lists are evaluated left to right, so x draws its random number before y. Reordering
    // the draws in this method changes what a given seed replays.
    p.position = {c.positionVariance.x * spread(), c.positionVariance.y * spread()};
    // The floor keeps the divisions for sizeStep and colorStep finite: a life of 1 with a variance
    // of 2 could otherwise come out negative.
    p.timeToLive = std::max(1e-3F, c.life + c.lifeVariance * spread());
    const float angle = degreesToRadians(c.angle + c.angleVariance * spread());
    const float speed = c.speed + c.speedVariance * spread();
    p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
    p.radialAccel = c.radialAccel + c.radialAccelVariance * spread();
    p.tangentialAccel = c.tangentialAccel + c.tangentialAccelVariance * spread();
    p.size = std::max(0.0F, c.startSize + c.startSizeVariance * spread());
    // kSameAsStart is a marker value, hence the exact comparison. In that case the step is zero
    // and no random number is drawn.
    const float endSize = c.endSize == ParticleConfig::kSameAsStart
                              ? p.size
                              : std::max(0.0F, c.endSize + c.endSizeVariance * spread());
    p.sizeStep = (endSize - p.size) / p.timeToLive;
    p.color = randomColor(c.startColor, c.startColorVariance);
    p.colorStep = colorStep(p.color, randomColor(c.endColor, c.endColorVariance), p.timeToLive);
    particles_.push_back(p);
}

void ParticleSystem::advanceParticles(float dt) {
    std::size_t i = 0;
    while (i < particles_.size()) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0.0F) {
            // Order does not matter for additive or same-looking particles; swapping keeps
            // removal constant-time.
            p = particles_.back();
            particles_.pop_back();
            // i stays put, because this slot now holds the former last particle, which has not
            // been advanced in this frame.
            continue;
        }
        const float length = p.position.length();
        // A particle exactly on the origin has no outward direction; the zero vector then cancels
        // both the radial and the tangential pull.
        const Vec2 radial = length > 0.0F ? p.position / length : Vec2{};
        // A quarter turn counter-clockwise from radial: (1, 0) becomes (0, 1).
        const Vec2 tangential{-radial.y, radial.x};
        const Vec2 accel =
            config_.gravity + radial * p.radialAccel + tangential * p.tangentialAccel;
        // Velocity is updated first and the new velocity moves the particle; swapping the two
        // lines would change the paths.
        p.velocity += accel * dt;
        p.position += p.velocity * dt;
        p.color = {p.color.r + p.colorStep.r * dt, p.color.g + p.colorStep.g * dt,
                   p.color.b + p.colorStep.b * dt, p.color.a + p.colorStep.a * dt};
        p.size = std::max(0.0F, p.size + p.sizeStep * dt);
        ++i;
    }
}

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& transform) {
    if (particles_.empty()) {
        return;
    }
    vertices_.clear();
    indices_.clear();
    const Color3B tint = getDisplayedColor();
    const std::uint8_t alpha = getDisplayedOpacity();
    // Texture v grows downwards while design y grows upwards.
    const Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (const Particle& p : particles_) {
        const float h = p.size * 0.5F;
        const Vec2 corners[4] = {{p.position.x - h, p.position.y - h},
                                 {p.position.x + h, p.position.y - h},
                                 {p.position.x + h, p.position.y + h},
                                 {p.position.x - h, p.position.y + h}};
        const Color4B color{channel(p.color.r, tint.r), channel(p.color.g, tint.g),
                            channel(p.color.b, tint.b), channel(p.color.a, alpha)};
        // Indices count from the particle's own first vertex: the third particle starts at 8 and
        // uses 8, 9, 10 and 8, 10, 11.
        const int base = static_cast<int>(vertices_.size());
        for (int k = 0; k < 4; ++k) {
            vertices_.push_back({transform.apply(corners[k]), color, uv[k]});
        }
        for (int index : {0, 1, 2, 0, 2, 3}) {
            indices_.push_back(base + index);
        }
    }
    renderer.drawTriangles(texture_.get(), vertices_.data(), static_cast<int>(vertices_.size()),
                           indices_.data(), static_cast<int>(indices_.size()), config_.blend);
}

}  // namespace kite
