// dicefuse: the window game, and the headless subcommands that play it from text or by a bot.
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/commands.h"
#include "app/replay_command.h"
#include "engine/log.h"
#include "engine/store.h"
#include "replay/record_replay.h"
#include "scenes/scenes.h"
#include "scenes/settings.h"
#if DF_HAVE_WINDOW
#include "replay/replay_run.h"
#include "app/replay_viewer.h"
#include "app/watched_record.h"
#include "app/script_driver.h"
#include "backend/shared/png.h"
#include "backend/sdl/window_app.h"
#include "scenes/art.h"
#include "scenes/art_cache.h"
#include "scenes/cache_file.h"
#include "scenes/sound_synth.h"
#include "screens/watch_best_game.h"
#endif

namespace {

const char* kUsage =
    "usage: dicefuse [--size WxH] [--store PATH] [--seed N] [--script FILE]\n"
    "       dicefuse --screenshot FILE [--after SECONDS] [--script FILE] [--store PATH] [--seed N] [--size WxH]\n"
    "       dicefuse --replay FILE [--size WxH] [--screenshot FILE --after SECONDS]\n"
    "       dicefuse script [--store PATH] [--seed N] [FILE]\n"
    "       dicefuse autoplay [--mode M] [--games N] [--seed S] [--store PATH] [--check] ...\n"
    "       dicefuse replay FILE [--verify]\n"
    "       dicefuse --version | --help\n";

const char* kWindowHelp =
    "\n"
    "Plays dicefuse in a window. Options:\n"
    "  --size WxH           window size in screen points, width 90 to 8192, height 160 to 8192 (540x960)\n"
    "  --store PATH         the store file (default: $XDG_DATA_HOME/dicefuse/store.sqlite, else under\n"
    "                       ~/.local/share/dicefuse/)\n"
    "  --seed N             seed of the random source, a whole number from 1 (default: from the clock)\n"
    "  --script FILE        play the script driver's commands in the window first, then hand over\n"
    "  --screenshot FILE    play the script off screen, save the window as a PNG and exit\n"
    "  --after SECONDS      with --screenshot: seconds to run after the script (0 to 3600)\n"
    "  --replay FILE        watch a game record (1, 2 and 4 set the speed, Space pauses, Escape leaves);\n"
    "                       the store is not opened\n"
    "  --write-icon PATH [SIDE]  write the application's icon as a PNG, SIDE pixels square (256)\n"
    "  --version            print the version and exit\n"
    "  -h, --help           print this help and exit\n"
    "\n"
    "Keys: arrows move the piece, Space or R turns a pair, Enter drops, U undo, P power-up,\n"
    "Escape back, M mute, F11 full screen, H or ? shows them all. In menus and dialogs the\n"
    "arrows move the focus and Enter presses.\n"
    "\n"
    "dicefuse script --help, dicefuse autoplay --help and dicefuse replay --help describe the headless\n"
    "commands.\n";

const char* kScriptHelp =
    "usage: dicefuse script [--store PATH] [--seed N] [FILE]\n"
    "\n"
    "Plays the game headless from the commands in FILE (standard input when FILE is absent or -), one per\n"
    "line, at a fixed 1/60 s step. Only dump and echo print. A command that cannot run stops the script with\n"
    "\"error: line N: <reason>\" and exit status 2.\n"
    "The daily challenge: \"day YYYY-MM-DD\" sets the day of the run (and of the embedded leaderboard\n"
    "service), \"daily\" starts or goes on with the day's game as the main menu's button does, and\n"
    "\"play-to-end [SEED]\" has the autoplay bot play the board's game to its end through touches. README.md\n"
    "lists every command.\n"
    "  --store PATH   the store file (default: a fresh temporary one)\n"
    "  --seed N       seed of the random source (default 1)\n"
    "  -h, --help     print this help and exit\n";

const char* kAutoplayHelp =
    "usage: dicefuse autoplay [--mode M] [--games N] [--seed S] [--store PATH] [--check]\n"
    "                         [--save-every SECONDS] [--saves] [--kill-at-frame N] [--records DIR]\n"
    "\n"
    "A bot plays whole games headless as fast as the machine allows and prints one line per game and a\n"
    "summary. Exit status 1 when a game cannot be played to its end.\n"
    "  --mode M       difficulty: 1 easy (7x7), 2 medium (6x6), 3 hard (5x5); default 1\n"
    "  --games N      how many games, at least 1; default 1\n"
    "  --seed S       seed of the random source (default 1)\n"
    "  --store PATH   the store file (default: a fresh temporary one)\n"
    "  --check        run the invariant checker after every frame; a violation makes the status 1\n"
    "  --save-every SECONDS  send the game to the background and back this often (a save), for kill tests\n"
    "  --saves        with --store: print each saved game the store file goes through\n"
    "  --kill-at-frame N     SIGKILL this process after frame N\n"
    "  --records DIR  write a record of every game into DIR (default: \"records\" beside --store, else none)\n"
    "  -h, --help     print this help and exit\n";

const char* kReplayHelp =
    "usage: dicefuse replay FILE [--verify]\n"
    "\n"
    "Plays a game record headless on a temporary store and prints its score, its steps and whether they\n"
    "and the final board match the record. Exit status 0 when they do, 1 when not, 2 for a file that is\n"
    "not a record or a bad command line.\n"
    "  --verify       a record without an end (a game left or killed) counts as not matching\n"
    "  -h, --help     print this help and exit\n";

bool wantsHelp(const std::vector<std::string>& args, size_t from) {
    for (size_t i = from; i < args.size(); ++i)
        if (args[i] == "-h" || args[i] == "--help") return true;
    return false;
}

/// -h, --help (of the window or of a subcommand) and --version. True when that was asked: `status` is
/// then the exit status.
bool helpOrVersion(const std::vector<std::string>& args, int& status) {
    status = 0;
    const bool sub = !args.empty() && (args[0] == "script" || args[0] == "autoplay" || args[0] == "replay");
    if (wantsHelp(args, sub ? 1 : 0)) {
        std::cout << (!sub                    ? std::string(kUsage) + kWindowHelp
                      : args[0] == "script"   ? kScriptHelp
                      : args[0] == "autoplay" ? kAutoplayHelp
                                              : kReplayHelp);
        return true;
    }
    if (args.empty() || args[0] != "--version") return false;
    if (args.size() > 1) {
        std::cerr << "dicefuse: --version takes no other option\n";
        status = 2;
    } else {
        std::cout << "dicefuse " << DF_VERSION << "\n";
    }
    return true;
}

#if DF_HAVE_WINDOW
/// The application's icon: the window's, and the one installed beside the desktop entry.
const char* kIconSprite = "app.icon";

/// `dicefuse --write-icon PATH [SIDE]`: the icon as a PNG, SIDE pixels square (256 when not given), for
/// the install.
int writeIcon(const std::vector<std::string>& args) {
    if (args.size() < 2 || args.size() > 3) {
        std::cerr << "dicefuse: --write-icon needs a file name and, optionally, a size in pixels\n";
        return 2;
    }
    int side = 256;
    if (args.size() == 3) {
        char* end = nullptr;
        const long v = std::strtol(args[2].c_str(), &end, 10);
        if (!end || *end || end == args[2].c_str() || v < 16 || v > 1024) {
            std::cerr << "dicefuse: --write-icon needs a size from 16 to 1024 pixels\n";
            return 2;
        }
        side = int(v);
    }
    const engine::Pixmap p = scenes::art::ProceduralArt().draw(kIconSprite, side, side);
    backend::Image img;
    img.width = p.width;
    img.height = p.height;
    img.rgba = p.rgba;
    std::string why;
    if (!backend::writePng(args[1], img, why)) {
        std::cerr << "dicefuse: " << why << "\n";
        return 1;
    }
    return 0;
}

std::unique_ptr<sdlwin::Watch> watchAsked(engine::World& game) {
    std::unique_ptr<app::ReplayViewer> viewer = app::takeWatchRequest(game, registerScenes);
    if (!viewer) return nullptr;
    return std::make_unique<app::WatchedRecord>(std::move(viewer));
}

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
    if (int status = 0; helpOrVersion(args, status)) return status;
    if (!args.empty() && args[0] == "script")
        return app::scriptCommand({args.begin() + 1, args.end()}, registerScenes, std::cin, std::cout, std::cerr);
    if (!args.empty() && args[0] == "autoplay")
        return app::autoplayCommand({args.begin() + 1, args.end()}, registerScenes, std::cout, std::cerr);
    if (!args.empty() && args[0] == "replay")
        return app::replayCommand({args.begin() + 1, args.end()}, registerScenes, std::cout, std::cerr);
#if DF_HAVE_WINDOW
    if (args.empty() || args[0].rfind("--", 0) == 0) {
        if (!args.empty() && args[0] == "--write-icon") return writeIcon(args);
        sdlwin::WindowOptions options;
        options.icon = kIconSprite;
        std::string error;
        if (!sdlwin::parseWindowOptions(argc - 1, argv + 1, options, error)) {
            std::cerr << "dicefuse: " << error << "\n" << kUsage;
            return 2;
        }
        // Watching a record opens no store: a record that cannot be played ends the run before the window.
        if (!options.replay.empty()) {
            std::string why;
            if (!replay::readRecordFile(options.replay, why)) {
                std::cerr << "dicefuse: " << why << "\n";
                return 2;
            }
        }
        options.watch = watchAsked;
        // One game per store: a second window on the store of a running one tells the player and ends before
        // it reads or writes a thing. A screenshot run on a temporary store has it to itself.
        engine::StoreSessionLock storeLock;
        if (options.replay.empty() && (!options.store.empty() || options.screenshot.empty())) {
            const std::string store = options.store.empty() ? engine::KeyValueStore::defaultPath() : options.store;
            std::ostringstream refusal;
            if (!app::claimStore(storeLock, store, refusal)) {
                // Said on the terminal and, for a player who started the game from a desktop entry, in a box.
                std::cerr << refusal.str();
                sdlwin::showStartProblem("Dice Fuse is already running",
                                         "Dice Fuse is already open in another window.\n"
                                         "Play on there, or close it first: its game is kept.");
                return 1;
            }
        }
        // Publisher settings, read once before the window opens and handed to the window's world for its run;
        // and the desktop's own URL opener for play: a screenshot run keeps the recording one, so no browser
        // opens on a build machine.
        engine::Log settingsLog;
        settingsLog.setEcho(true);
        scenes::Settings publisherSettings;
        scenes::loadSettingsFile(publisherSettings, scenes::defaultSettingsPath(), settingsLog);
        // Every game on the board is recorded beside the store it is saved in; a screenshot run on a temporary
        // store records nothing.
        const std::string records = !options.replay.empty()     ? std::string()
                                    : !options.store.empty()      ? app::recordsBeside(options.store)
                                    : options.screenshot.empty() ? app::recordsBeside(engine::KeyValueStore::defaultPath())
                                                                 : std::string();
        const scenes::Services services =
            options.screenshot.empty() ? scenes::Services::Desktop : scenes::Services::Headless;
        // The music loop and the large pictures are made once per build and kept in the user's cache folder.
        const scenes::art::ProceduralArt drawn;
        const scenes::KeptArt art(drawn, scenes::cache::defaultDir(), scenes::cache::buildKey());
        const scenes::sound::SynthesizedClips sounds(scenes::cache::defaultDir());
        return sdlwin::runWindow(
            options, art, sounds,
            [services, records, replay = options.replay, publisherSettings](engine::World& world) {
                if (!records.empty()) app::recordGamesInto(world, records);
                world.run().get<WatchRequest>().record = replay;
                scenes::settings(world) = publisherSettings;
                scenes::installPlatformServices(world, services);
                replay::verifyPostedScores(world);
                scenes::installStandInAdOverlay(world);
                registerScenes(world);
            },
            runScriptInWindow);
    }
#else
    if (args.empty() || args[0].rfind("--", 0) == 0) {
        std::cerr << "dicefuse: this build has no window (SDL2 or SDL2_ttf was missing); "
                     "dicefuse script and dicefuse autoplay work\n"
                  << kUsage;
        return 2;
    }
#endif
    const char* what = args[0].rfind('-', 0) == 0 ? "option " : "command ";
    std::cerr << "dicefuse: unknown " << what << engine::quoted(args[0]) << "\n" << kUsage;
    return 2;
}
