/*
 * Offers the best-game record of each mode and hands the chosen one to the run. OpenWatchChooser
 * and WatchBestOf both go through bestRecord, so what a button promises and what is played rest on
 * the same test. The second call repeats the test, because the file may have gone while the
 * chooser was open.
 */
#include "screens/watch_best_game.h"

#include <filesystem>

#include "engine/object.h"
#include "game/game_recorder.h"
#include "records/records_folder.h"

namespace {
const char* const kModeNames[] = {"Easy", "Medium", "Hard"};
}

void WatchBestGame::bindMethods(engine::MethodTable& t) {
    t.add("OpenWatchChooser", &WatchBestGame::OpenWatchChooser);
    t.add("WatchBestOf", &WatchBestGame::WatchBestOf);
}

std::string WatchBestGame::bestRecord(engine::World& w, int mode) {
    const std::string& folder = w.run().get<GameRecording>().folder;
    // Modes count from 1, the name and widget arrays from 0: mode 3 reads kModeNames[2].
    if (folder.empty() || mode < 1 || mode > 3) return "";
    const std::string path = bestRecordPath(folder, mode);
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) ? path : "";
}

void WatchBestGame::OpenWatchChooser() {
    for (int mode = 1; mode <= 3; ++mode) {
        const bool has = !bestRecord(world(), mode).empty();
        if (size_t(mode) <= modeButtons.size())
            if (auto* b = modeButtons[mode - 1].get()) b->interactable = has;
        if (size_t(mode) <= modeLabels.size())
            if (auto* t = modeLabels[mode - 1].get())
                t->text = std::string(kModeNames[mode - 1]) + (has ? "" : std::string(": ") + kNoBestNote);
    }
    if (auto* d = dialog.get()) d->setActive(true);
}

void WatchBestGame::WatchBestOf(int mode) {
    const std::string path = bestRecord(world(), mode);
    if (path.empty()) return;
    world().run().get<WatchRequest>().record = path;
    if (auto* d = dialog.get()) d->setActive(false);
}
