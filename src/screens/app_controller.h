#pragma once
// Application-wide flags shared by the board, the screens and the ad triggers. They live in memory for one
// run of the application and are never stored: every start begins with sound on, no dialog and no pending
// main-menu ad. There are no instances; everything is static.
//
// Tests that flip a flag must put it back (the flags outlive every scene load by design).

class AppController {
public:
    AppController() = delete;

    /// True means muted: no music and no sound effects.
    static inline bool isSound = false;
    /// True while a dialog carrying the dialog marker is shown; the piece ignores touches meanwhile.
    static inline bool isDialogue = false;
    /// Set when the player leaves a screen for the main menu; the main-menu ad trigger reads and clears it.
    static inline bool chartBoostMainMenu = false;
};
