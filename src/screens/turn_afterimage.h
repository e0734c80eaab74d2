#pragma once
// The turn of a pair, made visible. The rules turn a pair in six 15-degree steps, one per frame: a tenth of a
// second, which on screen reads as a jump. Each step leaves a fading copy of each die where it stood, so the
// eye follows the sweep through all six, while the turn itself keeps its frames exactly.
//
// It only draws: the copies are scene roots of their own (never children of the piece, whose children are its
// dice), carry no overlap area and go within kSeconds.
#include <vector>

#include "engine/component.h"
#include "engine/object.h"

class TurnAfterimage : public engine::Component {
    ENGINE_COMPONENT(TurnAfterimage)
public:
    static void bindMethods(engine::MethodTable&) {}

    static constexpr float kSeconds = 0.28f;   ///< how long a copy takes to fade
    static constexpr float kStartAlpha = 0.55f;

    /// The copies still fading.
    size_t fading() const { return ghosts_.size(); }

    void update() override;

private:
    struct Ghost {
        engine::Handle<engine::Object> obj;
        float age;
    };
    void leaveCopies();
    std::vector<Ghost> ghosts_;
    float lastAngle_ = 0;
};
