#include "backend/shared/text_layout.h"

#include <algorithm>
#include <cmath>

namespace backend {

int textPixels(const DrawItem& it) { return std::max(1, int(std::lround(it.fontPx))); }

bool shrinksToWidth(const DrawItem& it, bool multiline, int natural) {
    return it.fitWidth && !multiline && natural > int(it.w) && it.w >= 1;
}

int firstShrunkPixels(const DrawItem& it, int px, int natural) { return px * int(it.w) / natural; }

int wrapWidth(const DrawItem& it, bool multiline, int natural, int px, int lineSkip) {
    const bool roomForLines = it.h >= 1.8f * float(lineSkip);
    return (multiline || natural > int(it.w) + 1) && roomForLines && it.w >= px ? int(it.w) : 0;
}

Box placeText(const DrawItem& it, int w, int h) {
    const float left = it.cx - it.w * 0.5f;
    float x = it.cx - float(w) * 0.5f;
    if (it.align == engine::Text::Align::Left) x = left;
    if (it.align == engine::Text::Align::Right) x = left + it.w - float(w);
    return {std::round(x), std::round(it.cy - float(h) * 0.5f), float(w), float(h)};
}

}  // namespace backend
