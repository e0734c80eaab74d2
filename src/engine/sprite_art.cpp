#include "engine/sprite_art.h"

#include <algorithm>

namespace engine {
namespace {

struct Tap {
    size_t a, b;  // the two source pixels, as indexes
    int t;        // weight of b, 0 … 256
};

/// Where pixel `i` of `n` takes its value from, of `from` pixels: a function of `i` alone, so any part of
/// the enlargement is worked out exactly as the whole is.
Tap tap(int i, int n, int from) {
    const float k = float(from) / float(n);
    const float f = std::clamp((float(i) + 0.5f) * k - 0.5f, 0.0f, float(from - 1));
    const int i0 = int(f), i1 = std::min(i0 + 1, from - 1);
    return {size_t(i0), size_t(i1), int((f - float(i0)) * 256 + 0.5f)};
}

}  // namespace

void enlargePart(const Pixmap& src, int width, int height, int x0, int y0, int cols, int rows, uint8_t* out,
                 size_t pitch) {
    std::vector<Tap> xs(size_t(std::max(cols, 0)));
    for (int x = 0; x < cols; x++) xs[size_t(x)] = tap(x0 + x, width, src.width);
    const size_t stride = size_t(src.width) * 4;
    for (int y = 0; y < rows; y++) {
        const Tap ty = tap(y0 + y, height, src.height);
        const uint8_t* r0 = src.rgba.data() + ty.a * stride;
        const uint8_t* r1 = src.rgba.data() + ty.b * stride;
        uint8_t* o = out + size_t(y) * pitch;
        for (int x = 0; x < cols; x++) {
            const Tap& tx = xs[size_t(x)];
            const uint8_t *p00 = r0 + tx.a * 4, *p01 = r0 + tx.b * 4, *p10 = r1 + tx.a * 4, *p11 = r1 + tx.b * 4;
            for (int k = 0; k < 4; k++) {
                const int top = p00[k] * (256 - tx.t) + p01[k] * tx.t;
                const int bottom = p10[k] * (256 - tx.t) + p11[k] * tx.t;
                o[x * 4 + k] = uint8_t((top * (256 - ty.t) + bottom * ty.t + (1 << 15)) >> 16);
            }
        }
    }
}

Pixmap enlarge(const Pixmap& src, int width, int height) {
    Pixmap out;
    out.width = width, out.height = height;
    out.rgba.resize(size_t(width) * size_t(height) * 4);
    enlargePart(src, width, height, 0, 0, width, height, out.rgba.data(), size_t(width) * 4);
    return out;
}

}  // namespace engine
