#pragma once
// Where the board's next game begins: from a start a leaderboard service issued for it (its seed, its id), or
// from the practice game of a day, or, with neither, from wherever the run's random source stands. The
// screens hand the start over just before they load the board; the board takes it as its game begins (once:
// a later board, a restart, begins without it).
#include <cstdint>
#include <optional>
#include <string>

#include "platform/record_verdict.h"

namespace engine {
class World;
}
class GameManager;

/// What the board opened next begins from (the world's run state).
struct NextBoardStart {
    std::optional<platform::IssuedStart> start;
    uint64_t boardsBegun = 0;  ///< counts the boards that began a game, so a late start is not the next one's
};

/// The board opened next begins from `start` (an empty game id: a practice game, seeded but not issued).
void setNextBoardStart(engine::World& w, const platform::IssuedStart& start);
/// Whether a start waits for the board.
bool hasNextBoardStart(engine::World& w);
/// Asks for the board's next game to begin from a start the service gives for an ordinary game of `mode`
/// on `statistic`. The board opens after a fixed delay whatever the service does: a start that comes in
/// time is taken; one that comes after the board has begun is dropped (that game is played as it is, and
/// its score posted unverified). Nothing is asked when the player is not logged in to the service.
void askForBoardStart(engine::World& w, const std::string& statistic, int mode);

/// Takes the waiting start, if any, as the board's game begins, before anything is recorded or drawn: the
/// random source is seeded from it and its game id kept in the store with the game of `slot` (where the
/// record's head finds it). Without a start, a board that begins a new game (nothing saved in `slot`) keeps
/// no game id: its game was not issued. A saved game keeps the id it began with.
void beginBoardGame(engine::World& w, int slot, bool savedGameWaits);
