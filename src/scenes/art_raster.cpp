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
        const float inv = p.a > 0 ? 1.0f / float(p.a) : 0;
        out.rgba[i * 4 + 0] = q(float(p.r) * inv);
        out.rgba[i * 4 + 1] = q(float(p.g) * inv);
        out.rgba[i * 4 + 2] = q(float(p.b) * inv);
        out.rgba[i * 4 + 3] = q(float(p.a) / kOne);
    }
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
            p.rgba[i] = uint8_t(r / n), p.rgba[i + 1] = uint8_t(g / n), p.rgba[i + 2] = uint8_t(b / n);
        }
}

}  // namespace scenes::art::raster
