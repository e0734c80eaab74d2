#pragma once
// Watching a record: the replayed game on a world of its own (replay::ReplayRun: a temporary store, fed only from the
// record) under the viewer's controls on a second small world (screens/replay_controls.h). The window shows
// both, hands the player's input to the controls' world only, and calls frame() once per drawn frame; the
// game's own world and store take no part in it. A replay records nothing, plays no ads (the replayed world
// has no ad or score services installed) and posts no score.
#include <map>
#include <memory>
#include <string>

#include "engine/audio.h"
#include "replay/replay_run.h"
#include "backend/headless/headless_runtime.h"
#include "engine/world.h"
#include "records/record_format.h"

namespace app {

/// What the player is told when a record cannot be watched.
inline constexpr const char* kCannotWatch = "That game cannot be watched";

class ReplayViewer {
public:
    ReplayViewer(GameRecord record, const engine::SceneBuilder& registerScenes);
    ~ReplayViewer();
    ReplayViewer(const ReplayViewer&) = delete;
    ReplayViewer& operator=(const ReplayViewer&) = delete;

    /// Watching is heard as the board is when it is played: the replayed game's music and sound effects
    /// come out of `game`'s sound output, muted when the player has muted the game, and the music `game`
    /// plays (the menu's) holds meanwhile so one tune plays, not two. All of it is given back when the viewer
    /// goes. `game` must outlive the viewer. takeWatchRequest does this.
    void hearThrough(engine::World& game);

    /// False when the build cannot replay (no board scene); such a viewer shows nothing and leaves at once.
    bool ready() const { return run_.ready(); }

    /// The replayed game, and the controls that take the player's input.
    engine::World& replay() { return run_.world(); }
    engine::World& controls() { return controls_.world(); }
    replay::ReplayRun& run() { return run_; }

    /// One drawn frame: unless paused, `speed` steps of the replay (each a 1/60 s frame of the recorded game,
    /// with its inputs handed over at their steps), then one frame of the controls, which take the player's
    /// input and show where the replay is.
    void frame();

    /// The player asked to leave (the back key or the back button).
    bool leaving();

private:
    /// The replayed game's sound on the game's output. The two worlds number their sources each on their
    /// own, so the replay's loops carry a bit of their own there.
    class Heard : public engine::AudioOut {
    public:
        explicit Heard(engine::AudioOut& out) : out_(out) {}
        void playOneShot(const std::string& clip, float volume) override { out_.playOneShot(clip, volume); }
        void setLoop(uint64_t source, const std::string& clip, bool playing, float volume) override;
        /// An ad in the watched game was the recorded player's, not one on the watcher's screen: the output
        /// is paused only by the game's own world, for an ad really shown.
        void setPaused(bool) override {}
        /// Stops every loop it started.
        void silence();
        static constexpr uint64_t kReplayBit = uint64_t(1) << 63;

    private:
        engine::AudioOut& out_;
        std::map<uint64_t, std::string> playing_;  // source on the output -> clip
    };
    std::unique_ptr<Heard> heard_;
    engine::World* game_ = nullptr;
    bool heldGameMusic_ = false;  // the game's music was playing and is muted while watching

    replay::ReplayRun run_;
    engine::HeadlessRuntime controls_;
    /// The screen the replayed game runs on: the one `dicefuse replay` gives it, whatever window shows it
    /// (the board's fitting reads the screen when it starts, and the replay must be the one `replay` plays).
    engine::Screen simulated_;
};

/// The record the game asked to watch (the run's WatchRequest: the menu's "Watch your best game", or
/// --replay), taken out of the run and opened in a viewer. Nothing when none was asked; also nothing for one
/// that cannot be read, which the player is told of on screen and the log gets the reason for.
std::unique_ptr<ReplayViewer> takeWatchRequest(engine::World& game, const engine::SceneBuilder& registerScenes);

}  // namespace app
