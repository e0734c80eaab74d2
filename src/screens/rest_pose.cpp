/*
 * Keeps the local position and scale the object had at awake and writes them back on every enable,
 * then fires "Rest" where the animator has that clip.
 */
#include "screens/rest_pose.h"

#include "engine/animator.h"
#include "engine/object.h"

void RestPose::awake() {
    restPosition_ = gameObject().localPosition();
    restScale_ = gameObject().localScale();
}

void RestPose::onEnable() {
    gameObject().setLocalPosition(restPosition_);
    gameObject().setLocalScale(restScale_);
    if (auto* a = getComponent<engine::Animator>(); a && a->clips.count("Rest")) a->setTrigger("Rest");
}
