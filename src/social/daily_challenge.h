#pragma once
// The daily challenge, on the game's side. One start a day for every player, drawn by the leaderboard
// service and unknown before the day: the main menu's "Daily challenge" asks the service for the player's
// start of the day (the same one however often it is asked that day: one attempt a day) and opens the board
// on it, in the day's mode, in a save slot of its own, so a daily game left and continued is the same
// attempt and no ordinary game is touched. Offline or as a guest the player gets the practice game of the
// day instead (its seed follows from the date: platform/daily_day.h), marked as practice and never posted.
//
// When the day's game ends, its dialog (DailyResult) posts the score with the game's record to the day's
// board, which ranks only verified games, and says where it came: "Today's rank #N of M". The main menu's
// button shows that rank for the rest of the day. Share tells the day and the score.
#include <string>

#include "engine/component.h"
#include "engine/widgets.h"
#include "platform/record_verdict.h"

namespace engine {
class World;
}

/// Starts (or continues) the day's game from wherever the run is; the main menu's button and the script's
/// `daily` both come here. The board opens once the service has answered (at once for practice); true while
/// that answer is awaited.
bool playDailyChallenge(engine::World& w);
/// What the main menu's button says under its label: today's rank once played, that today's game is under
/// way, or whether it will be ranked.
std::string dailyButtonWords(engine::World& w);

/// The main menu's "Daily challenge" button.
class DailyChallenge : public engine::Component {
    ENGINE_COMPONENT(DailyChallenge)
public:
    static void bindMethods(engine::MethodTable& t);
    /// The line under the button's label.
    engine::Handle<engine::Text> detailText;
    void start() override;
    void update() override;
    void PlayDaily();

private:
    bool asked_ = false;  ///< pressed: a second press while the service answers does nothing
};

/// The game-over dialog of the day's game: posts it, shows its rank (or why it has none) and shares it.
class DailyResult : public engine::Component {
    ENGINE_COMPONENT(DailyResult)
public:
    static void bindMethods(engine::MethodTable& t);
    engine::Handle<engine::Text> line;
    void onEnable() override;
    /// Shares the day and the score (and the rank, once known).
    void ShareDaily();
    /// The line as shown, for the dump.
    std::string shown() const { return line ? line->text : ""; }

private:
    void say(const std::string& words);
    bool posted_ = false;
    int score_ = 0;
    int rank_ = 0, of_ = 0;
    std::string day_;
};
