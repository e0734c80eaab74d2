#pragma once
// A game record as text: what `dicefuse replay` reads, what the recorder (game/game_recorder.h) writes, what
// the statistics count and what a score service replays. A record holds the build's version, the mode, the
// state of the world's random source when the board's game starts, the starting state the board read from
// the store, every input the world handed over with its step (frames since the game started), every reward
// the game was granted, the times the window's ad viewer held the screen (its touches and back key never
// reached the game), and, once the game is over, its score, its step count, a hash of the final board and the
// highest die it reached. docs/records.md gives the file format.
//
// Only values here: no world, no game. The board hash is taken over the board model, so whoever holds a
// board (the recorder, a replay) hashes it the same way.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/store.h"

struct BoardModel;

/// The format new records are written in. Version 1 (no game id, no chain, no receipts) still reads.
inline constexpr int kRecordFormat = 2;
inline constexpr int kFirstRecordFormat = 1;
/// The value of the final die (dice run 1 to 7 below it).
inline constexpr int kFinalDie = 8;

struct GameRecord {
    struct Input {
        /// Staged: from this step on the board was set up by a script (a die placed or cleared, the piece
        /// replaced), not played: the record tells of a game no player made, so it neither replays nor
        /// verifies.
        /// Quit: the application was quit (its save; format 2 only).
        enum class Kind : uint8_t { Down, Move, Up, Back, Pause, Resume, Key, Reward, AdOpened, AdClosed, Staged, Quit };
        Kind kind = Kind::Down;
        uint64_t step = 0;
        int x = 0, y = 0, z = 0;  ///< touches: the point on the input grid
        int key = 0, ch = 0;      ///< keys: engine::KeyPress::Code, and the character (0 to 255)
        int purpose = 0;          ///< rewards: 0 power-up, 1 undo
        int network = 0;          ///< the window's ad viewer: 0 the first ad network, 1 the second
        int ending = 0;           ///< closed ads: platform::AdEnding, or kEndedByNetwork
        /// Rewards (format 2): the ad network's signature of the grant, hex; empty when none came with it.
        std::string receipt = {};
        static constexpr int kEndedByNetwork = 4;
        bool operator==(const Input&) const = default;
    };
    struct End {
        int score = 0;
        uint64_t steps = 0;
        uint64_t boardHash = 0;
        uint64_t inputsDigest = 0;
        /// The highest die the board held at any moment of the game (1 to 7, kFinalDie, or 0 for a board that
        /// never held one), which a blast may have taken off the final board. Records written before it was
        /// kept have none.
        std::optional<int> highestDie;
    };
    int format = kRecordFormat;  ///< the version the text was read in, and is written in
    std::string version;
    int mode = 1;
    // Format 2 head lines; empty when absent.
    std::string gameId;    ///< the game id a leaderboard service issued for this game
    std::string daily;     ///< the day (YYYY-MM-DD) of a daily game
    std::string practice;  ///< the day of the offline practice game of that day
    std::string after;     ///< a later sitting: the digest (sittingDigest) of the sitting before, as it was left
    std::string seed;  ///< the random source's state (engine::Random::state)
    std::vector<std::pair<std::string, engine::KeyValueStore::Value>> start;
    std::vector<Input> inputs;
    std::optional<End> end;

    /// Whether a script set the board up during the game (a Staged line).
    bool staged() const;
};

/// The record's head (everything before the inputs), one input, and the end, each as whole lines.
std::string formatRecordHead(const GameRecord& r);
std::string formatRecordInput(const GameRecord::Input& in, int format = kRecordFormat);
std::string formatRecordEnd(const GameRecord::End& e);
/// The whole record: its head, its inputs and its end when it has one.
std::string formatRecord(const GameRecord& r);

/// Reads a record; nothing, with `why` set ("truncated: ...", "wrong version: ...", "bad field: ..."), for a
/// text that is not one. Of a game played in several sittings (see parseGame) it gives the last sitting,
/// the one that carries the game's end: its head holds everything its board started from.
std::optional<GameRecord> parseRecord(const std::string& text, std::string& why);

/// A record file of a game left for the menu and continued later holds every sitting's record in order,
/// each beginning with its own "dicefuse-record" line. One entry per sitting; empty, with `why` set, for a
/// text that is not a record (`why` then names the sitting: "sitting 2: bad field: line 3: ...").
std::vector<GameRecord> parseGame(const std::string& text, std::string& why);
/// The texts of the sittings of a record file, as written (split at each "dicefuse-record" line).
std::vector<std::string> splitSittings(const std::string& text);
/// The first sitting's game id, reading only its head; nothing for a record without one (a version 1
/// record, a game no service issued) or a text that is not a record.
std::optional<std::string> recordGameId(const std::string& text);
/// What a later sitting's `after` line holds: SHA-256 of the sitting's whole text, 64 lower-case hex digits.
std::string sittingDigest(const std::string& sittingText);
/// Whether `id` can be a game id: 1 to 64 of [A-Za-z0-9_-].
bool isGameId(const std::string& id);
/// Whether `day` reads as YYYY-MM-DD.
bool isDay(const std::string& day);

/// FNV-1a over the inputs in order: the end line carries it, so an input changed, added, dropped or moved
/// without the end line being made again is seen even where the game would not notice.
uint64_t inputsDigest(const std::vector<GameRecord::Input>& inputs);

/// FNV-1a over the board's size and every cell's die (`BoardModel::die`): the end line's board hash.
uint64_t boardHash(const BoardModel& board);

/// A 64-bit hash as the records write it: 16 lower-case hex digits.
std::string hexDigits(uint64_t v);
