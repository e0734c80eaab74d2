#pragma once
// The game's one message widget: a short line in a dark strip near the bottom of the screen, for a few
// seconds of game time, in front of everything and taking no touch (the board and the dialogs work through
// it). It tells the player what would otherwise reach only the log: a link that could not be opened,
// progress that is not being kept, a damaged store moved aside, an undo that had nothing to take back.
//
// The message itself is run state in the seams (seams/toast_seam.h), so the folders below the screens show
// one with ToastSeam::show(world, words); the screens and what is above them may go on writing Toast::show,
// which forwards there. The widget only paints what the seam holds. It is kept across scene loads (the first
// one made in a run; a later scene's copy removes itself), and each frame it takes the engine's notices and
// puts them into words.
#include <string>

#include "engine/component.h"
#include "engine/notices.h"
#include "engine/widgets.h"
#include "engine/world.h"
#include "seams/toast_seam.h"

class Toast : public engine::Component {
    ENGINE_COMPONENT(Toast)
public:
    static void bindMethods(engine::MethodTable&) {}

    /// Seconds of game time a message stays.
    static constexpr double kSeconds = ToastSeam::kSeconds;
    /// Interface layer: above every dialog (their shades are on 10, their controls a few above).
    static constexpr int kLayer = 40;

    /// The strip and its words (scene data: children of the toast's object).
    engine::Handle<engine::Image> strip;
    engine::Handle<engine::Text> label;

    struct PerRun {
        engine::Handle<Toast> live;
    };

    /// Shows the words for kSeconds from now (ToastSeam::show).
    static void show(engine::World& w, const std::string& words) { ToastSeam::show(w, words); }
    /// The message on screen now, or "" when none (ToastSeam::current).
    static std::string current(engine::World& w) { return ToastSeam::current(w); }
    /// The player's words for a notice from below the game.
    static std::string wordsFor(const engine::Notice& n);

    void awake() override;
    void update() override;

private:
    void paint();
    /// What the last paint put on screen, and from what.
    struct Painted {
        bool valid = false;
        bool on = false;
        std::string words;
        engine::Vec3 camPosition;
        float camSize = 0;
        uint64_t strip = 0, label = 0;
    };
    Painted painted_;
};
