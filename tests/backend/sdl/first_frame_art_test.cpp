#if DF_HAVE_WINDOW
// The first screen's pictures are drawn at the first start and read back from the cache folder at every
// start after it, even once later games have filled the folder with pictures of their own: a start's first
// frame draws no picture an earlier start drew.
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "backend/headless/headless_runtime.h"
#include "backend/sdl/fonts.h"
#include "backend/sdl/renderer.h"
#include "backend/shared/draw_list.h"
#include "scenes/art.h"
#include "scenes/art_cache.h"
#include "scenes/scenes.h"
#include "temp_folder.h"

namespace {

/// The game's art, remembering every picture it is asked to draw.
class CountingArt : public engine::SpriteArt {
public:
    engine::Pixmap draw(const std::string& id, int width, int height) const override {
        drawn.push_back(id + " " + std::to_string(width) + "x" + std::to_string(height));
        return art_.draw(id, width, height);
    }
    bool fillsScreen(const std::string& id) const override { return art_.fillsScreen(id); }
    mutable std::vector<std::string> drawn;

private:
    scenes::art::ProceduralArt art_;
};

class FirstFrameArt : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(TTF_Init(), 0);
        std::vector<std::string> tried;
        const std::string path = sdlwin::findFont(tried);
        ASSERT_FALSE(path.empty()) << sdlwin::missingFontMessage(tried);
        font = TTF_OpenFont(path.c_str(), 32);
        ASSERT_NE(font, nullptr);
    }
    void TearDown() override {
        if (font) TTF_CloseFont(font);
        TTF_Quit();
    }

    /// One start on a fresh store up to its first frame, painted at 540 × 960 by the window's renderer with
    /// the pictures kept in the cache folder: the pictures the art drew for it.
    std::vector<std::string> start() {
        art.drawn.clear();
        engine::HeadlessRuntime rt("", 1);
        registerScenes(rt.world());
        rt.world().screen().width = 540;
        rt.world().screen().height = 960;
        rt.world().loadSceneNow(0);
        rt.step();
        const scenes::KeptArt kept(art, cache.dir.string(), "build1");
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_RGB888);
        SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
        {
            sdlwin::Renderer renderer(sdl, font, kept);
            renderer.draw(backend::buildDrawList(rt.world()), rt.world().camera().background);
        }
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
        return art.drawn;
    }

    /// Sets the time of a kept picture's file to `ago` before now, as if it had been written then.
    static void age(const std::filesystem::path& file, std::chrono::hours ago) {
        std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() - ago);
    }

    TempFolder cache{"first-frame-art"};
    CountingArt art;
    TTF_Font* font = nullptr;
};

TEST_F(FirstFrameArt, LaterStartsReadTheFirstScreensPicturesFromTheCache) {
    const std::vector<std::string> first = start();
    ASSERT_FALSE(first.empty()) << "the first start draws its first screen";
    EXPECT_EQ(start(), std::vector<std::string>{}) << "the second start draws nothing";

    // Games after it fill the folder with pictures of their own (other sizes, other screens) ...
    for (const auto& e : std::filesystem::recursive_directory_iterator(cache.dir))
        if (e.path().extension() == ".px") age(e.path(), std::chrono::hours(3));
    const scenes::KeptArt kept(art, cache.dir.string(), "build1");
    const int others = scenes::KeptArt::kMaxKept - int(first.size());
    for (int i = 0; i < others; i++) {
        (void)kept.draw("die.1", 60, 60 + i);
        age(kept.keptPath("die.1", 60, 60 + i), std::chrono::hours(2));
    }
    // ... the next start reads its first screen, and that game keeps as many new pictures again.
    EXPECT_EQ(start(), std::vector<std::string>{});
    for (int i = 0; i < int(first.size()); i++) (void)kept.draw("die.2", 60, 60 + i);
    EXPECT_EQ(start(), std::vector<std::string>{}) << "the pictures read at every start stay in a full folder";
}

}  // namespace
#endif
