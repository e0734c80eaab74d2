// `dicefuse script`: the script driver on the headless runtime.
#include <fstream>
#include <iostream>
#include <optional>

#include "app/commands.h"
#include "app/replay_command.h"
#include "app/script_driver.h"
#include "backend/headless/headless_runtime.h"
#include "engine/input_text.h"
#include "platform/social_services.h"
#include "platform/stand_in_ad_overlay.h"
#include "replay/record_replay.h"
#include "scenes/settings.h"

namespace app {

int scriptCommand(const std::vector<std::string>& args, const engine::SceneBuilder& registerScenes,
                  std::istream& in, std::ostream& out, std::ostream& err) {
    std::string storePath, file;
    uint64_t seed = 1;
    std::optional<std::string> seedText;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--store" || a == "--seed") {
            if (i + 1 >= args.size()) {
                err << "error: " << a << " needs a value\n";
                return 2;
            }
            (a == "--store" ? storePath : seedText.emplace()) = args[++i];
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            err << "error: unknown option " << a << "\n"
                << "usage: dicefuse script [--store PATH] [--seed N] [FILE]\n";
            return 2;
        } else if (!file.empty()) {
            err << "error: only one script file may be given\n";
            return 2;
        } else {
            file = a;
        }
    }

    std::ifstream fileIn;
    std::istream* source = &in;
    if (!file.empty() && file != "-") {
        if (const std::string why = engine::notARegularFile(file); !why.empty()) {
            err << "error: " << file << " is " << why << "\n";
            return 2;
        }
        fileIn.open(file);
        if (!fileIn) {
            err << "error: cannot read " << file << "\n";
            return 2;
        }
        source = &fileIn;
    }

    // A store named on the command line may be the one a game in a window is playing on: never write into
    // it. A temporary store is this run's alone.
    engine::StoreSessionLock storeLock;
    if (!storePath.empty() && !claimStore(storeLock, storePath, err)) return 1;
    engine::HeadlessRuntime rt(storePath, seed);
    if (registerScenes) registerScenes(rt.world());
    // The settings file, as the window reads it: a scenario can play against a score server.
    scenes::loadSettingsFile(scenes::settings(rt.world()), scenes::defaultSettingsPath(), rt.world().log());
    scenes::installOnlineScores(rt.world());
    platform::onlineScoresSettings(rt.world()).answersOnFrames = true;
    replay::verifyPostedScores(rt.world());
    // As in the window: the games of a named store are recorded beside it, and its best games' records go
    // with the main menu's score posts.
    if (!storePath.empty()) recordGamesInto(rt.world(), recordsBeside(storePath));
    // No viewer draws the ads here, but a full-screen ad holds the screen as the window's does: the script's
    // touches and back key beneath it reach nothing.
    platform::holdScreenDuringAds(rt.world());
    ScriptDriver driver(rt.world(), [&rt] { rt.step(); }, out);
    if (seedText) {
        // The same as a `seed` command before the first line.
        try {
            driver.execute("seed " + *seedText);
        } catch (const ScriptError& e) {
            err << "error: --seed: " << e.what() << "\n";
            return 2;
        }
    }
    return driver.run(*source, err);
}

bool claimStore(engine::StoreSessionLock& lock, const std::string& path, std::ostream& err) {
    std::string why;
    switch (lock.take(path, why)) {
        case engine::StoreSessionLock::Result::Taken: return true;
        case engine::StoreSessionLock::Result::Held:
            err << "dicefuse: " << why << "; close it first (it keeps its game in that store)\n";
            return false;
        case engine::StoreSessionLock::Result::Unusable:
            err << "dicefuse: warning: " << why << "; a second dicefuse on this store would not be noticed\n";
            return true;
        // The build never locks (the WebAssembly one, engine/store.h): said once in its documentation, not on
        // every run.
        case engine::StoreSessionLock::Result::Unsupported: return true;
    }
    return true;
}

}  // namespace app
