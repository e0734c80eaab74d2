#include "app/replay_viewer.h"

#include <optional>
#include <string>
#include <utility>

#include "scenes/replay_viewer_scene.h"
#include "screens/replay_controls.h"
#include "screens/toast.h"
#include "screens/watch_best_game.h"

namespace app {

ReplayViewer::ReplayViewer(GameRecord record, const engine::SceneBuilder& registerScenes)
    : run_(std::move(record), registerScenes), simulated_(run_.world().screen()) {
    engine::World& c = controls_.world();
    c.registerScene(scenes::kReplayViewerScene, scenes::buildReplayViewer);
    c.loadSceneNow(0);
}

void ReplayViewer::frame() {
    // The player's input first (the controls' frame), so a press acts on this very frame's steps.
    controls_.step();
    ReplayControls::View& v = ReplayControls::view(controls());
    engine::World& game = replay();
    const engine::Screen shown = game.screen();
    game.screen() = simulated_;
    if (!v.paused)
        for (int i = 0; i < v.speed && run_.step(); ++i) {
        }
    game.screen() = shown;
    v.finished = run_.done();
    // Steps done over the record's steps; a replay that is over is all the way through, even one whose game
    // ended before its recorded length (a record that does not match).
    v.progress = v.finished || run_.length() == 0 ? 1.0f : float(run_.steps()) / float(run_.length());
    v.finger = game.pointer();
    v.fingerDown = game.pointerDown();
    // The controls borrow the game's camera, so the finger mark is drawn where the game saw the touch.
    engine::Camera& cam = controls().camera();
    cam.position = game.camera().position;
    cam.size = game.camera().size;
    if (auto* shown = controls().findComponent<ReplayControls>()) shown->show();
}

bool ReplayViewer::leaving() { return !ready() || ReplayControls::view(controls()).leave; }

std::unique_ptr<ReplayViewer> takeWatchRequest(engine::World& game, const engine::SceneBuilder& registerScenes) {
    std::string& asked = game.run().get<WatchRequest>().record;
    if (asked.empty()) return nullptr;
    const std::string file = std::exchange(asked, std::string());
    std::string why;
    std::optional<GameRecord> record = replay::readRecordFile(file, why);
    if (!record) {
        game.log().info("replay: cannot watch: " + why);
        Toast::show(game, kCannotWatch);
        return nullptr;
    }
    return std::make_unique<ReplayViewer>(std::move(*record), registerScenes);
}

}  // namespace app
