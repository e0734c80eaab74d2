#include "engine/particles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/object.h"
#include "engine/world.h"

namespace engine {

void ParticleEffect::bindMethods(MethodTable& t) {
    t.add("Play", &ParticleEffect::play);
    t.add("Stop", &ParticleEffect::stop);
}

void ParticleEffect::awake() {
    world().registerAnimated(this, [this](float dt) { tick(dt); });
    if (playOnAwake) play();
}

void ParticleEffect::play() {
    playing_ = true;
    playTime_ = 0;
    rateCarry_ = 0;
    emit(burst);
}

void ParticleEffect::stop() { playing_ = false; }

void ParticleEffect::emit(int count) {
    if (count <= 0) return;
    // Particles live in world space: once out, they do not follow the object.
    const Vec3 origin = gameObject().position();
    Random& rnd = world().random();
    particles_.reserve(particles_.size() + size_t(count));
    for (int i = 0; i < count; ++i) {
        const float angle = rnd.range(0.0f, 2.0f * std::numbers::pi_v<float>);
        const Vec3 vel{std::cos(angle) * speed, std::sin(angle) * speed, 0};
        particles_.push_back({origin, vel, 0.0f, lifetime, size});
    }
    emitted_ += count;
}

void ParticleEffect::tick(float dt) {
    if (dt < 0) dt = 0;
    // Move the live ones first, so a particle born this frame starts exactly at the emitter.
    for (auto& p : particles_) {
        p.age += dt;
        p.vel.y -= gravity * dt;
        p.pos = p.pos + p.vel * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });

    if (!playing_) return;
    const float before = playTime_;
    playTime_ += dt;
    // Emission covers only the part of this frame inside the emission time.
    const float end = duration > 0 ? std::min(playTime_, duration) : playTime_;
    if (rate > 0 && end > before) {
        rateCarry_ += rate * (end - before);
        const int n = int(std::floor(rateCarry_));
        rateCarry_ -= float(n);
        emit(n);
    }
    if (duration > 0 && playTime_ >= duration) playing_ = false;
}

}  // namespace engine
