#pragma once
// The board scene "GamePlay": the controller "GameManger", the screen controller "UIManager", the three boards
// (only the one of the chosen mode is activated by the controller), the holder, texts, buttons and dialogs.
//
// Layout (world units, camera size 5.8, so y runs from -5.8 to 5.8 and x within +-3.26 on a 9:16 screen; the
// screen fitting zooms taller screens out to 6.4):
//  - each board is centred at boardCentre(); its object is scaled by the mode's piece scale and its cells
//    stand kPairSpacing apart in board-local units, i.e. 0.84, 0.96 or 1.2 world units;
//  - cell index k = row * columns + column; row 0 is the bottom row on screen, so the "top" neighbour
//    (k + columns) is the cell above;
//  - the top bar (pause and home buttons, score and best) sits above the board's frame;
//  - the holder sits below the board between the undo and power-up buttons; a dragged piece (held 1.2 above
//    the finger, clamped to x in [-3, 3] and y in [-5, 5]) can reach every cell with either die of a pair.
#include <string>

#include "engine/math.h"
#include "engine/world.h"

namespace scenes {

void buildGamePlayScene(engine::World& w);

/// Piece scale of a mode (also the scale of that mode's board object): 0.7, 0.8, 1.0; 1 for unknown modes.
float pieceScale(int mode);
/// Board side of a mode: 7, 6, 5; 0 for unknown modes.
int boardSize(int mode);
/// World distance between neighbouring cells of a mode's board.
inline float cellSpacing(int mode) { return 1.2f * pieceScale(mode); }
engine::Vec3 boardCentre();
engine::Vec3 holderPosition();
/// The middle of the strip between the largest board's frame and the holder's tray: room for a short line
/// that must hide neither the board nor the piece.
engine::Vec3 gapBelowBoard();
/// World position of a cell of a mode's board.
engine::Vec3 cellPosition(int mode, int row, int column);
/// Object name of a cell: unique within its board, no comma (undo records and saved boards split on commas).
std::string cellName(int row, int column);
/// Object names of the three board objects.
std::string boardObjectName(int mode);

}  // namespace scenes
