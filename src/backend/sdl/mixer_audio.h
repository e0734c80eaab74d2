#pragma once
// The window build's sound: engine::AudioOut on SDL2_mixer. The clips (the build's engine::SoundClips, which
// main hands over) are made on a worker thread so that the first frame does not wait for them (the effects
// are ready within milliseconds, the music loop a little later); a loop asked for before its clip is ready
// is remembered and starts when it is. One-shots share the free mixing channels; every looping source gets
// a reserved channel of its own, so music never steals an effect's channel or the other way round.
//
// Without an audio device, or without SDL2_mixer, the game carries on silently (one log line says so).
// SDL2_mixer is opened when the sound is (after the first frame), not when the program starts: with the
// codec libraries it brings along it is the largest part of what the dynamic loader does at start-up, and
// the first screen needs no sound. Only its header is compiled in.
#include <SDL_mixer.h>

#include <atomic>
#include <map>
#include <mutex>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio.h"
#include "engine/sound_clips.h"

namespace engine {
class Log;
}

namespace sdlwin {

struct MixerLibrary;

class MixerAudio : public engine::AudioOut {
public:
    /// `clips` stays owned by the caller and must outlive the mixer.
    MixerAudio(engine::Log& log, const engine::SoundClips& clips);
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    /// Opens the device and makes the clips. False when there is no device (then everything is silent).
    bool open();
    bool isOpen() const { return open_; }
    /// Called once a frame: loads the clips the worker has made and starts the loops that wait for them.
    void poll();
    /// Waits for the worker and loads every clip (tests; a screenshot run before it plays anything).
    void finishLoading();
    /// Pauses or resumes every channel (the application went to the background or came back).
    void pauseAll(bool paused);
    /// Also record every play here (the script driver's dump lists the sounds a script caused).
    void tee(engine::RecordingAudio* recorder) { tee_ = recorder; }

    void playOneShot(const std::string& clip, float volume) override;
    void setLoop(uint64_t source, const std::string& clip, bool playing, float volume) override;

    /// True once that clip is loaded (tests and the start-up measurement read it).
    bool loaded(const std::string& id) const { return chunks_.count(id) > 0; }

private:
    struct Loop {
        std::string clip;
        bool playing = false;
        float volume = 1;
        int channel = -1;
    };
    Mix_Chunk* load(const std::vector<uint8_t>& wav);
    void apply(uint64_t source, Loop& loop);
    int freeLoopChannel() const;

    engine::Log& log_;
    const engine::SoundClips& clips_;
    const MixerLibrary* mix_ = nullptr;  ///< set by a successful open()
    bool open_ = false;
    int rate_ = 44100;
    std::map<std::string, Mix_Chunk*> chunks_;
    std::map<uint64_t, Loop> loops_;
    std::vector<std::string> warnedUnknown_;
    engine::RecordingAudio* tee_ = nullptr;

    std::thread worker_;
    std::mutex madeLock_;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> made_;  // WAV images waiting to be loaded
    std::atomic<bool> workerDone_{false};
};

}  // namespace sdlwin
