#pragma once
// Particle effects: simple CPU particles with a lifetime, speed, colour and size, emitted in bursts or at a
// rate while playing. The renderer draws `particles()`.
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

class ParticleEffect : public Component {
    ENGINE_COMPONENT(ParticleEffect)
public:
    static void bindMethods(MethodTable& t);

    // settings
    bool playOnAwake = true;
    int burst = 20;         ///< particles emitted when play starts
    float rate = 0;         ///< particles per second while playing
    float duration = 1;     ///< seconds of emission; 0 = until stopped
    float lifetime = 0.8f;
    float speed = 2;
    float size = 0.15f;
    float gravity = 0;
    Color color{1, 1, 1, 1};
    Color endColor{1, 1, 1, 0};
    int sortingOrder = 10;
    /// What each particle looks like: a sprite id ("spark" dots; "confetti" strips that tumble as they fall).
    std::string sprite = "spark";

    struct Particle {
        Vec3 pos, vel;
        float age, life, size;
    };
    void play();
    void stop();
    void emit(int count);
    bool isPlaying() const { return playing_; }
    const std::vector<Particle>& particles() const { return particles_; }
    int emitted() const { return emitted_; }

    void awake() override;

private:
    void tick(float dt);
    std::vector<Particle> particles_;
    bool playing_ = false;
    float playTime_ = 0;
    float rateCarry_ = 0;
    int emitted_ = 0;
};

}  // namespace engine
