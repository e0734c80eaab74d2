#pragma once
// Paints a draw list with SDL_Renderer. Sprites are the build's art (an engine::SpriteArt that main hands
// over), rasterised at the size backend/shared/texture_keys.h gives them, so they stay crisp at any window
// size and a software renderer copies them without stretching; texts are rendered by SDL2_ttf, laid out by
// backend/shared/text_layout.h. Both are cached; what the cache keeps is bounded by what a screen shows:
// textures no frame has drawn for a while go once the cache holds more than a few screens' worth
// (backend::screenBudget), and when a scene goes, every texture the new scene's first frame does not draw
// goes with it. A text whose words keep changing (a score counting up) gets no cache entry: it is drawn
// from a texture made for the frame (backend::ChangingTexts).
//
// Rasterising costs milliseconds for a large sprite, so a sprite whose size keeps changing (a dialog
// growing, a die bouncing) is drawn by stretching the nearest texture it already has, and gets its own
// only once its size has held still for a few frames. Textures other than backgrounds are capped in
// area: big soft pictures (dialog shades) are stretched up by the filtering, which the eye does not see.
// A background is made larger than the screen (it fills any shape of window); on a software renderer,
// whose textures live in our own memory, its texture holds only the part on screen.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "backend/shared/draw_list.h"
#include "backend/shared/texture_keys.h"
#include "engine/sprite_art.h"

namespace sdlwin {

class Renderer {
public:
    /// `font` and `art` stay owned by the caller and must outlive the renderer.
    Renderer(SDL_Renderer* renderer, TTF_Font* font, const engine::SpriteArt& art);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Paints the items in order over `background`. With `partial`, on a software renderer (whose picture
    /// stays in memory between frames), only the parts of the screen where something changed since the
    /// last call are painted again. Returns false when nothing needed painting.
    bool draw(const std::vector<backend::DrawItem>& items, const engine::Color& background, bool partial = false);
    /// The scene the items come from has been replaced: the next draw frees every texture it does not use,
    /// before it makes any.
    void sceneChanged() { sceneGone_ = true; }
    /// Rectangles painted by the last draw (the whole screen after a full one).
    const std::vector<SDL_Rect>& lastDamage() const { return damage_; }
    /// SDL's software renderer: it paints straight into the window's surface.
    bool software() const { return software_; }

    /// Texture width and height for a sprite shown at w × h pixels: the same, capped.
    std::pair<int, int> textureSize(const std::string& id, float w, float h) const;

    /// Sprites rasterised so far (tests and DF_TIMINGS read it).
    uint64_t rasterised() const { return rasterised_; }
    size_t cachedBytes() const { return bytes_; }
    size_t cachedTextures() const { return sprites_.size() + texts_.size(); }
    /// Texts drawn so far from a texture made for their frame only.
    uint64_t textsForOneFrame() const { return oneFrameTexts_; }

private:
    struct Cached {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        uint64_t used = 0;
        size_t bytes = 0;
        bool opaque = false;  ///< every pixel fully opaque: drawn without blending when untinted
        SDL_Rect part{};      ///< the part of the w × h picture the texture holds (all of it but for a background)
    };
    using DrawItem = backend::DrawItem;
    using SpriteKey = backend::SpriteKey;
    using TextKey = backend::TextKey;

    /// What one item put on the screen: a fingerprint (with its texture, and with the item drawn before it
    /// where the two overlap, so a change of drawing order counts too) and the pixels it may cover.
    struct Shown {
        uint64_t print;
        SDL_Rect box;
    };

    SpriteKey spriteKey(const DrawItem& it, const SDL_Rect& screen) const;
    Cached* sprite(const DrawItem& it, const SDL_Rect& screen);
    /// The part of a tw × th picture that `it` shows on `screen`: the whole picture but for an unturned
    /// background copied pixel for pixel by a software renderer.
    SDL_Rect shownPart(const DrawItem& it, int tw, int th, const SDL_Rect& screen) const;
    Cached* nearestSprite(const std::string& id, int tw, int th);
    Cached* text(const DrawItem& it);
    /// Lays out and renders a text item into a new texture; false when SDL_ttf or SDL could not.
    bool renderText(const DrawItem& it, Cached& out);
    SDL_FRect textRect(const DrawItem& it, const Cached& c) const;
    SDL_FRect spriteRect(const DrawItem& it) const;
    /// The first item a region needs painted from: the last one that covers it opaquely, or the end of the
    /// list when the background colour must go first.
    size_t firstSeen(const std::vector<DrawItem>& items, const std::vector<Cached*>& tex, const SDL_Rect& region) const;
    void drawSprite(const DrawItem& it, Cached* c);
    void drawFill(const DrawItem& it);
    void drawText(const DrawItem& it, Cached* c);
    void paint(const std::vector<DrawItem>& items, const std::vector<Cached*>& tex, const std::vector<Shown>& shown,
               const SDL_Rect& region, const engine::Color& bg);
    std::vector<SDL_Rect> changedRegions(const std::vector<Shown>& now) const;
    /// Frees every texture the items do not use (after a scene change), before the frame makes its own.
    void freeGoneScene(const std::vector<DrawItem>& items, const SDL_Rect& screen);
    void evict();

    SDL_Renderer* r_;
    TTF_Font* font_;
    const engine::SpriteArt& art_;
    bool software_ = false;
    std::map<SpriteKey, Cached> sprites_;
    std::map<TextKey, Cached> texts_;
    backend::ChangingTexts changing_;
    std::deque<Cached> frameTexts_;  // textures of this frame's changing texts, destroyed after it is painted
    uint64_t oneFrameTexts_ = 0;
    size_t budget_ = 0;
    bool sceneGone_ = false;
    struct Wanted {
        uint64_t last = 0;
        int streak = 0;
    };
    std::map<SpriteKey, Wanted> wanted_;  // sizes asked for but not rasterised yet
    uint64_t rasterised_ = 0;
    size_t bytes_ = 0;
    uint64_t frame_ = 0;
    std::vector<Shown> last_;  // what the screen shows now, for partial painting
    bool haveLast_ = false;
    int lastW_ = 0, lastH_ = 0;
    engine::Color lastBg_{};
    std::vector<SDL_Rect> damage_;
};

}  // namespace sdlwin
