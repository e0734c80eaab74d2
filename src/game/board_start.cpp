#include "game/board_start.h"

#include "engine/world.h"
#include "game/store_codec.h"

void setNextBoardStart(engine::World& w, const platform::IssuedStart& start) { w.run().get<NextBoardStart>().start = start; }

bool hasNextBoardStart(engine::World& w) { return w.run().get<NextBoardStart>().start.has_value(); }

void seedFromIssuedStart(engine::World& w, const platform::IssuedStart& start) { w.random().seed(start.seed); }

void beginBoardGame(engine::World& w, int slot, bool savedGameWaits) {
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
