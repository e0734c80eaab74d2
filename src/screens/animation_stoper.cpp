/*
 * Finds the Animator on its own object at awake and disables it on CloseAnimator; without one,
 * nothing happens.
 */
#include "screens/animation_stoper.h"

#include "engine/object.h"

void AnimationStoper::bindMethods(engine::MethodTable& t) { t.add("CloseAnimator", &AnimationStoper::CloseAnimator); }

void AnimationStoper::awake() { myAnimator = getComponent<engine::Animator>(); }

void AnimationStoper::CloseAnimator() {
    if (auto* a = myAnimator.get()) a->setEnabled(false);
}
