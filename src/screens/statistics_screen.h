#pragma once
// The statistics screen's controller: per mode the games played (finished games, see game_statistics.h),
// the best score, the average score and the highest die reached, and the time played in every mode, read
// from the summary beside the run's records when the screen starts. With no finished game (or a run that
// records nothing) the table is hidden and the empty-state line shown instead. The back button and the back
// key return to `backScene`.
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
    std::string backScene;

    void start() override;
    /// The back key.
    void update() override;
    void Back();

    /// What the screen shows, as read when it started.
    const GameStatistics& shown() const { return shown_; }

private:
    GameStatistics shown_;
};

/// The main menu's "Statistics" button: opens the statistics screen.
class StatisticsButton : public engine::Component {
    ENGINE_COMPONENT(StatisticsButton)
public:
    static void bindMethods(engine::MethodTable& t);
    std::string statisticsScene;
    void OpenStatistics();
};

// How the numbers read to a player.
/// The mean score: one decimal below 100 (none when it is whole), whole numbers from 100 on; "-" for none.
std::string formatAverage(int64_t totalScore, int played);
/// Steps of 1/60 s as "12 min" or "3 h 05 min"; under a minute "under 1 min", and "0 min" for none.
std::string formatPlayTime(uint64_t steps);
/// 1 to 7 as the number, the final die as "Final", "-" for none (what the value's text says where no
/// picture shows it).
std::string formatHighestDie(int value);
