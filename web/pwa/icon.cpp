// The page's home-screen icons, drawn by the game's own art like the native build's installed icon.
// This build has no PNG encoder (no zlib), so it writes the raw pixels and web/pwa/build.js packs them:
//   node dicefuse-web-icon.js PATH SIDE [maskable]
// writes SIDE x SIDE straight-alpha RGBA bytes, rows top to bottom. "maskable" lays the icon on the night
// theme's background and keeps it inside the centre that a launcher's mask never cuts (a circle of 80 %).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "scenes/art.h"

namespace {

/// `top` over the opaque `base`, `top` placed at (x0, y0).
void over(engine::Pixmap& base, const engine::Pixmap& top, int x0, int y0) {
    for (int y = 0; y < top.height; y++)
        for (int x = 0; x < top.width; x++) {
            const uint8_t* s = &top.rgba[(size_t(y) * size_t(top.width) + size_t(x)) * 4];
            uint8_t* d = &base.rgba[(size_t(y + y0) * size_t(base.width) + size_t(x + x0)) * 4];
            const int a = s[3];
            for (int k = 0; k < 3; k++) d[k] = uint8_t((s[k] * a + d[k] * (255 - a) + 127) / 255);
            d[3] = 255;
        }
}

}  // namespace

int main(int argc, char** argv) {
    const bool maskable = argc == 4 && std::strcmp(argv[3], "maskable") == 0;
    char* end = nullptr;
    const long side = argc >= 3 ? std::strtol(argv[2], &end, 10) : 0;
    if ((argc != 3 && !maskable) || !end || *end || side < 16 || side > 1024) {
        std::fprintf(stderr, "usage: dicefuse-web-icon PATH SIDE [maskable]   (SIDE from 16 to 1024)\n");
        return 2;
    }
    const int n = int(side);
    engine::Pixmap icon;
    if (maskable) {
        icon = scenes::art::draw("theme.bg.0", n, n);
        const int inner = n * 6 / 10;  // the farthest die corner then lies at 39 % of the side from the centre
        over(icon, scenes::art::draw("app.icon", inner, inner), (n - inner) / 2, (n - inner) / 2);
    } else {
        icon = scenes::art::draw("app.icon", n, n);
    }
    FILE* f = std::fopen(argv[1], "wb");
    if (!f || std::fwrite(icon.rgba.data(), 1, icon.rgba.size(), f) != icon.rgba.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "dicefuse-web-icon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
