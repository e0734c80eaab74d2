#include "backend/shared/texture_keys.h"

#include <algorithm>
#include <cmath>

#include "backend/shared/text_layout.h"

namespace backend {

std::pair<int, int> textureSize(bool background, float w, float h) {
    w = std::max(w, 1.0f), h = std::max(h, 1.0f);
    const double maxSide = background ? 2.0 * kMaxTextureSide : kMaxTextureSide;
    double k = 1.0;
    if (!background && double(w) * double(h) > kMaxTextureArea)
        k = std::sqrt(kMaxTextureArea / (double(w) * double(h)));
    if (double(std::max(w, h)) * k > maxSide) k = maxSide / double(std::max(w, h));
    return {std::max(1, int(std::lround(w * k))), std::max(1, int(std::lround(h * k)))};
}

TextKey textKey(const DrawItem& it) {
    return TextKey{it.text, textPixels(it), int(it.w), int(it.h), int(it.align) | int(it.fitWidth) << 4};
}

}  // namespace backend
