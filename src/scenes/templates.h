#pragma once
// Templates of the board scene: the pieces, the dice a merge or a restore makes, the final die and the
// effects. Each builds an object tree and returns its root; World::instantiate wakes it as one batch.
//
// Sizes are chosen together with the board layout (gameplay_scene.cpp): in piece-local units the two dice of
// a pair stand 1.2 apart, which the mode's piece scale turns into exactly one cell spacing on the board. A
// die's overlap circle plus a cell's overlap half-box stay below half a cell spacing, so a die overlaps at
// most one cell and the two dice of a pair never the same one.
#include "engine/world.h"

namespace scenes {

/// Overlap body shared by every piece and its dice: they never report overlaps with each other.
inline constexpr int kPieceBody = 1;
/// Distance of a pair's dice in piece-local units (one cell once the piece is scaled for its board).
inline constexpr float kPairSpacing = 1.2f;
/// Radius of a die's overlap circle, in die-local units (a die rests at scale 0.9 inside its piece).
inline constexpr float kDieOverlapRadius = 0.26f;
/// Side of a cell's overlap box, in cell-local units (cells stand kPairSpacing apart on a scaled board).
inline constexpr float kCellOverlapSide = 0.6f;
/// Touch radius of a piece as the template has it (the 5 x 5 board keeps it; the others set their own).
inline constexpr float kPieceTouchRadius = 1.2f;
/// Sorting orders.
inline constexpr int kDieInPieceOrder = 5;
inline constexpr int kHighlightOrder = 1;

engine::Object& makeSinglePiece(engine::World& w);
engine::Object& makePairPiece(engine::World& w);
/// The die a merge makes in its cell (also used by the restore of a saved board).
engine::Object& makeMergedDie(engine::World& w);
/// The final die of a merge of 7s: value 8, so it never matches a die around it while it spins.
engine::Object& makeFinalDie(engine::World& w);

// Effects (particle systems; the ones the dice start themselves do not play on creation).
engine::Object& makeSeventhGlow(engine::World& w);    ///< lasting glow of a 7
engine::Object& makeNewDieSparks(engine::World& w);   ///< a die made by a merge
/// The final die's burst when its blast collects it: a bigger burst and the flash across the blast's rows and columns.
engine::Object& makeFinalBlast(engine::World& w);
engine::Object& makeBurst(engine::World& w);          ///< game-over clearing and final blast
engine::Object& makeBlast(engine::World& w);          ///< plays by itself
engine::Object& makeEndBlast(engine::World& w);       ///< plays by itself
engine::Object& makeConfetti(engine::World& w);

/// Sprite id of a die face by value, and of the final die.
std::string dieSprite(int value);

}  // namespace scenes
