#pragma once
#include "engine/world.h"
#include "screens/statistics_screen.h"

namespace scenes {
/// The statistics screen of the main menu (StatisticsScreen on the scene root "StatisticsScreen", hidden
/// until Show): over a background of its own, a card per mode with its games played, best, average and
/// highest die, the time played under them, the empty-state line, and the back button. It draws above the
/// menu and its dialogs.
StatisticsScreen& addStatisticsScreen(engine::World& w);
}  // namespace scenes
