#include "app/replay_viewer.h"

#include <optional>
#include <string>
#include <utility>

#include "engine/object.h"
#include "scenes/replay_viewer_scene.h"
#include "screens/sound_player.h"
#include "seams/app_controller.h"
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

ReplayViewer::~ReplayViewer() {
    if (!heard_) return;
    // The replay's world goes after this: its sources must no longer reach the game's output.
    heard_->silence();
    run_.world().setAudio(nullptr);
    if (heldGameMusic_)
        if (SoundPlayer* p = SoundPlayer::Instace(*game_).get())
            if (auto* source = p->getComponent<engine::AudioSource>()) source->setMute(false);
}

void ReplayViewer::Heard::setLoop(uint64_t source, const std::string& clip, bool playing, float volume) {
    const uint64_t id = source | kReplayBit;
    if (playing) playing_[id] = clip;
    else playing_.erase(id);
    out_.setLoop(id, clip, playing, volume);
}

void ReplayViewer::Heard::silence() {
    for (const auto& [id, clip] : playing_) out_.setLoop(id, clip, false, 0);
    playing_.clear();
}

void ReplayViewer::hearThrough(engine::World& game) {
    if (heard_) return;
    game_ = &game;
    engine::World& replayed = run_.world();
    // The player's mute holds for the watched game too: its effects ask the replay's own flag, and its music
    // player took that flag when its scene was made.
    const bool muted = AppController::of(game).isSound;
    AppController::of(replayed).isSound = muted;
    if (SoundPlayer* p = SoundPlayer::Instace(replayed).get())
        if (auto* source = p->getComponent<engine::AudioSource>()) source->setEnabled(!muted);
    // The menu's music holds (a board has no second tune), and comes back as it was when the viewer goes.
    if (SoundPlayer* p = SoundPlayer::Instace(game).get())
        if (auto* source = p->getComponent<engine::AudioSource>(); source && !source->mute()) {
            source->setMute(true);
            heldGameMusic_ = true;
        }
    heard_ = std::make_unique<Heard>(game.audio());
    // The loops the replay started before it was heard (its music, with its scene) start on the output now.
    for (const auto& loop : replayed.recordedAudio().loops)
        if (loop.playing) heard_->setLoop(loop.source, loop.clip, true, loop.volume);
    replayed.setAudio(heard_.get());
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
    auto viewer = std::make_unique<ReplayViewer>(std::move(*record), registerScenes);
    viewer->hearThrough(game);
    return viewer;
}

}  // namespace app
