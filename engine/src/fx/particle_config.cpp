/*
 * Turns a plist dictionary into a ParticleConfig, or into one error message and no config. Reads
 * go through a Reader that remembers the first failure, so the read steps run straight through and
 * the outcome is checked once at the end. A key that is absent leaves the config's default in
 * place.
 */
#include "kite/fx/particle_config.hpp"

#include <cmath>

#include "kite/files/plist.hpp"
#include "kite/gfx/sprite_sheet.hpp"

namespace kite {
namespace {

// More live particles than this is a broken file, not an effect.
constexpr std::int64_t kMaxParticles = 100000;

// Keeps a reference to the dictionary, so root must outlive the reader.
class Reader {
  public:
    explicit Reader(const PlistValue& root) : root_(root) {}

    void number(std::string_view key, float& out) {
        const PlistValue* v = root_.find(key);
        if (v == nullptr) {
            return;
        }
        // A string also counts as numeric when parseBracedNumbers finds one number in it.
        const bool numeric =
            v->isInt() || v->isReal() || (v->isString() && parseBracedNumbers(v->asString(), 1));
        // NAN is the fallback so that a value asReal cannot convert is caught by the isfinite
        // test, which turns infinities away as well.
        const double value = v->asReal(NAN);
        if (!numeric || !std::isfinite(value)) {
            fail(key, "is not a number");
            return;
        }
        out = static_cast<float>(value);
    }

    void point(std::string_view key, Vec2& out) {
        if (auto n = numbers(key, 2)) {
            out = {(*n)[0], (*n)[1]};
        }
    }

    // File channels run from 0 to 255 and are stored as fractions, so 51 becomes 0.2. Variances
    // use the same scale. Nothing is clamped here; randomColor does that when a particle is born.
    void color(std::string_view key, ParticleColor& out) {
        if (auto n = numbers(key, 4)) {
            out = {(*n)[0] / 255.0F, (*n)[1] / 255.0F, (*n)[2] / 255.0F, (*n)[3] / 255.0F};
        }
    }

    const PlistValue* find(std::string_view key) const { return root_.find(key); }

    // Only the first failure is kept, so the order of the reads decides which message the caller
    // sees.
    void fail(std::string_view key, std::string_view why) {
        if (error_.empty()) {
            error_ = std::string(key) + " " + std::string(why);
        }
    }
    const std::string& error() const { return error_; }

  private:
    // Returns nullopt both for an absent key and for a malformed one, but records an error only
    // for the latter. Callers can therefore just leave their output alone.
    std::optional<std::vector<float>> numbers(std::string_view key, std::size_t count) {
        const PlistValue* v = root_.find(key);
        if (v == nullptr) {
            return std::nullopt;
        }
        auto n = v->isString() ? parseBracedNumbers(v->asString(), count) : std::nullopt;
        if (!n) {
            fail(key, "is not a braced list of " + std::to_string(count) + " numbers");
        }
        return n;
    }

    const PlistValue& root_;
    std::string error_;
};

void readMotion(Reader& in, ParticleConfig& c) {
    in.number("duration", c.duration);
    in.number("emissionRate", c.emissionRate);
    in.number("life", c.life);
    in.number("lifeVariance", c.lifeVariance);
    in.number("speed", c.speed);
    in.number("speedVariance", c.speedVariance);
    in.number("angle", c.angle);
    in.number("angleVariance", c.angleVariance);
    in.point("gravity", c.gravity);
    in.number("radialAccel", c.radialAccel);
    in.number("radialAccelVariance", c.radialAccelVariance);
    in.number("tangentialAccel", c.tangentialAccel);
    in.number("tangentialAccelVariance", c.tangentialAccelVariance);
    in.point("positionVariance", c.positionVariance);
}

void readLook(Reader& in, ParticleConfig& c) {
    in.number("startSize", c.startSize);
    in.number("startSizeVariance", c.startSizeVariance);
    in.number("endSize", c.endSize);
    in.number("endSizeVariance", c.endSizeVariance);
    in.color("startColor", c.startColor);
    in.color("startColorVariance", c.startColorVariance);
    in.color("endColor", c.endColor);
    in.color("endColorVariance", c.endColorVariance);
    if (const PlistValue* texture = in.find("texture")) {
        c.texture = texture->asString();
        // An empty name is accepted and means no picture: ParticleSystem::loadTexture skips it.
        if (!c.texture.empty() && !isSafeAssetName(c.texture)) {
            in.fail("texture", "is not a name inside the asset tree");
        }
    }
    if (const PlistValue* blend = in.find("blend")) {
        const std::string mode = blend->asString();
        if (mode == "additive") {
            c.blend = BlendMode::Additive;
        } else if (mode == "alpha") {
            c.blend = BlendMode::Alpha;
        } else {
            in.fail("blend", "must be additive or alpha");
        }
    }
}

void readCount(Reader& in, ParticleConfig& c) {
    const PlistValue* total = in.find("totalParticles");
    if (total == nullptr) {
        return;
    }
    // The fallback of -1 lies outside the range, so a value asInt cannot convert is reported by
    // the same check.
    const std::int64_t n = total->asInt(-1);
    if (n < 1 || n > kMaxParticles) {
        in.fail("totalParticles", "must be between 1 and " + std::to_string(kMaxParticles));
        return;
    }
    // The range check keeps n at 100000 or less, so narrowing to int loses nothing.
    c.totalParticles = static_cast<int>(n);
}

}  // namespace

// Without a rate of its own, the system emits just enough to keep itself full: 300 particles
// living 2 seconds give 150 per second. The life test avoids a division by zero for configs that
// did not come through parseParticleConfig.
float ParticleConfig::effectiveEmissionRate() const {
    if (emissionRate > 0.0F) {
        return emissionRate;
    }
    return life > 0.0F ? static_cast<float>(totalParticles) / life : 0.0F;
}

ParticleConfigParse parseParticleConfig(const PlistValue& root) {
    ParticleConfigParse result;
    if (!root.isDict()) {
        result.error = "the root is not a dict";
        return result;
    }
    Reader in(root);
    ParticleConfig c;
    readCount(in, c);
    readMotion(in, c);
    readLook(in, c);
    // Looks at the final values, so it runs after the reads and only if they all succeeded. A rate
    // of 0 passes because effectiveEmissionRate then derives one.
    if (in.error().empty() && (c.life <= 0.0F || c.emissionRate < 0.0F)) {
        in.fail("life", "must be positive, with a rate that is not negative");
    }
    if (!in.error().empty()) {
        result.error = in.error();
        return result;
    }
    // The config is handed over only here, so a result with an error never carries a half-filled
    // one.
    result.config = std::move(c);
    return result;
}

}  // namespace kite
