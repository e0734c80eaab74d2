#pragma once
// The back key closes what is on top, one thing a press, as a phone's back does: the social network's
// question, then the keys panel, then the dialog shown last (through its own way out, or hidden at once when
// it has none), and only then the screen itself. A full-screen ad or the statistics screen holds the screen
// (the world's modal owner) and hears the key before any of this.
namespace engine {
class World;
}

/// For a screen's own controller, once a frame: true when the back key was pressed this frame and nothing on
/// top of the screen took it, so the screen does its own back. A press is handled once, whichever controller
/// asks first.
bool backReachesScreen(engine::World& w);
