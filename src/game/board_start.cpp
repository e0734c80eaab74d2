#include "game/board_start.h"

#include "engine/log.h"
#include "engine/world.h"
#include "platform/social_services.h"
#include "game/game_recorder.h"
#include "game/store_codec.h"

void setNextBoardStart(engine::World& w, const platform::IssuedStart& start) { w.run().get<NextBoardStart>().start = start; }

bool hasNextBoardStart(engine::World& w) { return w.run().get<NextBoardStart>().start.has_value(); }

void askForBoardStart(engine::World& w, const std::string& statistic, int mode) {
    auto& client = platform::leaderboardClient(w);
    if (!client.isLoggedOnService()) return;
    const uint64_t begun = w.run().get<NextBoardStart>().boardsBegun;
    w.run().get<NextBoardStart>().start.reset();
    client.startGame(statistic, mode, [&w, begun](const std::optional<platform::IssuedStart>& start) {
        NextBoardStart& next = w.run().get<NextBoardStart>();
        if (!start) return;
        if (next.boardsBegun != begun) {
            w.log().info("leaderboard service: a start came after its board began; that game goes unverified");
            return;
        }
        next.start = start;
    });
}

void beginBoardGame(engine::World& w, int slot, bool savedGameWaits) {
    ++w.run().get<NextBoardStart>().boardsBegun;
    std::optional<platform::IssuedStart>& next = w.run().get<NextBoardStart>().start;
    auto& store = w.store();
    if (savedGameWaits) {
        // The saved game goes on as the game it began as, with its own id; a start asked for meanwhile is
        // not its.
        next.reset();
        return;
    }
    if (!next) return;  // a start set for the board some other way (setIssuedStart) stays for it
    const platform::IssuedStart start = *next;
    next.reset();
    // The recorder takes it as the game begins (game_recorder.h): it seeds the random source, keeps the game
    // id with the slot's game and writes it, or the practice day, into the record's head.
    if (start.gameId.empty())
        setPracticeStart(store, start.mode, start.seed, start.daily.empty() ? store.getString(kDailyDayKey) : start.daily, slot);
    else setIssuedStart(store, start, slot);
}
