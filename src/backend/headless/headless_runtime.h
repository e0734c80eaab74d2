#pragma once
// The headless back end: fixed 1/60 s frames, no window, no audio device (every sound is recorded), a
// store in a file of the caller's choice or a fresh temporary one. Tests and the script driver run the
// same scenes and components on it as the window build does.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/world.h"

namespace engine {

class HeadlessRuntime {
public:
    /// storePath empty: a fresh temporary store file, removed (with its folder) in the destructor.
    explicit HeadlessRuntime(const std::string& storePath = "", uint64_t seed = 1);
    ~HeadlessRuntime();
    HeadlessRuntime(const HeadlessRuntime&) = delete;
    HeadlessRuntime& operator=(const HeadlessRuntime&) = delete;

    World& world() { return *world_; }
    const std::string& storePath() const { return storePath_; }

    void step();
    void frames(int n);
    /// Runs as many fixed frames as cover `seconds` of unscaled time.
    void advance(double seconds);

    void touchDown(const Vec3& p) { world_->touchDown(p); }
    void touchMove(const Vec3& p) { world_->touchMove(p); }
    void touchUp(const Vec3& p) { world_->touchUp(p); }
    /// Touch down, one frame, touch up, one frame.
    void tap(const Vec3& p);
    void back() { world_->pressBack(); }
    void pause() { world_->notifyPause(true); }
    void resume() { world_->notifyPause(false); }
    void quit() { world_->notifyQuit(); }

    const std::vector<RecordingAudio::Play>& sounds() { return world_->recordedAudio().plays; }
    std::vector<std::string> takeLog() { return world_->log().take(); }

private:
    std::unique_ptr<World> world_;
    std::string storePath_;
    std::string tempDir_;
};

}  // namespace engine
