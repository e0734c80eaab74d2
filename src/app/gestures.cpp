#include "app/gestures.h"

#include <cmath>

#include "app/board_view.h"
#include "engine/object.h"
#include "engine/world.h"

namespace app {

namespace {

/// The point where a finger takes the piece, or an error text.
std::string grabPoint(engine::World& w, const BoardView& board, engine::Vec3& at) {
    engine::Object* piece = board.piece();
    if (!piece) return "there is no piece";
    at = board.pieceTouchPoint();
    // Whatever lies on top there takes the touch instead: then no finger could take the piece at this point.
    engine::Object* hit = touchTargetAt(w, at);
    if (hit != piece)
        return "the piece cannot be touched: " + (hit ? hit->name() : std::string("nothing")) +
               " is under the finger at its centre";
    return "";
}

}  // namespace

std::string dragPieceToCell(engine::World& w, int k, const std::function<void()>& step) {
    const BoardView board(w);
    if (!board.hasBoard()) return "there is no board";
    if (!board.cellObject(k))
        return "cell " + std::to_string(k) + " is out of range (0 to " + std::to_string(board.cellCount() - 1) + ")";
    engine::Vec3 from;
    if (std::string e = grabPoint(w, board, from); !e.empty()) return e;
    const engine::Vec3 to = board.fingerFor(k);

    w.touchDown(from);
    step();
    for (int i = 1; i <= kDragMoves; ++i) {
        const float t = float(i) / kDragMoves;
        w.touchMove(from + (to - from) * t);
        step();
    }
    for (int i = 0; i < kHoldFrames; ++i) step();
    w.touchUp(to);
    step();
    return "";
}

std::string tapPiece(engine::World& w, const std::function<void()>& step) {
    const BoardView board(w);
    engine::Vec3 at;
    if (std::string e = grabPoint(w, board, at); !e.empty()) return e;
    w.touchDown(at);
    step();
    w.touchUp(at);
    step();
    return "";
}

}  // namespace app
