#pragma once
#include "engine/world.h"

class GameManager;

namespace scenes {

/// The first board's three hints (screens/how_to_play.h): an object "HowToPlay" with the component and one
/// child per hint, each a dark strip with its words and a bobbing arrow at what it names.
void addHowToPlay(engine::World& w, GameManager& gm);

}  // namespace scenes
