#pragma once
// The controls of a record being watched: speed (1x, 2x, 4x), pause, the progress bar, the finger mark and
// the line that says the replay is over. They live in the viewer's own world, drawn over the replayed game's,
// and only they get the player's input: the replayed game is fed from its record alone.
//
// The viewer and its controls meet in the run's View. The controls write what the player asked for (speed,
// pause, leave); the viewer writes where the replay is (progress, the end, the recorded finger). Keys: 1, 2
// and 4 set the speed, Space pauses and goes on, the back key leaves.
#include <vector>

#include "engine/component.h"
#include "engine/widgets.h"
#include "engine/world.h"

class ReplayControls : public engine::Component {
    ENGINE_COMPONENT(ReplayControls)
public:
    static void bindMethods(engine::MethodTable& t);

    /// Seconds the finger mark takes to fade out after the recorded touch lets go.
    static constexpr float kFadeSeconds = 0.25f;

    struct View {
        // The player's requests.
        int speed = 1;  ///< world steps of the replay per drawn frame: 1, 2 or 4
        bool paused = false;
        bool leave = false;
        // The replay's state, for the controls to show.
        float progress = 0;  ///< steps done over the record's steps, 0 to 1
        bool finished = false;
        engine::Vec3 finger;  ///< the recorded touch, in the replayed world's coordinates
        bool fingerDown = false;
    };
    static View& view(engine::World& w) { return w.run().get<View>(); }

    // Scene data.
    engine::Handle<engine::Image> progressFill;  ///< grows from the left edge of the track
    float trackWidth = 4.8f;                     ///< world units at the camera size 5
    engine::Handle<engine::Image> fingerMark;    ///< a root object: it follows the replayed world's coordinates
    /// "Paused" or "Replay finished": a root object, placed in the replayed world's coordinates like the mark.
    engine::Handle<engine::Text> status;
    engine::Handle<engine::Image> statusBack;    ///< behind the status, shown with it; a root object
    engine::Handle<engine::Button> pauseButton;  ///< shows the pause icon while playing, the play icon while paused
    std::vector<engine::Handle<engine::Button>> speedButtons;  ///< 1x, 2x, 4x, in that order

    void SetSpeed(int speed);
    void PauseOrPlay();
    void LeaveReplay();

    /// Takes the player's keys (the buttons come in by their bindings).
    void update() override;
    /// Shows the view as it is now: the viewer calls it once a frame, after the replay has stepped, so the
    /// controls never show a step behind the game under them.
    void show();

private:
    float fingerAlpha_ = 0;
};
