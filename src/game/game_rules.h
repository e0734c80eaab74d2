#pragma once
// Pure rules of the game controller, kept free of the scene so they can be checked exhaustively: the
// next-piece value tables and the draw over them. The rules of the board itself (merge, blast, fit test)
// are in board/board_model.h.
#include <utility>
#include <vector>

namespace engine {
class Random;
}

/// One row of the next-piece tables: the single-die values and the pair candidates (smaller value first),
/// in table order. The draw indexes into these lists, so their order is part of the rule.
struct NextPieceRow {
    std::vector<int> singles;
    std::vector<std::vector<int>> pairs;
};

/// The row for a board whose highest die is `boardMax` (0 for an empty board). Low boards get low dice:
/// no row offers a value above the board maximum except the 2 of the first row and the single 7 of the last.
/// A maximum above 7 only happens while a final die spins; it takes the last row, like 6 and 7.
const NextPieceRow& nextPieceRow(int boardMax);

/// Draws the values of the next piece from a row, consuming the random source exactly as the controller
/// does: first single-or-pair (only when the board is not nearly full), then the index of the value or pair.
/// A row of one or two pair candidates gives all their values in order, without a draw.
std::vector<int> drawNextPiece(const NextPieceRow& row, bool nearlyFull, engine::Random& random);
