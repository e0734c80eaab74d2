#pragma once
// The autoplay bot: a simple player that plays whole games on the board scene through the same finger moves
// as the script driver's `drop` and `tap-piece`. It prefers a drop that makes a collapse, else takes a random
// drop that fits, turning a pair first when the drop needs it. It is the soak and benchmark workload.
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/board_view.h"
#include "engine/random.h"

namespace engine {
class World;
}

namespace app {

/// A game the bot cannot play to its end (no piece for a long time, a game that never ends, drops that
/// never land). The command reports it as an error line.
class AutoplayError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Size of the group that the die on cell k would collapse with, by the board model's merge rule (see
/// mergeGroup in board/board_model.h). `values` holds one entry per cell in row-major order, 0 for an empty
/// cell; "top" is k + columns. 0 when k is empty; 1 when the die has no equal neighbour. A collapse needs 3.
int mergeGroupSize(const std::vector<int>& values, int rows, int columns, int k);

/// One planned move: turn the piece `turns` quarter turns, then drop it with die 0 on `cell`.
struct PlannedDrop {
    int turns = 0;
    int cell = -1;
    int secondCell = -1;  ///< where die 1 of a pair lands, -1 for a single die
    int group = 0;        ///< the largest group the drop completes (0: no collapse)
};

struct GameReport {
    int score = 0;
    int drops = 0;
    int collapses = 0;
    int blasts = 0;
    double gameSeconds = 0;
    long long frames = 0;
};

class AutoplayBot {
public:
    using StepFn = std::function<void()>;
    /// `step` runs one frame of the world. The bot's own choices come from its own generator, so the game's
    /// random source sees exactly the draws the game makes.
    AutoplayBot(engine::World& world, StepFn step, uint64_t seed);

    /// Plays the board scene that is loaded now until its game-over dialog shows. Throws AutoplayError.
    GameReport playGame();
    /// From the game-over dialog, starts the next game the way a player does (its restart button), and
    /// waits until the new board is set up. Throws AutoplayError.
    void replay();

    /// The move the bot would make now, or cell -1 when the piece fits nowhere (or there is no piece).
    PlannedDrop plan();

private:
    void step();
    /// The piece is ready to be taken and the board is not in the middle of a move.
    bool pieceReady() const;
    bool boardQuiet() const;
    bool gameOverShown() const;
    /// Notes collapses (a cell's latest collapse die changed) and final dice since the previous frame.
    void observe();
    /// The board as it is now, through handles found once per board: the bot reads it several times a
    /// frame, and a fresh look-up of every cell each time was most of its cost.
    const BoardView& board() const;

    engine::World& w_;
    StepFn step_;
    engine::Random rng_;
    GameReport current_;
    // Per-cell identity of the latest collapse die, and the final dice seen, for the counters.
    std::vector<uint64_t> lastMerged_;
    std::set<uint64_t> finals_;
    mutable std::optional<BoardView> board_;
    mutable uint64_t checkedFrame_ = 0, checkedLoads_ = 0;  // when board_ was last found current
};

}  // namespace app
