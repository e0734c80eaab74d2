#pragma once
// The message of the strip near the bottom of the screen, as run state: what it says and until when. Any
// folder shows a message with ToastSeam::show(world, words), the board controller's undo as much as a screen;
// the latest message replaces the one on screen. The words belong to the run, not to a widget: shown while no
// strip exists yet (before the first scene, say), they appear once one does, for what is left of their time.
//
// In the seams, the leaf below the board: the widget that paints the strip (Toast, in the screens) reads this
// state every frame, and nothing here knows how it looks.
#include <string>

#include "engine/world.h"

struct ToastSeam {
    /// Seconds of game time a message stays.
    static constexpr double kSeconds = 3.5;

    std::string message;
    double until = -1;  ///< game time the message goes at

    /// This run's message state.
    static ToastSeam& of(engine::World& w) { return w.run().get<ToastSeam>(); }
    /// Shows the words for kSeconds from now.
    static void show(engine::World& w, const std::string& words);
    /// The message on screen now, or "" when none.
    static std::string current(engine::World& w);
    /// True while a message is on screen.
    bool on(const engine::World& w) const;
};
