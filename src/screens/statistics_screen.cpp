/*
 * Fills the statistics panel when it is shown and keeps it in charge of the screen while it is up.
 * Show takes one reading of the recording folder into shown_, and the mode rows, the play time and
 * the choice between table and empty state all come from that reading. Hide only deactivates the
 * panel. The format functions at the end depend on nothing but their arguments.
 */
#include "screens/statistics_screen.h"

#include <cstdio>

#include "engine/object.h"
#include "engine/world.h"
#include "game/game_recorder.h"

void StatisticsScreen::bindMethods(engine::MethodTable& t) {
    t.add("Show", &StatisticsScreen::Show);
    t.add("Hide", &StatisticsScreen::Hide);
}

void StatisticsScreen::Show() {
    shown_ = updateStatistics(world().run().get<GameRecording>().folder, world().log());
    for (int m = 1; m <= 3; ++m) {
        const GameStatistics::Mode& s = shown_.mode(m);
        const std::string texts[kColumns] = {std::to_string(s.played), s.played ? std::to_string(s.best) : "-",
                                             formatAverage(s.totalScore, s.played), formatHighestDie(s.highestDie)};
        engine::Image* picture = highestDiePictures[size_t(m - 1)].get();
        // Bounds the index used below: a highest die of 3 takes dieSprites[2], while 0 or a value
        // past the list falls back to text.
        const bool pictured = picture && s.highestDie >= 1 && size_t(s.highestDie) <= dieSprites.size();
        if (picture) picture->gameObject().setActive(pictured);
        if (pictured) picture->sprite = dieSprites[size_t(s.highestDie - 1)];
        for (int c = 0; c < kColumns; ++c)
            if (engine::Text* t = values[size_t(m - 1)][size_t(c)].get())
                t->text = c == HighestDie && pictured ? "" : texts[c];
    }
    if (engine::Text* t = timePlayed.get()) t->text = formatPlayTime(shown_.steps);
    if (engine::Object* o = table.get()) o->setActive(!shown_.empty());
    if (engine::Object* o = emptyState.get()) o->setActive(shown_.empty());
    gameObject().setActive(true);
    holdScreen();
}

// Hiding the panel lets the screen go with it: a modal owner lapses when it is deactivated.
void StatisticsScreen::Hide() { gameObject().setActive(false); }

void StatisticsScreen::update() {
    // Claims only when there is no modal owner, so an ad holding the screen is never pushed aside.
    if (!world().modal()) holdScreen();
}

// The callback captures a handle, so a call after the component is gone does nothing.
void StatisticsScreen::holdScreen() {
    engine::Handle<StatisticsScreen> self = this;
    world().setModal(&gameObject(), [self] {
        if (StatisticsScreen* s = self.get()) s->Hide();
    });
}

std::string formatAverage(int64_t totalScore, int played) {
    if (played <= 0) return "-";
    // Whole numbers and tenths, rounded half up in integers, so 12.25 reads 12.3 on every machine.
    const int64_t n = played;
    if (totalScore >= 100 * n) return std::to_string((totalScore * 2 + n) / (2 * n));
    const int64_t tenths = (totalScore * 20 + n) / (2 * n);
    // Rounding can carry into a whole number: 2499 over 25 games is 99.96, giving 1000 tenths and
    // the text "100".
    if (tenths % 10 == 0) return std::to_string(tenths / 10);
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

std::string formatPlayTime(uint64_t steps) {
    if (steps == 0) return "0 min";
    // Part minutes are dropped: 666000 steps make 185 minutes, shown as "3 h 05 min".
    const uint64_t minutes = steps / (60 * 60);
    if (minutes == 0) return "under 1 min";
    if (minutes < 60) return std::to_string(minutes) + " min";
    char buf[48];
    std::snprintf(buf, sizeof buf, "%llu h %02llu min", (unsigned long long)(minutes / 60),
                  (unsigned long long)(minutes % 60));
    return buf;
}

std::string formatHighestDie(int value) {
    if (value <= 0) return "-";
    if (value >= kFinalDie) return "Final";
    return std::to_string(value);
}
