#pragma once
// What the window smoke checkers share: a pass/fail line per check, and colours read off a screenshot.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "backend/shared/png.h"
#include "engine/math.h"

namespace smoke {

inline int failures = 0;
inline void check(bool ok, const std::string& what) {
    std::cout << (ok ? "ok    " : "FAIL  ") << what << "\n";
    if (!ok) failures++;
}

struct Rgb {
    float r, g, b;
};
/// The mean colour of the square of `radius` pixels around (cx, cy), clipped to the picture.
inline Rgb mean(const backend::Image& img, float cx, float cy, int radius) {
    Rgb s{0, 0, 0};
    int n = 0;
    for (int y = int(cy) - radius; y <= int(cy) + radius; y++)
        for (int x = int(cx) - radius; x <= int(cx) + radius; x++) {
            if (x < 0 || y < 0 || x >= img.width || y >= img.height) continue;
            const uint8_t* p = &img.rgba[(size_t(y) * img.width + x) * 4];
            s.r += p[0] / 255.0f, s.g += p[1] / 255.0f, s.b += p[2] / 255.0f;
            n++;
        }
    return n ? Rgb{s.r / n, s.g / n, s.b / n} : s;
}
inline float dist(const Rgb& a, const engine::Color& b) {
    return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}
inline std::string show(const Rgb& c) {
    std::ostringstream s;
    s.precision(2);
    s << "(" << c.r << ", " << c.g << ", " << c.b << ")";
    return s.str();
}

/// Runs `dicefuse --screenshot` on the script (half a second after it) and reads the picture into `img`;
/// both steps are checks. False when there is no picture to look at.
inline bool takeScreenshot(const std::string& bin, const std::string& script, const std::string& png,
                           backend::Image& img) {
    std::remove(png.c_str());
    std::string cmd = "\"" + bin;
    cmd += "\" --screenshot \"";
    cmd += png;
    cmd += "\" --after 0.5 --script \"";
    cmd += script;
    cmd += "\"";
    const int rc = std::system(cmd.c_str());
    check(rc == 0, "dicefuse --screenshot exits with 0 (" + std::to_string(rc) + ")");
    std::string why;
    if (!backend::readPng(png, img, why)) {
        check(false, "the screenshot is a PNG file: " + why);
        return false;
    }
    return true;
}

}  // namespace smoke
