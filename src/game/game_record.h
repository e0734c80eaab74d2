#pragma once
// Game records: every game on the board written down as it goes, so that it can be played again exactly
// (`dicefuse replay`). A record holds the build's version, the mode, the state of the world's random source
// when the board's game starts, the starting state the board read from the store, every input the world
// handed over with its step (frames since the game started), every reward the game was granted, the times
// the window's ad viewer held the screen (its touches and back key never reached the game), and, once the
// game is over, its score, its step count, a hash of the final board and the highest die it reached.
// docs/records.md gives the file format.
//
// The record is written in pieces: its head when the game starts, the inputs with every save of the game
// (and when it ends), so a killed game leaves a record up to its last save. The records folder keeps the
// last kRecordsKept records and, per mode, a copy of the best finished game ("best-mode<M>.rec").
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/input_record.h"
#include "engine/store.h"

namespace engine {
class World;
}
class GameManager;

inline constexpr int kRecordFormat = 1;
inline constexpr int kRecordsKept = 20;
/// The value of the final die (dice run 1 to 7 below it).
inline constexpr int kFinalDie = 8;

struct GameRecord {
    struct Input {
        enum class Kind : uint8_t { Down, Move, Up, Back, Pause, Resume, Key, Reward, AdOpened, AdClosed };
        Kind kind = Kind::Down;
        uint64_t step = 0;
        int x = 0, y = 0, z = 0;  ///< touches: the point on the input grid
        int key = 0, ch = 0;      ///< keys: engine::KeyPress::Code, and the character (0 to 255)
        int purpose = 0;          ///< rewards: 0 power-up, 1 undo
        int network = 0;          ///< the window's ad viewer: 0 the first ad network, 1 the second
        int ending = 0;           ///< closed ads: platform::AdEnding, or kEndedByNetwork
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
    std::string version;
    int mode = 1;
    std::string seed;  ///< the random source's state (engine::Random::state)
    std::vector<std::pair<std::string, engine::KeyValueStore::Value>> start;
    std::vector<Input> inputs;
    std::optional<End> end;
};

/// The record's head (everything before the inputs), one input, and the end, each as whole lines.
std::string formatRecordHead(const GameRecord& r);
std::string formatRecordInput(const GameRecord::Input& in);
std::string formatRecordEnd(const GameRecord::End& e);

/// Reads a record; nothing, with `why` set ("truncated: ...", "wrong version: ...", "bad field: ..."), for a
/// text that is not one.
std::optional<GameRecord> parseRecord(const std::string& text, std::string& why);

/// FNV-1a over the inputs in order: the end line carries it, so an input changed, added, dropped or moved
/// without the end line being made again is seen even where the game would not notice.
uint64_t inputsDigest(const std::vector<GameRecord::Input>& inputs);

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
    int highestDie = 0;  ///< of the game being recorded or replayed
};

/// The hooks of the board's controller. gameStarted must run first thing in its awake, before anything
/// reads the store or draws a random number.
void recordGameStarted(GameManager& gm);
void recordReward(GameManager& gm, int purpose);
/// The pending inputs go to the file, flushed (the game has just been saved).
void recordSaved(engine::World& w);
void recordGameOver(GameManager& gm);
/// A die of this value now stands on the board (dropped, made by a merge, restored from a save).
void recordDieShown(GameManager& gm, int value);
/// The board scene goes before its game ended (left for the menu, or the run ends): the record keeps what it
/// has and stays unfinished; a later visit starts a record of its own from the saved game.
void recordBoardLeft(engine::World& w);

/// The copy of a mode's best finished game in a records folder ("best-mode<M>.rec").
std::string bestRecordPath(const std::string& folder, int mode);

/// A 64-bit hash as the records write it: 16 lower-case hex digits.
std::string hexDigits(uint64_t v);

/// Hash of the board the controller shows: its size and every cell's die.
uint64_t boardHash(const GameManager& gm);
