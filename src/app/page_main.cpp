// dicefuse in a browser page (dicefuse.js, loaded by index.html). The page's script has mounted the browser's
// storage, taken the store and fetched the settings before this runs; it passes the store with --store and
// the settings file with --settings.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/json_dump.h"
#include "app/replay_command.h"
#include "app/replay_viewer.h"
#include "app/watched_record.h"
#include "backend/web/page.h"
#include "engine/log.h"
#include "platform/services.h"
#include "replay/record_replay.h"
#include "scenes/art.h"
#include "scenes/scenes.h"
#include "scenes/settings.h"
#include "scenes/sound_synth.h"

namespace {

/// The page's URL opener: a new tab, for the addresses the game opens (a market:// page has no tab to go to
/// in a browser, but a phone's browser hands it to the store).
class NewTabOpener final : public platform::UrlOpener {
public:
    platform::OpenResult open(const std::string& address, engine::Log& log) override {
        std::string scheme = address.substr(0, address.find(':'));
        std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (address.empty() || address.find(':') == std::string::npos ||
            (scheme != "http" && scheme != "https" && scheme != "market")) {
            log.warning("url opener: refused " + engine::quoted(address) +
                        ": only http, https and market addresses are opened");
            return false;
        }
        webpage::openInNewTab(address);
        log.info("url opener: new tab " + engine::quoted(address));
        return true;
    }
};

std::string gVerdict;
// Where window.dicefuse.verify puts the record it is handed (page.pre.js names the same file).
constexpr const char* kHandedInRecord = "/tmp/handed-in.rec";

}  // namespace

/// The check the embedded leaderboard service makes of a posted score, on the record file the page's script
/// has just written (window.dicefuse.verify, for the page's tests): "verified", or "not verified: " and why.
extern "C" EMSCRIPTEN_KEEPALIVE const char* df_page_verify(int score) {
    std::ifstream in(kHandedInRecord, std::ios::binary);
    const bool opened = in.is_open();
    std::ostringstream text;
    if (opened) text << in.rdbuf();
    const platform::RecordVerdict v =
        opened ? replay::verifyRecord(text.str(), score) : platform::RecordVerdict{false, "no such file"};
    gVerdict = v.verified ? std::string("verified") : "not verified: " + v.why;
    return gVerdict.c_str();
}

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    webpage::PageOptions options;
    std::string settingsFile;
    for (size_t i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == "--store") options.store = args[i + 1];
        if (args[i] == "--settings") settingsFile = args[i + 1];
        if (args[i] == "--seed") options.seed = std::strtoull(args[i + 1].c_str(), nullptr, 10);
    }
    if (options.store.empty()) options.store = "/data/dicefuse/store.sqlite";

    static engine::Log settingsLog;
    settingsLog.setEcho(true);
    static scenes::Settings publisherSettings;
    if (!settingsFile.empty()) scenes::loadSettingsFile(publisherSettings, settingsFile, settingsLog);

    static const scenes::art::ProceduralArt art;
    static const scenes::sound::SynthesizedClips sounds;
    // Each world dumped (the game's, a watched replay's) lists its own sounds and events since its last dump.
    static std::map<const engine::World*, app::DumpCursor> cursors;
    const std::string records = app::recordsBeside(options.store);
    webpage::runPage(
        options, art, sounds,
        [records](engine::World& world) {
            app::recordGamesInto(world, records);
            scenes::settings(world) = publisherSettings;
            scenes::installPlatformServices(world, scenes::Services::Desktop);
            platform::setUrlOpener(world, std::make_unique<NewTabOpener>());
            replay::verifyPostedScores(world);
            scenes::installStandInAdOverlay(world);
            registerScenes(world);
        },
        [](engine::World& world) { return app::dumpState(world, cursors[&world]).dump(); },
        [](engine::World& game) -> std::unique_ptr<backend::Watch> {
            std::unique_ptr<app::ReplayViewer> viewer = app::takeWatchRequest(game, registerScenes);
            if (!viewer) return nullptr;
            return std::make_unique<app::WatchedRecord>(std::move(viewer));
        });
    return 0;
}
