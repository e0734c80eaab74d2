#pragma once
// Where the game's requests for advertising go. The ad facade's one live instance registers itself here, in
// its run's state (a handle, so it empties by itself when the facade goes), and gets its operations called by
// name: "ShowRewardedVideAdGeneric" from undo and the power-up, "ShowGenericVideoAd" from the screens. While
// nothing is registered a request is one log line and nothing else.
//
// In the seams, the leaf below the board: the board controller asks for rewarded videos through it without
// depending on the ads folder, which sits above the controller and the screens (the facade saves the game and
// reads the screens' flags).
#include "engine/component.h"
#include "engine/world.h"

/// What the player reads when a rewarded video is asked for and there is none to show: without it the
/// button's tap would seem to do nothing.
inline constexpr const char* kNoVideoWords = "No video to watch right now";

struct AdSeam {
    engine::Handle<engine::Component> facade;

    /// This run's registered facade (empty while there is none).
    static engine::Handle<engine::Component>& facadeOf(engine::World& w) { return w.run().get<AdSeam>().facade; }
};
