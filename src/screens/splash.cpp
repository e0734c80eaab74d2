/*
 * Loads "01_MainMenu" from start, through the method also bound as "GotoHome".
 */
#include "screens/splash.h"

#include "engine/world.h"

void Splash::bindMethods(engine::MethodTable& t) { t.add("GotoHome", &Splash::GotoHome); }

void Splash::start() { GotoHome(); }

void Splash::GotoHome() { world().loadScene("01_MainMenu"); }
