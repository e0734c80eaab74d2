#pragma once
// The finger moves of the driver's `drop` and `tap-piece` and of the autoplay bot. They go through the
// world's touch queue only, one event per frame, exactly as a player's finger would.
#include <functional>
#include <string>

namespace engine {
class World;
}

namespace app {

/// Pointer moves of a drag, one per frame, from the piece to the release point.
inline constexpr int kDragMoves = 6;
/// Frames the finger rests over the target before it lets go. The piece moves in the update of a frame and
/// the areas are tested at the start of the next, so this many frames give this many overlap steps with the
/// piece in its final place before the release is delivered.
inline constexpr int kHoldFrames = 4;

/// Touch down on the piece, drag it so that its die 0 ends over the centre of cell k (in the piece's
/// current orientation), rest there, release. Returns an error text (no piece, no such cell, the piece
/// cannot be reached by a finger) or an empty string when the gesture was made; whether the piece dropped is
/// the game's decision.
std::string dragPieceToCell(engine::World& w, int k, const std::function<void()>& step);

/// Touch down and up on the piece without moving. Returns an error text, or empty.
std::string tapPiece(engine::World& w, const std::function<void()>& step);

}  // namespace app
