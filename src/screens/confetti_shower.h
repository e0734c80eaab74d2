#pragma once
// Confetti drawn as interface pieces, so it falls in front of a dialog (world particles are drawn beneath
// every interface widget, shade included). The pieces rain down over `area` around the object for as long
// as it is shown, and start again from above each time it is shown.
//
// It draws from a generator of its own, never the run's random source: showing a celebration must not
// change the next piece of any later game.
#include <cstdint>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"

class ConfettiShower : public engine::Component {
    ENGINE_COMPONENT(ConfettiShower)
public:
    static void bindMethods(engine::MethodTable&) {}

    int pieces = 48;
    engine::Vec2 area{5, 6};   ///< world units: the width they fall across, the height they fall through
    int layer = 14;            ///< interface layer of the pieces
    float fallSpeed = 1.6f;    ///< world units per second, on average

    void awake() override;
    void onEnable() override;
    void update() override;

private:
    struct Piece {
        engine::Handle<engine::Object> obj;
        float vx, vy, spin;
    };
    float next01();
    void scatter(Piece& p, bool anywhere);
    std::vector<Piece> pieces_;
    uint32_t seed_ = 0x9e3779b9u;
};
