#pragma once
// Paints a draw list with SDL_Renderer. Sprites are the procedural art, rasterised at the pixel size they
// are shown at (sizes snapped to steps of about 9 %), so they stay crisp at any window size; texts are
// rendered by SDL2_ttf. Both are cached and the least recently used are dropped past a memory budget.
//
// Rasterising costs milliseconds for a large sprite, so a sprite whose size keeps changing (a dialog
// growing, a die bouncing) is drawn by stretching the nearest texture it already has, and gets its own
// only once its size has held still for a few frames. Textures are capped in area: big soft pictures
// (backgrounds, shades) are upscaled by the filtering, which the eye does not notice.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "backend/sdl/draw_list.h"

namespace sdlwin {

class Renderer {
public:
    /// `font` stays owned by the caller and must outlive the renderer.
    Renderer(SDL_Renderer* renderer, TTF_Font* font);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Clears to `background` and paints the items in order.
    void draw(const std::vector<DrawItem>& items, const engine::Color& background);

    /// Texture size used for a sprite shown at `shown` pixels.
    static int snapSize(float shown);
    /// Texture width and height for a sprite shown at w × h pixels: snapped, then capped in area.
    static std::pair<int, int> textureSize(const std::string& id, float w, float h);

    /// Sprites rasterised so far (tests and DF_TIMINGS read it).
    uint64_t rasterised() const { return rasterised_; }
    size_t cachedBytes() const { return bytes_; }
    size_t cachedTextures() const { return sprites_.size() + texts_.size(); }

private:
    struct Cached {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        uint64_t used = 0;
        size_t bytes = 0;
    };
    using SpriteKey = std::tuple<std::string, int, int>;
    using TextKey = std::tuple<std::string, int, int, int>;  // text, pixel size, wrap width, alignment

    Cached* sprite(const std::string& id, float w, float h);
    Cached* nearestSprite(const std::string& id, int tw, int th);
    Cached* text(const DrawItem& it);
    void drawSprite(const DrawItem& it);
    void drawFill(const DrawItem& it);
    void drawText(const DrawItem& it);
    void evict();

    SDL_Renderer* r_;
    TTF_Font* font_;
    std::map<SpriteKey, Cached> sprites_;
    std::map<TextKey, Cached> texts_;
    struct Wanted {
        uint64_t last = 0;
        int streak = 0;
    };
    std::map<SpriteKey, Wanted> wanted_;  // sizes asked for but not rasterised yet
    uint64_t rasterised_ = 0;
    size_t bytes_ = 0;
    uint64_t frame_ = 0;
};

}  // namespace sdlwin
