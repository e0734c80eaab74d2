// The floor the window game is measured against: a raw SDL2 + SDL_ttf program that shows what a board
// screen needs at the least (a 540 x 960 window, a 7 x 7 board of 49 rectangles, one label) and waits for
// events until it is closed. It prints the wall clock of its first present the way `dicefuse` does with
// DF_TIMINGS=1, so bench/run times both from the same exec.
//
// usage: sdl_reference FONT.ttf
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <ctime>

int main(int argc, char** argv) {
    // A software renderer paints the window's own surface; without this hint SDL would put an OpenGL
    // texture behind it (the game sets the same).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (argc < 2 || SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) return 1;
    SDL_Window* win = SDL_CreateWindow("reference", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960, 0);
    SDL_Renderer* r = win ? SDL_CreateRenderer(win, -1, 0) : nullptr;
    TTF_Font* font = TTF_OpenFont(argv[1], 32);
    if (!r || !font) return 1;
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, "Score 0", SDL_Color{255, 255, 255, 255});
    SDL_Texture* label = SDL_CreateTextureFromSurface(r, s);
    const SDL_Rect where{40, 60, s->w, s->h};
    SDL_FreeSurface(s);
    bool first = true;
    for (SDL_Event e{};;) {
        SDL_SetRenderDrawColor(r, 30, 34, 48, 255);
        SDL_RenderClear(r);
        SDL_SetRenderDrawColor(r, 90, 110, 160, 255);
        for (int k = 0; k < 49; k++) {
            const SDL_Rect cell{40 + (k % 7) * 66, 300 + (k / 7) * 66, 60, 60};
            SDL_RenderFillRect(r, &cell);
        }
        SDL_RenderCopy(r, label, nullptr, &where);
        SDL_RenderPresent(r);
        if (first) {
            timespec ts{};
            clock_gettime(CLOCK_REALTIME, &ts);
            std::fprintf(stderr, "timing: first frame at unix-ns %lld\n", (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec);
            first = false;
        }
        if (!SDL_WaitEvent(&e) || e.type == SDL_QUIT) break;
    }
    SDL_DestroyTexture(label);
    TTF_CloseFont(font);
    TTF_Quit();
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(win);
    SDL_Quit();
    return 0;
}
