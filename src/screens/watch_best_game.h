#pragma once
// "Watch your best game" on the main menu: a chooser of the three modes, each of which plays the record of
// that mode's best finished game (the recorder keeps it in the records folder, records/records_folder.h). A
// mode without one says so and cannot be chosen.
//
// The menu only asks: it leaves the record's path in the run's WatchRequest, and the window (which owns the
// viewer) takes it before its next frame and shows the record in place of the game. The game's world and
// store are not touched by the watching; when it is over the window comes back to this menu as it was.
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/widgets.h"
#include "engine/world.h"

/// A record the game asks the window to show in its place; whoever shows it takes it (and clears it).
struct WatchRequest {
    std::string record;  ///< a record file; empty: nothing asked
};

class WatchBestGame : public engine::Component {
    ENGINE_COMPONENT(WatchBestGame)
public:
    static void bindMethods(engine::MethodTable& t);

    static constexpr const char* kNoBestNote = "no best game yet";

    // Scene data: the chooser, and per mode (easy, medium, hard) its button and the button's label.
    engine::Handle<engine::Object> dialog;
    std::vector<engine::Handle<engine::Button>> modeButtons;
    std::vector<engine::Handle<engine::Text>> modeLabels;

    /// The mode's best record in this run's records folder, or "" when it has none.
    static std::string bestRecord(engine::World& w, int mode);

    /// Shows the chooser, each mode's button saying whether it has a best game to watch.
    void OpenWatchChooser();
    /// Asks for the mode's best game (nothing when it has none) and closes the chooser.
    void WatchBestOf(int mode);
};
