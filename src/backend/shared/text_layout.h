#pragma once
// How a text item of the draw list is laid out, whoever rasterises it (SDL_ttf in the window, a canvas in a
// browser): the pixel size it is made at, when a one-line label shrinks to its box's width, when it wraps,
// and where its picture sits in the item's rectangle. The font itself is the back end's: these rules take
// its measurements.
#include "backend/shared/draw_list.h"

namespace backend {

struct Box {
    float x = 0, y = 0, w = 0, h = 0;  ///< pixels, top left origin
};

/// The em size in whole pixels the text is made at (at least 1).
int textPixels(const DrawItem& it);

/// Whether the text is made smaller until its one line fits the box: asked for, one line, wider than the
/// box (`natural` pixels at its own size), and a box at least a pixel wide.
bool shrinksToWidth(const DrawItem& it, bool multiline, int natural);
/// The first smaller size to try, at `px` pixels `natural` wide: the width of a line grows about as its
/// size does.
int firstShrunkPixels(const DrawItem& it, int px, int natural);

/// The width to wrap the text at, or 0 for one line: it wraps when it has several lines or is wider than
/// its box, and the box has room for more than one line (`lineSkip` pixels apart). A label one line tall
/// keeps its line and runs past its sides instead of spilling over what is above and below it.
int wrapWidth(const DrawItem& it, bool multiline, int natural, int px, int lineSkip);

/// Where a picture of the text `w` × `h` pixels goes: aligned across the item's rectangle, centred
/// vertically, on whole pixels.
Box placeText(const DrawItem& it, int w, int h);

}  // namespace backend
