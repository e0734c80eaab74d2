// dicefuse in a browser page (dicefuse.js, loaded by index.html). The page's script has mounted the browser's
// storage, taken the store and fetched the settings before this runs; it passes the store with --store and
// the settings file with --settings.
#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "app/json_dump.h"
#include "app/replay_command.h"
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
    bool open(const std::string& address, engine::Log& log) override {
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

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    webpage::PageOptions options;
    std::string settingsFile;
    for (size_t i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == "--store") options.store = args[i + 1];
        if (args[i] == "--settings") settingsFile = args[i + 1];
    }
    if (options.store.empty()) options.store = "/data/dicefuse/store.sqlite";

    static engine::Log settingsLog;
    settingsLog.setEcho(true);
    static scenes::Settings publisherSettings;
    if (!settingsFile.empty()) scenes::loadSettingsFile(publisherSettings, settingsFile, settingsLog);

    static const scenes::art::ProceduralArt art;
    static const scenes::sound::SynthesizedClips sounds;
    static app::DumpCursor cursor;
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
        [](engine::World& world) { return app::dumpState(world, cursor).dump(); });
    return 0;
}
