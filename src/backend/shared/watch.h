#pragma once
// Something a back end shows in place of the game for a while, on worlds of its own (a record being
// watched): meanwhile the game's world is neither stepped nor drawn and gets none of the player's input.
#include <vector>

#include "engine/world.h"

namespace backend {

class Watch {
public:
    virtual ~Watch() = default;
    /// The world that takes the player's input.
    virtual engine::World& input() = 0;
    /// The worlds drawn, back to front; the first one's camera background fills the window. The back end gives
    /// each its own screen size before it draws them.
    virtual std::vector<engine::World*> shown() = 0;
    /// One drawn frame (the watch steps its worlds itself).
    virtual void frame() = 0;
    /// True once it is over: the back end goes back to the game (or, watching alone, ends).
    virtual bool over() = 0;
};

}  // namespace backend
