#pragma once
// The recorder: every game on the board written down as it goes, so that it can be played again exactly
// (`dicefuse replay`), in the text of records/record_format.h, into the records folder of
// records/records_folder.h.
//
// The record is written in pieces: its head when the game starts, the inputs with every save of the game
// (and when it ends), so a killed game leaves a record up to its last save. Each piece is appended, checked
// and synced (engine/safe_file.h): a piece that does not land (a full disk) is cut back off and written
// again with the next save, so the file is always the game's record up to a line's end. When a game ends its
// record takes the folder's next number, gets its end line, is counted in the statistics
// (game_statistics.h), the folder lets all but the newest kRecordsKept records go, and the mode's best is
// replaced, whole and atomically, by a copy of the checked record when the game scored more; all of it
// before the board settles the best score in the store, so no kill leaves a best score without its record.
// What of this a full disk refused is tried again at the next save.
//
// A replay uses the same hooks the other way round: the board's game starts from the record being replayed,
// and its end is kept for the replay to compare.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/record_verdict.h"
#include "records/record_format.h"

namespace engine {
class KeyValueStore;
class World;
}
class GameManager;

/// What records do in this run (the world's run state). With `folder` empty nothing is recorded.
struct GameRecording {
    std::string folder;
    std::string version;
    /// A replay: the board's game starts from this record instead of being recorded, and `replayEnd` gets
    /// what the game ended with.
    const GameRecord* replaying = nullptr;
    std::optional<GameRecord::End> replayEnd;
    uint64_t replayStart = 0;  ///< frames completed when the replayed game started

    // The record being written.
    std::string path;
    std::string pending;  ///< lines not yet in the file
    uint64_t startFrame = 0;
    std::vector<GameRecord::Input> inputs;
    bool open = false;
    bool staged = false;  ///< a script set the board up: the record says so, and is never the mode's best
    int highestDie = 0;  ///< of the game being recorded or replayed
    std::string gameId;  ///< the game id of the game being recorded (its first sitting's)
    int rewards = 0;     ///< rewards granted in the game so far, every sitting's
    size_t written = 0;  ///< bytes of the record file known to be good lines

    /// Finished games whose end, count or best copy has not landed yet (a full disk), oldest first: tried
    /// at every save, and each one's best is settled in the store only once its record has landed.
    struct Finish {
        std::string path;
        std::string pending;  ///< its lines not yet in the file (the end among them)
        size_t written = 0;
        bool endWritten = false;
        bool counted = false;
        int mode = 0;
        int score = 0;
    };
    std::vector<Finish> finishing;
    std::string lastFinished;  ///< the file of the game that ended last, once all of its record landed
    bool failing = false;  ///< a write failed: said once in the log, until one lands again
};

/// The clock that gives a record's name its time (nanoseconds since 1970): the system's, unless a test sets
/// its own (null goes back to the system's). Only for a person reading the folder: the records' order and the
/// counts never follow it.
void setRecordClock(std::function<int64_t()> nanosecondsSince1970);

/// The record file of the game that ended last in this run (its end landed), or empty: what a post of that
/// game's score sends.
std::string lastFinishedRecord(engine::World& w);

/// The hooks of the board's controller. gameStarted must run first thing in its awake, before anything
/// reads the store or draws a random number.
void recordGameStarted(GameManager& gm);
void recordReward(GameManager& gm, int purpose);
/// The pending inputs go to the file, flushed (the game has just been saved).
/// Also tries again what a full disk held back of games that ended. True when nothing is held back.
bool recordSaved(engine::World& w);
/// The game's record gets its end, its count and (when it is the best) the best copy. True when all of it
/// landed, or nothing is recorded; false when a full disk held some back: the best score must then wait for
/// it, and the recorder settles it in the store when the record lands at a later save.
bool recordGameOver(GameManager& gm);
/// A die of this value now stands on the board (dropped, made by a merge, restored from a save).
void recordDieShown(GameManager& gm, int value);
/// A script sets the board up behind the player's back (places or clears a die, replaces the piece): the
/// record gets one `staged` line, at the first such change, and is kept out of the mode's best.
void recordStaged(engine::World& w);
/// The application is quit while a game is recorded: a `quit` line, so the replay makes the same save.
void recordQuit(engine::World& w);
/// The board's save writes its game's random state and record file beside the board (store_codec.h), so the
/// game continued from it draws on from where it stopped and its record carries on from the one before.
void recordSaveEntries(GameManager& gm);

/// The start the next new game of `mode` begins from (a leaderboard service's issued start, the day's one
/// included): kept in the store under issuedGameKey(mode) until the board's next new game of that mode
/// takes it, which seeds the world's random source with `start.seed` and writes the game id (and the day)
/// into its record's head. A game continued from a save keeps the start it began from.
/// `slot`, when not 0, is the save slot of the game it is for (the day's game has one of its own).
void setIssuedStart(engine::KeyValueStore& store, const platform::IssuedStart& start, int slot = 0);
/// The same for the offline practice game of `day`: seeded with `seed`, the head says `practice DAY`.
void setPracticeStart(engine::KeyValueStore& store, int mode, uint64_t seed, const std::string& day, int slot = 0);
/// What setIssuedStart / setPracticeStart left for `mode`, read back (gameId empty for a practice game,
/// whose day is then in `daily`); nothing when none is waiting. `practice` says which of the two it is.
std::optional<platform::IssuedStart> pendingIssuedStart(const engine::KeyValueStore& store, int mode,
                                                        bool* practice = nullptr, int slot = 0);

/// The board scene goes before its game ended (left for the menu, or the run ends): the record keeps what it
/// has and stays unfinished; a later visit starts a record of its own from the saved game.
void recordBoardLeft(engine::World& w);
