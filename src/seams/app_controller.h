#pragma once
// Application-wide flags of one run, shared by the board, the controller, the screens and the ad triggers.
// They live in the seams, the leaf below the board, so every game folder can read them without reaching up
// to the screens that set most of them. They live in memory for one run of the application and are never
// stored: every run begins with sound on, no dialog and no pending main-menu ad. The run's one AppController
// belongs to the world's run state, so the flags outlive every scene load of that run and die with its world;
// reach it with AppController::of(world()). The field names are read by scene data and by-name calls: keep
// them as they are.

#include "engine/world.h"

class AppController {
public:
    /// This run's flags.
    static AppController& of(engine::World& w) { return w.run().get<AppController>(); }

    /// True means muted: no music and no sound effects.
    bool isSound = false;
    /// True while a dialog carrying the dialog marker is shown; the piece ignores touches meanwhile.
    bool isDialogue = false;
    /// How many marked dialogs are shown now; isDialogue follows it (IsDialogue keeps both).
    int dialoguesShown = 0;
    /// Set when the player leaves a screen for the main menu; the main-menu ad trigger reads and clears it.
    bool chartBoostMainMenu = false;
    /// The main menu has been shown in this run: the login screen is no longer the first screen of the
    /// player's road, and its back key returns to the menu.
    bool mainMenuShown = false;
};
