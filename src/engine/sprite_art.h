#pragma once
// Where the pixels of a sprite come from. The engine names sprites by id only; the back end that shows
// them asks the build's art for each id at the pixel size it is shown at, so pictures stay crisp at any
// window size. main hands the art over, so the back end needs no scene content.
#include <algorithm>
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
    /// The part x, y, w × h (inside the picture) of `id` rasterised at width × height: a back end that shows
    /// only some of a big picture (a background larger than the screen) holds only that much. By default the
    /// whole picture is drawn and cut; art that keeps its pictures can read just the part back.
    virtual Pixmap drawPart(const std::string& id, int width, int height, int x, int y, int w, int h) const {
        const Pixmap whole = draw(id, width, height);
        if (x == 0 && y == 0 && w == whole.width && h == whole.height) return whole;
        Pixmap part{w, h, std::vector<uint8_t>(size_t(w) * size_t(h) * 4)};
        for (int row = 0; row < h; row++) {
            const auto from = whole.rgba.begin() + long((size_t(y + row) * size_t(whole.width) + size_t(x)) * 4);
            std::copy(from, from + long(w) * 4, part.rgba.begin() + long(size_t(row) * size_t(w) * 4));
        }
        return part;
    }
    /// True for a picture that covers the whole screen (a background): the back end lets its texture be
    /// larger than any other, since it is always shown big.
    virtual bool fillsScreen(const std::string& /*id*/) const { return false; }
};

}  // namespace engine
