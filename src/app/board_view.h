#pragma once
// How the driver and the bot find their way around the board scene: the live game controller, the cells of
// the active board, the piece on offer, and where a finger has to go to pick the piece up and to bring one
// of its dice over a cell. Reading only; nothing here changes the game.
#include <vector>

#include "engine/handle.h"
#include "engine/math.h"

class GameManager;
class GridCells;
class DiceCells;
class DiceCellsParent;

namespace engine {
class World;
class Object;
}  // namespace engine

namespace app {

/// The board scene's game controller, or nullptr outside the board scene.
GameManager* liveGameManager(engine::World& w);

/// Children of an object that are not waiting for their end-of-frame destruction, in child order.
std::vector<engine::Object*> liveChildren(const engine::Object& o);

/// The board scene as the player sees it at this moment. Empty (no controller, no cells) elsewhere.
/// It holds the controller, the cells and their cell components by handle, found once; a view kept across
/// frames stays right as long as `current()` holds (the bot keeps one for a whole board and reads it
/// every frame).
class BoardView {
public:
    explicit BoardView(engine::World& w);

    /// The live controller is still this view's and its cells are still these.
    bool current() const;

    GameManager* manager() const;
    bool hasBoard() const { return !cells_.empty(); }
    int rows() const;
    int columns() const;
    int cellCount() const { return int(cells_.size()); }
    /// Cell k of the active board in row-major order (GridAll_CellsObjList), or nullptr.
    engine::Object* cellObject(int k) const;
    GridCells* cell(int k) const;
    /// The die standing on cell k: its first live child's die, or nullptr.
    DiceCells* dieOn(int k) const;
    /// A die can be dropped on cell k: marked free and nothing standing on it any more.
    bool dropTarget(int k) const;

    /// The piece on offer: the first live child of the holder that is a piece and still holds a die.
    engine::Object* piece() const;
    DiceCellsParent* pieceComponent() const;
    /// The dice of the piece, in child order.
    std::vector<DiceCells*> pieceDice() const;

    /// Where a finger goes down to take the piece: the centre of the piece's own touch area.
    engine::Vec3 pieceTouchPoint() const;
    /// World offset from the piece's position to die i at its rest place in the piece, in the piece's current
    /// orientation and scale (a die still gliding into the piece is counted at the place it glides to).
    engine::Vec3 dieOffset(size_t i) const;
    /// The finger position that puts die 0 of the piece over the centre of cell k, given that the dragged
    /// piece is held OffsetY above the finger.
    engine::Vec3 fingerFor(int k) const;
    /// The cell whose centre lies within half a cell of this world point, or -1.
    int cellAt(const engine::Vec3& p) const;
    /// The world position of every cell (a cell that is gone at the origin) and whether it is there, for
    /// many cellAt questions in a row.
    struct Centres {
        std::vector<engine::Vec3> at;
        std::vector<char> live;
    };
    Centres cellCentres() const;
    /// cellAt over centres taken by cellCentres in the same frame.
    int cellAt(const engine::Vec3& p, const Centres& centres) const;

private:
    engine::World& w_;
    engine::Handle<GameManager> gm_;
    std::vector<engine::Handle<engine::Object>> cells_;
    std::vector<engine::Handle<GridCells>> cellParts_;  // each cell's GridCells, as found with the cell
};

/// The object that a touch down at this world point would reach, widgets first, as the engine picks it.
engine::Object* touchTargetAt(engine::World& w, const engine::Vec3& p);

}  // namespace app
