#pragma once
// One record played again on a world of its own: what `dicefuse replay` and the window's viewer share.
//
// The world is a fresh headless one on a temporary store (removed with the run): the record's head gives the
// board everything it reads, so a replay never reads or writes the player's store. The board's game starts
// from the record (game/game_recorder.h: the starting entries and the random state are set when the
// controller is made), and the inputs of step s are handed over after s frames of 1/60 s, exactly as the
// recorded game received them. Nothing of the player reaches this world: it is stepped and fed only from the
// record.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backend/headless/headless_runtime.h"
#include "engine/handle.h"
#include "engine/world.h"
#include "records/record_format.h"

namespace replay {

/// Reads a record file; nothing, with `why` set (the reader's reason, or that the file cannot be read), for a
/// file that is not one.
std::optional<GameRecord> readRecordFile(const std::string& file, std::string& why);

/// The same for a record file of several sittings (parseGame): every sitting, in order.
std::vector<GameRecord> readGameFile(const std::string& file, std::string& why);

class ReplayRun {
public:
    /// Registers the build's scenes and opens the board of the record's mode. `ready()` says whether the
    /// build has a board scene to open. The run is never longer than `maxSteps` frames.
    ReplayRun(GameRecord record, const engine::SceneBuilder& registerScenes, uint64_t maxSteps = UINT64_MAX);
    ReplayRun(const ReplayRun&) = delete;
    ReplayRun& operator=(const ReplayRun&) = delete;

    bool ready() const { return ready_; }
    engine::World& world() { return rt_.world(); }
    const GameRecord& record() const { return record_; }

    /// Hands over the inputs of the current step, then runs one frame unless the replay is done. Returns
    /// false (and runs nothing) once it is done.
    bool step();
    /// Done: the game ended, or it has run the record's length (a record with an end is played to its
    /// recorded steps and no further; one without, to its last input).
    bool done() const { return done_; }
    /// Frames run so far, and the record's length in frames.
    uint64_t steps() const { return step_; }
    uint64_t length() const { return length_; }

    /// What the game ended with, once it is over.
    const std::optional<GameRecord::End>& ended();
    /// The score: the game's end score once it ended, else the one the board shows now.
    int score();

private:
    void deliver(const GameRecord::Input& in);
    void adOpened();
    void adClosed();

    GameRecord record_;  // the recording state points at it: it stays put for the run's life
    engine::HeadlessRuntime rt_;
    bool ready_ = false;
    bool done_ = false;
    uint64_t step_ = 0;
    uint64_t length_ = 0;
    size_t next_ = 0;  ///< the first input not handed over yet
    int adsUp_ = 0;    ///< full-screen ads the recorded game had up
    engine::Handle<engine::Object> adCover_;
};

}  // namespace replay
