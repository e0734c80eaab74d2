#pragma once
// How to play, once: the first board a player ever sees shows three short hints in turn, each pointing at
// what it names: drag a die onto the board; three or more equal dice that touch merge into the next value;
// tap a pair to turn it. A hint goes when the player does what it says (a drop, a collapse, a turn) or taps
// anywhere but the piece; when the last one has gone, "HowToPlayDone" is stored and no board shows them again.
// The main menu's HowToPlayButton deletes the key, so the next board shows them once more.
//
// The hints only watch: they are pictures and words that take no touch, on a layer below every dialog, and
// they hide while a dialog is open. Nothing of the game reads them, so a board plays exactly as without them.
// The turn hint waits (unseen) until a pair is on offer, since a single die does not turn.
#include <array>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"

class GameManager;

class HowToPlay : public engine::Component {
    ENGINE_COMPONENT(HowToPlay)
public:
    static void bindMethods(engine::MethodTable&) {}

    enum Step { Drag, Merge, Turn, Done };
    /// Names of the steps as the script driver's dump shows them.
    static const char* stepName(Step s);

    /// Scene data: the board's controller, and one object per hint: its words, and a child "Pointer" placed
    /// and turned at what the hint names, whose child "Arrow" is the picture.
    engine::Handle<GameManager> game;
    std::array<engine::Handle<engine::Object>, 3> hints;

    /// Interface layer of the hints: above the board's controls, below every dialog's shade.
    static constexpr int kLayer = 6;
    /// A touch that begins farther than this from the piece (world units) is a tap beside the hint.
    static constexpr float kNearPiece = 1.3f;
    /// The arrow bobs this far (world units) at this rate (radians a second), for this many bobs each time
    /// its hint comes on screen, and then holds still: the eye has found it by then, and a window with
    /// nothing moving can rest instead of painting a frame 60 times a second while the player thinks.
    static constexpr float kBobReach = 0.07f;
    static constexpr float kBobRate = 5.0f;
    static constexpr int kBobs = 3;

    Step step() const { return step_; }
    /// The hint on screen now, or Done when none is.
    Step shown() const;

    void start() override;
    void update() override;

private:
    void enter(Step s);
    bool didWhatItSays() const;
    bool tappedBeside();
    engine::Object* piece() const;

    Step step_ = Done;
    bool visible_ = false;
    size_t recordsAtStart_ = 0;
    int scoreAtStart_ = 0;
    bool wasDown_ = false;
    engine::Vec3 lastPointer_{};
    double shownSince_ = 0;  ///< game time the hint on screen came on, for its arrow's bobs
};

/// The main menu's small "How to play" button: the next board shows the hints again.
class HowToPlayButton : public engine::Component {
    ENGINE_COMPONENT(HowToPlayButton)
public:
    static void bindMethods(engine::MethodTable& t);
    static constexpr const char* kAgainMessage = "The next board shows how to play";
    void ShowHintsAgain();
};
