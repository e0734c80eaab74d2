#pragma once
// The final blast's flash: every cell of the three rows and three columns the blast clears lights up at once
// and fades, so the player sees what the blast took. Carried by the final die's burst effect, which is made
// at the die's cell in the frame of the blast; it finds the board through the live game controller.
//
// It only draws: it reads the board's cells and changes nothing of them, so no rule waits on it.
#include <vector>

#include "engine/component.h"
#include "engine/object.h"

class BlastFlash : public engine::Component {
    ENGINE_COMPONENT(BlastFlash)
public:
    static void bindMethods(engine::MethodTable&) {}

    float seconds = 0.55f;  ///< the flash fades out over this much game time
    int sortingOrder = 9;   ///< above the dice and their glow, below the particles

    /// The flash's cell tiles, made when it starts.
    const std::vector<engine::Handle<engine::Object>>& tiles() const { return tiles_; }

    void start() override;
    void update() override;

private:
    std::vector<engine::Handle<engine::Object>> tiles_;
    float age_ = 0;
};
