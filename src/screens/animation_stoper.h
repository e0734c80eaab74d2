#pragma once
// Freezes its object's animation in the current pose. Nothing in the code calls it: a clip's event or a
// control of the scene does, at the moment the animation should stop.
#include "engine/animator.h"
#include "engine/component.h"

class AnimationStoper : public engine::Component {
    ENGINE_COMPONENT(AnimationStoper)
public:
    static void bindMethods(engine::MethodTable& t);
    void awake() override;
    void CloseAnimator();

private:
    engine::Handle<engine::Animator> myAnimator;
};
