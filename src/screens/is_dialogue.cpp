#include "screens/is_dialogue.h"

#include "screens/app_controller.h"

void IsDialogue::onEnable() { AppController::isDialogue = true; }

void IsDialogue::onDisable() { AppController::isDialogue = false; }
