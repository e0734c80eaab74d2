#include "game/board_start.h"

#include "engine/log.h"
#include "engine/world.h"
#include "platform/social_services.h"
#include "game/store_codec.h"

void setNextBoardStart(engine::World& w, const platform::IssuedStart& start) { w.run().get<NextBoardStart>().start = start; }

bool hasNextBoardStart(engine::World& w) { return w.run().get<NextBoardStart>().start.has_value(); }

void seedFromIssuedStart(engine::World& w, const platform::IssuedStart& start) { w.random().seed(start.seed); }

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
    if (!next) {
        store.deleteKey(issuedGameKey(slot));
        return;
    }
    const platform::IssuedStart start = *next;
    next.reset();
    seedFromIssuedStart(w, start);
    if (start.gameId.empty()) store.deleteKey(issuedGameKey(slot));
    else store.setString(issuedGameKey(slot), start.gameId);
}
