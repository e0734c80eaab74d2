#pragma once
// The invariant checker that soak runs switch on after every frame (`dicefuse autoplay --check`). It reads the
// board scene between two frames and says what does not hold:
//  - an occupied cell has its die as first child and its overlap area off; a free cell has its area on;
//  - the piece holder holds at most one piece;
//  - every die on the board has a value from 1 to 7, except the final die while it spins;
//  - the score (with the points still being counted up) equals the points of the collapses and final blasts
//    seen since the board was set up, on top of the score it started with;
//  - the stored scores, best scores and charges are in range.
// The cell and value checks stop once the game-over sequence begins: it sends the dice away and leaves the
// cells' states as they were, on purpose.
// Collapses and blasts are seen by what they leave behind (a cell's newest collapse die, a final die whose
// spin timer reached its end), not by the score code, so a fault in the scoring shows as a difference.
// Reading only; nothing here changes the game.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/handle.h"

class GameManager;
class RotationScript;
namespace engine {
class World;
}

namespace app {

class BoardView;

class InvariantChecker {
public:
    /// What is broken in the world as it stands now, one line each; empty when everything holds. Call it after
    /// every frame: the score is followed from one call to the next. Outside the board scene only the store
    /// is checked.
    std::vector<std::string> check(engine::World& w);

private:
    void checkCells(const BoardView& b, std::vector<std::string>& out);
    void checkScore(const BoardView& b, std::vector<std::string>& out);
    static void checkStore(engine::World& w, std::vector<std::string>& out);

    /// The controller whose score is followed, the score it started from plus the points seen since.
    engine::Handle<GameManager> game_;
    long long expected_ = 0;
    /// Per cell: the identity of the die its latest collapse made, as last seen.
    std::vector<uint64_t> lastMerged_;
    /// Final dice standing on a cell, with their spin state as last seen.
    struct Spinner {
        engine::Handle<RotationScript> die;
        bool spinning = false;
        float timer = 0;
        bool blasted = false;
    };
    std::vector<Spinner> spinners_;
};

}  // namespace app
