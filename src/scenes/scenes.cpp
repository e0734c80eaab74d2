#include "scenes/scenes.h"

#include "engine/world.h"
#include "scenes/gameplay_scene.h"

void registerScenes(engine::World& w) { w.registerScene("GamePlay", scenes::buildGamePlayScene); }
