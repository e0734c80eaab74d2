#pragma once
#include "engine/world.h"

namespace scenes {
/// Name of the splash scene, the first of the build.
inline constexpr const char* kSplashScene = "00_Splash";
/// The logo on the theme background, the music player, and Splash, which hands over to the login screen.
void buildSplash(engine::World& w);
}  // namespace scenes
