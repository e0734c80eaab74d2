#include "screens/is_dialogue.h"

#include "screens/app_controller.h"

void IsDialogue::onEnable() { AppController::of(world()).isDialogue = true; }

void IsDialogue::onDisable() { AppController::of(world()).isDialogue = false; }
