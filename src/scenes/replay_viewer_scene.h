#pragma once
#include "engine/world.h"

namespace scenes {
inline constexpr const char* kReplayViewerScene = "ReplayViewer";
/// The controls over a record being watched (screens/replay_controls.h): a strip along the bottom with the
/// progress bar, pause, 1x / 2x / 4x and back, the status line above it, and the finger mark. Built in the
/// viewer's own world, never in the game's.
void buildReplayViewer(engine::World& w);
}  // namespace scenes
