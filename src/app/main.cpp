// dicefuse: the window game, and the headless subcommands that play it from text or by a bot.
#include <iostream>
#include <string>
#include <vector>

#include "app/commands.h"
#include "engine/log.h"
#include "scenes/scenes.h"
#include "scenes/settings.h"
#if DF_HAVE_WINDOW
#include "app/script_driver.h"
#include "backend/sdl/window_app.h"
#include "scenes/art.h"
#include "scenes/art_cache.h"
#include "scenes/cache_file.h"
#include "scenes/sound_synth.h"
#endif

namespace {

const char* kUsage =
    "usage: dicefuse [--size WxH] [--store PATH] [--seed N] [--script FILE]\n"
    "       dicefuse --screenshot FILE [--after SECONDS] [--script FILE] [--store PATH] [--seed N] [--size WxH]\n"
    "       dicefuse script [--store PATH] [--seed N] [FILE]\n"
    "       dicefuse autoplay [--mode M] [--games N] [--seed S] [--store PATH]\n";

#if DF_HAVE_WINDOW
/// The window build runs the script driver's commands against its own world and frame.
int runScriptInWindow(engine::World& world, const std::function<void()>& stepFrame, std::istream& in,
                      std::ostream& err) {
    app::ScriptDriver driver(world, stepFrame, std::cout);
    return driver.run(in, err);
}
#endif

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "script")
        return app::scriptCommand({args.begin() + 1, args.end()}, registerScenes, std::cin, std::cout, std::cerr);
    if (!args.empty() && args[0] == "autoplay")
        return app::autoplayCommand({args.begin() + 1, args.end()}, registerScenes, std::cout, std::cerr);
#if DF_HAVE_WINDOW
    if (args.empty() || args[0].rfind("--", 0) == 0) {
        if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
            std::cout << kUsage;
            return 0;
        }
        sdlwin::WindowOptions options;
        std::string error;
        if (!sdlwin::parseWindowOptions(argc - 1, argv + 1, options, error)) {
            std::cerr << "dicefuse: " << error << "\n" << kUsage;
            return 2;
        }
        // Publisher settings, and the desktop's own URL opener for play; a screenshot run keeps the
        // recording one, so no browser opens on a build machine.
        engine::Log settingsLog;
        settingsLog.setEcho(true);
        scenes::loadSettingsFile(scenes::defaultSettingsPath(), settingsLog);
        const scenes::Services services =
            options.screenshot.empty() ? scenes::Services::Desktop : scenes::Services::Headless;
        // The music loop and the large pictures are made once per build and kept in the user's cache folder.
        const scenes::art::ProceduralArt drawn;
        const scenes::KeptArt art(drawn, scenes::cache::defaultDir(), scenes::cache::buildKey());
        const scenes::sound::SynthesizedClips sounds(scenes::cache::defaultDir());
        return sdlwin::runWindow(
            options, art, sounds,
            [services](engine::World& world) {
                scenes::installPlatformServices(world, services);
                registerScenes(world);
            },
            runScriptInWindow);
    }
#else
    if (args.empty() || args[0].rfind("--", 0) == 0) {
        std::cerr << "this dicefuse was built without the window (SDL2, SDL2_ttf or SDL2_mixer was missing)\n"
                  << kUsage;
        return 2;
    }
#endif
    std::cerr << kUsage;
    return 2;
}
