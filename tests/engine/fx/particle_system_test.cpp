/*
 * Runs particle effects in a headless engine and checks them frame by frame: loading a
 * description, emission, movement, the end of an effect and drawing. A test takes a config,
 * usually scatter() or single() with a few fields changed, and start() puts the system into the
 * running scene. After that only the driver moves time on, by 1/60 s per step, so expected counts
 * and positions follow from the number of frames. Emission draws on the shared random generator,
 * which can be seeded to repeat a run.
 */
#include "kite/fx/particle_system.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "kite/base/log.hpp"
#include "kite/base/random.hpp"
#include "kite/core/director.hpp"
#include "kite/core/renderer.hpp"
#include "kite/core/scene.hpp"
#include "kite/files/plist.hpp"
#include "kite/testing/driver.hpp"

namespace kite {
namespace {

// A headless engine stepped at 1/60 s with the fx test data as its assets, the log captured.
class ParticleTest : public ::testing::Test {
  protected:
    ParticleTest() {
        // The driver is a member and already exists here, so what it logged while being built is
        // not captured.
        previous_ = setLogSink([this](std::string_view line) {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(line);
        });
        driver_.runScene(Scene::create());
    }
    // Runs before any member is destroyed, so no log line can reach the mutex or the list after
    // they are gone.
    ~ParticleTest() override { setLogSink(previous_); }

    // Static because it is called to initialise driver_, before the fixture's constructor body has
    // run.
    static testing::DriverOptions options() {
        testing::DriverOptions o;
        o.assetRoot = QUIBO_TEST_DATA_DIR "/fx";
        o.seed = 7;
        return o;
    }

    // The system has to be in the scene to be stepped. Its place does not show in particle
    // positions, which are relative to the emitter.
    Ptr<ParticleSystem> start(const ParticleConfig& config) {
        auto system = ParticleSystem::create(config);
        system->setPosition(600, 1300);
        driver_.scene()->addChild(system);
        return system;
    }

    // Looks through everything logged since the fixture was built. It takes the sink's mutex, so a
    // line from another thread cannot change the list during the search.
    bool logged(const std::string& text) {
        std::lock_guard lock(mutex_);
        for (const auto& line : lines_) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    // Long-lived particles thrown in every direction from a spread-out emitter.
    static ParticleConfig scatter() {
        // 30 per second living 10 s makes about 300 alive, well below the 1000 allowed, so the cap
        // does not disturb the counts.
        ParticleConfig c;
        c.totalParticles = 1000;
        c.emissionRate = 30;
        c.life = 10;
        c.speed = 50;
        c.speedVariance = 20;
        c.angleVariance = 180;
        c.positionVariance = {20, 20};
        return c;
    }

    // One particle at a time, going right at 60 units per second, living a second.
    static ParticleConfig single() {
        // The rate offers one particle per frame, but the limit of 1 holds new ones back until the
        // living one dies.
        ParticleConfig c;
        c.totalParticles = 1;
        c.emissionRate = 60;
        c.life = 1;
        c.speed = 60;
        c.angle = 0;
        return c;
    }

    testing::Driver driver_{options()};

  private:
    LogSink previous_;
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

TEST_F(ParticleTest, DescriptionReadsEveryPartOfTheEffect) {
    auto system = ParticleSystem::create("sparks.plist");
    ASSERT_TRUE(system);
    const ParticleConfig& c = system->config();
    EXPECT_FLOAT_EQ(c.duration, 0.5F);
    EXPECT_EQ(c.totalParticles, 50);
    EXPECT_FLOAT_EQ(c.emissionRate, 60.0F);
    EXPECT_FLOAT_EQ(c.lifeVariance, 0.05F);
    EXPECT_FLOAT_EQ(c.angleVariance, 45.0F);
    EXPECT_EQ(c.gravity, (Vec2{0, -200}));
    EXPECT_FLOAT_EQ(c.radialAccel, 5.0F);
    EXPECT_FLOAT_EQ(c.tangentialAccelVariance, 2.0F);
    EXPECT_FLOAT_EQ(c.endSize, 2.0F);
    // The config holds colour channels from 0 to 1, so a channel of 200 is compared as 200/255.
    EXPECT_FLOAT_EQ(c.startColor.g, 200.0F / 255.0F);
    EXPECT_FLOAT_EQ(c.startColorVariance.g, 40.0F / 255.0F);
    EXPECT_FLOAT_EQ(c.endColor.a, 0.0F);
    EXPECT_EQ(c.positionVariance, (Vec2{10, 4}));
    EXPECT_EQ(c.texture, "dot.png");
    EXPECT_EQ(c.blend, BlendMode::Additive);

    driver_.scene()->addChild(system);
    // The texture itself is checked only after the system is in the scene and one frame has run;
    // the config holds just its name.
    driver_.step();
    ASSERT_TRUE(system->getTexture());
    EXPECT_FALSE(system->getTexture()->isPlaceholder());
}

TEST_F(ParticleTest, BrokenDescriptionsGiveNullAndALogLine) {
    struct Case {
        const char* file;
        const char* why;
    };
    const Case cases[] = {
        {"missing.plist", "cannot read"},      {"truncated.plist", "cannot read"},
        {"not_dict.plist", "not a dict"},      {"bad_blend.plist", "blend"},
        {"bad_count.plist", "totalParticles"}, {"bad_life.plist", "life"},
        {"bad_gravity.plist", "gravity"},      {"bad_speed.plist", "speed"},
        {"bad_texture.plist", "texture"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(ParticleSystem::create(c.file)) << c.file;
        EXPECT_TRUE(logged(std::string("particles ") + c.file + ": ")) << c.file;
        EXPECT_TRUE(logged(c.why)) << c.file;
    }
}

TEST_F(ParticleTest, ASeedReplaysTheSameEmission) {
    auto run = [this](std::uint32_t seed) {
        // Seeding comes right before the start, so both runs with seed 11 draw the same numbers
        // from the first particle on.
        setRandomSeed(seed);
        auto system = start(scatter());
        driver_.stepFrames(60);
        std::vector<Vec2> positions;
        for (const Particle& p : system->particles()) {
            positions.push_back(p.position);
        }
        // A system left in the scene would go on emitting and use up random numbers meant for the
        // next run.
        system->removeFromParent();
        return positions;
    };
    const auto first = run(11);
    // 30 per second for one second of 1/60 s frames, none died yet.
    EXPECT_EQ(first.size(), 30U);
    EXPECT_EQ(run(11), first);
    EXPECT_NE(run(12), first);
}

TEST_F(ParticleTest, StopsEmittingAfterItsDurationAndRemovesItselfWhenEmpty) {
    ParticleConfig c = single();
    // With the limit of 1 from single() there would be little to watch dying. At 60 per second and
    // a life of 0.25 s about 15 are alive, so 100 is never reached.
    c.totalParticles = 100;
    c.duration = 0.5F;
    c.life = 0.25F;
    auto system = start(c);
    system->setAutoRemoveOnFinish(true);

    // 29 frames are about 0.483 s, still inside the duration; the next one reaches 0.5 s.
    driver_.stepFrames(29);
    EXPECT_TRUE(system->isActive());
    driver_.step();
    EXPECT_FALSE(system->isActive());  // exactly 0.5 s in
    std::size_t count = system->getParticleCount();
    EXPECT_GT(count, 0U);
    // The last particle lives 0.25 s, or 15 frames, so 20 are enough, and the bound ends the loop
    // even if the system never leaves its parent. The local pointer keeps the node alive after it
    // is removed.
    for (int i = 0; i < 20 && system->getParent() != nullptr; ++i) {
        driver_.step();
        EXPECT_LE(system->getParticleCount(), count);  // nothing new
        count = system->getParticleCount();
    }
    EXPECT_EQ(system->getParticleCount(), 0U);
    EXPECT_EQ(system->getParent(), nullptr);
    EXPECT_FALSE(system->isRunning());
    driver_.stepFrames(2);  // no longer scheduled: nothing touches the detached node
}

TEST_F(ParticleTest, WithoutAutoRemoveAFinishedSystemStaysAndCanBeReset) {
    ParticleConfig c = single();
    c.duration = 0.1F;
    c.life = 0.05F;
    auto system = start(c);
    // Half a second is well past the 0.1 s of emission plus the 0.05 s of life.
    driver_.stepFrames(30);
    EXPECT_FALSE(system->isActive());
    EXPECT_EQ(system->getParticleCount(), 0U);
    EXPECT_EQ(system->getParent(), driver_.scene());

    system->resetSystem();
    EXPECT_TRUE(system->isActive());
    driver_.step();
    EXPECT_EQ(system->getParticleCount(), 1U);
}

TEST_F(ParticleTest, StopSystemKeepsLivingParticles) {
    auto system = start(scatter());
    driver_.stepFrames(20);
    const std::size_t count = system->getParticleCount();
    system->stopSystem();
    // Both stretches together last 40 frames, far less than the life of 10 s, so any change in the
    // count would come from new particles.
    driver_.stepFrames(20);
    EXPECT_FALSE(system->isActive());
    EXPECT_EQ(system->getParticleCount(), count);
}

TEST_F(ParticleTest, ForeverKeepsEmittingAndTheCountIsCapped) {
    ParticleConfig c = scatter();
    c.totalParticles = 10;
    c.emissionRate = 0;  // derived: 10 alive over their life of 10 s
    EXPECT_FLOAT_EQ(c.effectiveEmissionRate(), 1.0F);
    // More than 16 per frame, so the limit of 10 is reached at once and has to hold for the full
    // 10 s.
    c.emissionRate = 1000;
    auto system = start(c);
    driver_.stepFrames(600);
    EXPECT_TRUE(system->isActive());
    EXPECT_EQ(system->getParticleCount(), 10U);
}

TEST_F(ParticleTest, ParticlesMoveGrowAndFadeOverTheirLife) {
    ParticleConfig c = single();
    c.gravity = {0, -120};
    c.startSize = 10;
    c.endSize = 2;
    c.startColor = {1, 1, 1, 1};
    c.endColor = {1, 0, 0, 0};
    auto system = start(c);
    driver_.step();  // emitted at the emitter
    ASSERT_EQ(system->getParticleCount(), 1U);
    EXPECT_EQ(system->particles()[0].position, (Vec2{0, 0}));
    // The first step only emitted the particle without moving it, so these 30 frames are exactly
    // half of its life.
    driver_.stepFrames(30);
    const Particle& p = system->particles()[0];
    EXPECT_NEAR(p.position.x, 30.0F, 0.01F);   // 60 per second for half a second
    EXPECT_NEAR(p.velocity.y, -60.0F, 0.01F);  // gravity for half a second
    // Velocity is updated before position: after frame k it is -2k, which moves the particle by
    // -2k/60. Summed over 30 frames that is -2 * 465 / 60 = -15.5, where the exact curve would
    // give -15.
    EXPECT_NEAR(p.position.y, -15.5F, 0.01F);  // stepped: sum of 1..30 frames of fall
    // Halfway from 10 to 2 is 6. Alpha and green fall from 1 to 0 in the same way and stand at
    // 0.5.
    EXPECT_NEAR(p.size, 6.0F, 0.01F);
    EXPECT_NEAR(p.color.a, 0.5F, 0.01F);
    EXPECT_NEAR(p.color.g, 0.5F, 0.01F);
}

TEST_F(ParticleTest, RadialAccelerationPushesAwayFromTheEmitter) {
    ParticleConfig c = single();
    c.speed = 0;
    c.positionVariance = {10, 0};  // starts somewhere on the x axis
    c.radialAccel = 100;
    auto system = start(c);
    driver_.step();
    const Vec2 from = system->particles()[0].position;
    // A particle exactly on the emitter has no direction to be pushed in.
    ASSERT_NE(from.x, 0.0F);
    driver_.stepFrames(30);
    const Vec2 to = system->particles()[0].position;
    // An acceleration of 100 for half a second moves it by about 12.9 in these steps, so 5 leaves
    // ample room.
    EXPECT_GT(std::abs(to.x), std::abs(from.x) + 5.0F);
    EXPECT_EQ(to.x > 0, from.x > 0);
    EXPECT_FLOAT_EQ(to.y, 0.0F);
}

TEST_F(ParticleTest, AllParticlesAreDrawnInOneBatch) {
    Renderer* renderer = driver_.app().renderer();
    ASSERT_NE(renderer, nullptr);
    ParticleConfig c = scatter();
    // Without speed or spread all particles lie on top of each other at the emitter, where the
    // pixel is read.
    c.speed = 0;
    c.speedVariance = 0;
    c.positionVariance = {0, 0};
    c.startSize = 40;
    c.startColor = {1, 0, 0, 1};
    // Equal start and end colours rule out fading, so the age of a particle does not affect the
    // pixel.
    c.endColor = c.startColor;
    auto system = start(c);
    // 40 frames at 30 per second emit 20 particles.
    driver_.stepFrames(40);
    ASSERT_EQ(system->getParticleCount(), 20U);
    driver_.director().drawFrame(false);
    EXPECT_EQ(renderer->drawCallsLastFrame(), 1);
    std::vector<Color4B> pixels;
    ASSERT_TRUE(renderer->readPixels(pixels));
    // Design (600,1300) of 1200x2600 is the middle of the 600x1300 pixel output.
    const Color4B middle = pixels.at(650U * 600U + 300U);
    EXPECT_GT(middle.r, 200);
    EXPECT_LT(middle.g, 50);
}

}  // namespace
}  // namespace kite
