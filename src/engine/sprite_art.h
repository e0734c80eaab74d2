#pragma once
// Where the pixels of a sprite come from. The engine names sprites by id only; the back end that shows
// them asks the build's art for each id at the pixel size it is shown at, so pictures stay crisp at any
// window size. main hands the art over, so the back end needs no scene content.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

/// Straight (not premultiplied) RGBA, 8 bits per channel, rows top to bottom.
struct Pixmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    std::array<uint8_t, 4> at(int x, int y) const {
        const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }
};

class SpriteArt {
public:
    virtual ~SpriteArt() = default;
    /// Rasterises `id` at width × height pixels. Every id gives a picture (an unknown one a placeholder).
    virtual Pixmap draw(const std::string& id, int width, int height) const = 0;
    /// True for a picture that covers the whole screen (a background): the back end lets its texture be
    /// larger than any other, since it is always shown big.
    virtual bool fillsScreen(const std::string& /*id*/) const { return false; }
};

}  // namespace engine
