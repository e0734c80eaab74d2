#pragma once
#include "engine/math.h"

namespace engine {

/// The device screen in pixels, as the back end reports it.
struct Screen {
    int width = 1080;
    int height = 1920;
    /// Seconds of no input before the screen sleeps; kNeverSleep keeps it awake (the board does),
    /// kSystemSetting follows the device's own setting (the menus do).
    int sleepTimeout = 0;
    static constexpr int kNeverSleep = -1;
    static constexpr int kSystemSetting = -2;
};

/// Orthographic camera: `size` is half the visible height in world units; the visible width follows the
/// screen's aspect ratio.
struct Camera {
    Vec3 position{0, 0, -10};
    float size = 5;
    Color background{0.1f, 0.1f, 0.15f, 1};

    float aspect(const Screen& s) const { return s.height > 0 ? float(s.width) / float(s.height) : 1.0f; }
    /// Pixel coordinates (origin top left) to world coordinates.
    Vec3 screenToWorld(const Screen& s, float px, float py) const {
        const float h = size * 2, w = h * aspect(s);
        return {position.x + (px / float(s.width) - 0.5f) * w, position.y + (0.5f - py / float(s.height)) * h, 0};
    }
    Vec2 worldToScreen(const Screen& s, const Vec3& p) const {
        const float h = size * 2, w = h * aspect(s);
        return {((p.x - position.x) / w + 0.5f) * float(s.width), (0.5f - (p.y - position.y) / h) * float(s.height)};
    }
};

}  // namespace engine
