/*
 * Copies one stored integer into the text beside it when shown.
 */
#include "social/show_score.h"

#include "engine/widgets.h"
#include "engine/world.h"

void ShowScore::onEnable() {
    if (auto* t = getComponent<engine::Text>()) t->text = std::to_string(world().store().getInt(prefsID));
}
