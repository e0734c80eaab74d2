#pragma once
// The script driver's online scores: the `social-config`, `social-answer`, `scroll-end` and `slider`
// commands, and the dump's "social" object.
//
//   social-config account ID NAME...   an account of the social network (first use creates it)
//   social-config friends ID ID        makes two accounts friends
//   social-config me ID                the account this store's player logs in as
//   social-config service ok|fail      whether the leaderboard service login succeeds
//   social-config delay FRAMES         how many frames an answer takes (default 10)
//   social-config title-id [TEXT]      the client's title id (none: not configured)
//   social-answer accept|cancel|fail   the player's answer to the login or share dialog shown now
//   scroll-end                         drags the leaderboard list to its end (scrollbar 0), by touches
//   slider VALUE                       moves the leaderboard filter slider to VALUE (0 … 1), by a touch
// The settings may come before `start`.
#include <nlohmann/json.hpp>

#include "app/json_dump.h"

namespace engine {
class World;
}

namespace app {

class ScriptDriver;

void addSocialCommands(ScriptDriver& driver);

/// The login state, the leaderboard list as shown, the friends list and the app events since the last
/// dump. Null until something of the run has used the online services.
nlohmann::ordered_json socialState(engine::World& world, DumpCursor& cursor);
/// The dump's `daily`: the run's day and the day's game as the store keeps it, its game-over line and the
/// main menu button's line.
nlohmann::ordered_json dailyState(engine::World& world);
/// The dump's `gameId`: the id of the start the service issued for the board's game, or null (no board, or
/// a game begun without one).
nlohmann::ordered_json issuedGameState(engine::World& world);

}  // namespace app
