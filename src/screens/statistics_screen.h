#pragma once
// The statistics screen's controller: per mode the games played (finished games, see game_statistics.h),
// the best score, the average score and the highest die reached, and the time played in every mode, read
// from the summary beside the run's records each time the screen is shown. With no finished game (or a run
// that records nothing) the table is hidden and the empty-state line shown instead.
//
// The screen is a full-screen panel of the main menu, hidden until Show. While shown it holds the screen
// (a modal owner, engine/touch_router.h): touches reach only its own controls, and the back key hides it
// instead of reaching the menu, where back leaves the game. A full-screen ad that takes the screen over it
// has it back when the ad lets go.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/widgets.h"
#include "game/game_statistics.h"

class StatisticsScreen : public engine::Component {
    ENGINE_COMPONENT(StatisticsScreen)
public:
    static void bindMethods(engine::MethodTable& t);

    /// The columns of a mode's row, in `values[mode - 1]`.
    enum Column { Played, Best, Average, HighestDie, kColumns };
    std::array<std::array<engine::Handle<engine::Text>, kColumns>, 3> values;
    /// Per mode, the picture of its highest die, in place of a number: shown with `dieSprites[value - 1]`
    /// (the final die last) while there is one, hidden otherwise (the value's text then says "-").
    std::array<engine::Handle<engine::Image>, 3> highestDiePictures;
    std::vector<std::string> dieSprites;
    engine::Handle<engine::Text> timePlayed;
    /// Shown when there is a game to show, the empty-state line otherwise.
    engine::Handle<engine::Object> table;
    engine::Handle<engine::Object> emptyState;

    /// Reads the statistics, fills the screen in and shows it.
    void Show();
    /// The back button and the back key.
    void Hide();
    /// Takes the screen back after an ad that held it has gone.
    void update() override;

    /// What the screen shows, as read when it was last shown.
    const GameStatistics& shown() const { return shown_; }

private:
    void holdScreen();
    GameStatistics shown_;
};

// How the numbers read to a player.
/// The mean score: one decimal below 100 (none when it is whole), whole numbers from 100 on; "-" for none.
std::string formatAverage(int64_t totalScore, int played);
/// Steps of 1/60 s as "12 min" or "3 h 05 min"; under a minute "under 1 min", and "0 min" for none.
std::string formatPlayTime(uint64_t steps);
/// 1 to 7 as the number, the final die as "Final", "-" for none (what the value's text says where no
/// picture shows it).
std::string formatHighestDie(int value);
