/*
 * Builds a particle effect in a fresh world, advances it in fixed steps and checks the particles
 * it holds and its running count of emissions. The shared builder sets the options before the
 * effect wakes, so an awake burst is already there when it returns, before any step. The expected
 * numbers assume sixty steps to the second. The effect belongs to its world, so the world must
 * outlive the returned reference.
 */
#include "engine/particles.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/object.h"
#include "engine/world.h"

namespace {

using engine::Object;
using engine::ParticleEffect;
using engine::Vec3;

void steps(engine::World& w, int n) {
    for (int i = 0; i < n; ++i) w.step(engine::kFixedStep);
}

/// Builds an effect under a parent, with its settings in place before awake (as a template does).
ParticleEffect& makeEffect(engine::World& w, const std::function<void(ParticleEffect&)>& set) {
    // Filled in by the callback, which instantiate runs before it returns; the dereference at the
    // end depends on that.
    ParticleEffect* fx = nullptr;
    w.instantiate([&](engine::World& world) -> Object& {
        Object& root = world.createObject("Board");
        // Parent (1, 2) plus local offset (2, 2) puts the emitter at (3, 4), the position the
        // tests expect.
        root.setPosition({1, 2, 0});
        Object& o = world.createObject("Sparks", &root);
        o.setLocalPosition({2, 2, 0});
        fx = &o.addComponent<ParticleEffect>();
        set(*fx);
        return root;
    });
    return *fx;
}

TEST(ParticleEffectTest, BurstOnAwakeAtTheWorldPosition) {
    engine::World world;
    auto& fx = makeEffect(world, [](ParticleEffect& p) {
        p.burst = 12;
        p.rate = 0;
        p.lifetime = 0.5f;
    });
    ASSERT_EQ(fx.particles().size(), 12u);
    EXPECT_EQ(fx.emitted(), 12);
    for (const auto& p : fx.particles()) {
        EXPECT_EQ(p.pos, Vec3(3, 4, 0));
        EXPECT_NEAR(p.vel.length(), fx.speed, 1e-4f);
        EXPECT_EQ(p.size, fx.size);
    }
}

TEST(ParticleEffectTest, ParticlesExpireAtTheirLifetime) {
    engine::World world;
    auto& fx = makeEffect(world, [](ParticleEffect& p) {
        p.burst = 8;
        p.lifetime = 0.5f;
        p.gravity = 10;
    });
    // 28 steps are 0.467 s, just short of the 0.5 s lifetime; the 4 further steps below reach
    // 0.533 s.
    steps(world, 28);
    ASSERT_EQ(fx.particles().size(), 8u);
    for (const auto& p : fx.particles()) {
        EXPECT_GT(p.age, 0.45f);
        EXPECT_NE(p.pos, Vec3(3, 4, 0)) << "they move";
    }
    steps(world, 4);
    EXPECT_TRUE(fx.particles().empty());
    // The count is cumulative: expired particles stay in it.
    EXPECT_EQ(fx.emitted(), 8);
}

TEST(ParticleEffectTest, GravityPullsDown) {
    engine::World world;
    auto& fx = makeEffect(world, [](ParticleEffect& p) {
        p.burst = 30;
        // With no launch speed only gravity moves the particles, so x can be compared exactly.
        p.speed = 0;
        p.gravity = 4;
    });
    steps(world, 30);
    for (const auto& p : fx.particles()) {
        EXPECT_EQ(p.pos.x, 3.0f);
        EXPECT_NEAR(p.vel.y, -2.0f, 1e-3f);
        // Half a second of fall at 4 units/s², integrated per frame: just over half a unit.
        EXPECT_LT(p.pos.y, 4.0f - 0.5f);
        // Velocity must be updated before position: that order falls 0.517 units in 30 steps, the
        // reverse only 0.483, which fails the check above.
        EXPECT_GT(p.pos.y, 4.0f - 0.55f);
    }
}

TEST(ParticleEffectTest, RateEmitsForTheDurationThenStops) {
    engine::World world;
    auto& fx = makeEffect(world, [](ParticleEffect& p) {
        p.burst = 0;
        p.rate = 30;
        p.duration = 1;
        p.lifetime = 0.2f;
    });
    EXPECT_TRUE(fx.isPlaying());
    steps(world, 30);
    EXPECT_NEAR(fx.emitted(), 15, 1);
    // 62 steps in all, just past the one-second duration, so about 30 particles at 30 a second.
    steps(world, 32);
    EXPECT_FALSE(fx.isPlaying());
    EXPECT_NEAR(fx.emitted(), 30, 1);
    const int total = fx.emitted();
    steps(world, 60);
    EXPECT_EQ(fx.emitted(), total);
    EXPECT_TRUE(fx.particles().empty());
}

TEST(ParticleEffectTest, StopEndsEmissionButLiveParticlesFinish) {
    engine::World world;
    auto& fx = makeEffect(world, [](ParticleEffect& p) {
        p.burst = 5;
        p.rate = 60;
        p.duration = 0;  // until stopped
        p.lifetime = 1;
    });
    steps(world, 120);
    EXPECT_TRUE(fx.isPlaying());
    EXPECT_NEAR(fx.emitted(), 5 + 120, 1);
    EXPECT_TRUE(fx.callMethod("Stop"));
    EXPECT_FALSE(fx.isPlaying());
    const int total = fx.emitted();
    const size_t live = fx.particles().size();
    // After two seconds the burst has expired, leaving roughly the last second's 60 emissions
    // alive.
    EXPECT_GT(live, 50u);
    steps(world, 10);
    EXPECT_EQ(fx.emitted(), total);
    EXPECT_LT(fx.particles().size(), live);
    EXPECT_FALSE(fx.particles().empty());
    // 70 steps since the stop outlast the one-second lifetime of even the youngest particle.
    steps(world, 60);
    EXPECT_TRUE(fx.particles().empty());
}

TEST(ParticleEffectTest, PlayByNameWhenNotPlayingOnAwake) {
    engine::World world;
    auto& fx = makeEffect(world, [](ParticleEffect& p) {
        p.playOnAwake = false;
        p.burst = 7;
    });
    EXPECT_EQ(fx.emitted(), 0);
    steps(world, 5);
    EXPECT_EQ(fx.emitted(), 0);
    // The burst comes inside the call itself, with no step needed.
    EXPECT_TRUE(fx.callMethod("Play"));
    EXPECT_EQ(fx.particles().size(), 7u);
    fx.emit(3);
    EXPECT_EQ(fx.emitted(), 10);
}

TEST(ParticleEffectTest, SameSeedSameParticles) {
    auto run = [](uint64_t seed) {
        engine::World world;
        // Seeded before the effect is built, because the awake burst already draws its random
        // directions.
        world.random().seed(seed);
        auto& fx = makeEffect(world, [](ParticleEffect& p) { p.burst = 6; });
        steps(world, 10);
        std::vector<Vec3> out;
        for (const auto& p : fx.particles()) out.push_back(p.pos);
        return out;
    };
    const auto a = run(42), b = run(42), c = run(43);
    ASSERT_EQ(a.size(), 6u);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

}  // namespace
