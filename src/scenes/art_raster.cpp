/*
 * Turns a canvas's premultiplied pixels into 8-bit RGBA with straight alpha, and resamples
 * finished pixmaps bilinearly. finish() divides the alpha out and then has bleed() colour the
 * transparent pixels that touch visible ones. enlarge() stands apart from the canvas: it works out
 * its sampling positions once per column and row, then blends bytes in integer arithmetic.
 */
#include "scenes/art_raster.h"

namespace scenes::art::raster {

engine::Pixmap Canvas::finish() const {
    engine::Pixmap out;
    out.width = w_;
    out.height = h_;
    out.rgba.resize(px_.size() * 4);
    auto q = [](float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    for (size_t i = 0; i < px_.size(); i++) {
        const Px& p = px_[i];
        // Colour and alpha share the kOne scale, so it cancels here: r = kOne/4 with a = kOne/2
        // gives 0.5, stored as 128. Zero alpha yields black instead of a division by zero.
        const float inv = p.a > 0 ? 1.0f / float(p.a) : 0;
        out.rgba[i * 4 + 0] = q(float(p.r) * inv);
        out.rgba[i * 4 + 1] = q(float(p.g) * inv);
        out.rgba[i * 4 + 2] = q(float(p.b) * inv);
        out.rgba[i * 4 + 3] = q(float(p.a) / kOne);
    }
    // Runs last because it tests the rounded alpha bytes. Without it, texture filtering would mix
    // the black of empty pixels into the edges.
    bleed(out);
    return out;
}

void Canvas::bleed(engine::Pixmap& p) {
    // In place: only fully transparent pixels are written, and they are never read as a source.
    const std::vector<uint8_t>& src = p.rgba;
    for (int y = 0; y < p.height; y++)
        for (int x = 0; x < p.width; x++) {
            const size_t i = (size_t(y) * size_t(p.width) + size_t(x)) * 4;
            if (src[i + 3] != 0) continue;
            int r = 0, g = 0, b = 0, n = 0;
            for (int dy = -1; dy <= 1; dy++)
                for (int dx = -1; dx <= 1; dx++) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= p.width || ny >= p.height) continue;
                    const size_t j = (size_t(ny) * size_t(p.width) + size_t(nx)) * 4;
                    if (src[j + 3] == 0) continue;
                    r += src[j], g += src[j + 1], b += src[j + 2], n++;
                }
            if (n == 0) continue;
            // Alpha stays 0, so a filled pixel cannot feed its neighbours and the colour spreads
            // by one pixel only.
            p.rgba[i] = uint8_t(r / n), p.rgba[i + 1] = uint8_t(g / n), p.rgba[i + 2] = uint8_t(b / n);
        }
}

engine::Pixmap enlarge(const engine::Pixmap& src, int width, int height) {
    engine::Pixmap out;
    out.width = width, out.height = height;
    out.rgba.resize(size_t(width) * size_t(height) * 4);
    struct Tap {
        size_t a, b;  // byte offsets of the two source columns
        int t;        // weight of b, 0 … 256
    };
    auto taps = [](int n, int from) {
        std::vector<Tap> v(static_cast<size_t>(n));
        const float k = float(from) / float(n);
        for (int i = 0; i < n; i++) {
            // Pixel centres are aligned, and the clamp repeats the border. Going from 2 to 4
            // pixels, f is 0, 0.25, 0.75 and 1, so t is 0, 64, 192 and 0.
            const float f = std::clamp((float(i) + 0.5f) * k - 0.5f, 0.0f, float(from - 1));
            const int i0 = int(f), i1 = std::min(i0 + 1, from - 1);
            v[size_t(i)] = {size_t(i0), size_t(i1), int((f - float(i0)) * 256 + 0.5f)};
        }
        return v;
    };
    const std::vector<Tap> xs = taps(width, src.width), ys = taps(height, src.height);
    const size_t stride = size_t(src.width) * 4;
    for (int y = 0; y < height; y++) {
        const Tap& ty = ys[size_t(y)];
        const uint8_t* r0 = src.rgba.data() + ty.a * stride;
        const uint8_t* r1 = src.rgba.data() + ty.b * stride;
        uint8_t* o = out.rgba.data() + size_t(y) * size_t(width) * 4;
        for (int x = 0; x < width; x++) {
            const Tap& tx = xs[size_t(x)];
            const uint8_t *p00 = r0 + tx.a * 4, *p01 = r0 + tx.b * 4, *p10 = r1 + tx.a * 4, *p11 = r1 + tx.b * 4;
            for (int k = 0; k < 4; k++) {
                const int top = p00[k] * (256 - tx.t) + p01[k] * tx.t;
                const int bottom = p10[k] * (256 - tx.t) + p11[k] * tx.t;
                // Both weight pairs sum to 256, so the total is scaled by 65536; adding 1 << 15
                // rounds to nearest. Four bytes of 255 give exactly 255, well within int.
                o[x * 4 + k] = uint8_t((top * (256 - ty.t) + bottom * ty.t + (1 << 15)) >> 16);
            }
        }
    }
    return out;
}

}  // namespace scenes::art::raster
