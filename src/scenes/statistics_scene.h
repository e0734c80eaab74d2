#pragma once
#include "engine/world.h"

namespace scenes {
inline constexpr const char* kStatisticsScene = "03_Statistics";
/// The statistics screen (StatisticsScreen on "Statistics"): a card per mode with its games played, best,
/// average and highest die, the time played under them, the empty-state line, and the back button, which
/// returns to the main menu.
void buildStatistics(engine::World& w);
}  // namespace scenes
