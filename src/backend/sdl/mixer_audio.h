#pragma once
// The window build's sound: engine::AudioOut on SDL's own audio device, mixed by our VoiceMixer. The clips
// (the build's engine::SoundClips, which main hands over) are made on a worker thread so that the first frame
// does not wait for them (the effects are ready within milliseconds, the music loop a little later); a loop
// asked for before its clip is ready is remembered and starts when it is. One-shots share the free voices;
// every looping source gets a reserved voice of its own, so music never steals an effect's voice or the
// other way round.
//
// Without an audio device the game carries on silently (one log line says so). The device is opened when the
// sound is (after the first frame): the first screen needs no sound. It plays S16 mono at 44.1 kHz, the
// clips' own format, and SDL converts that to whatever the device wants.
//
// Threads: SDL's audio thread runs the mixer; every change the game thread makes to it holds the device's
// lock. Each clip's samples exist once: the worker's buffer is moved in, and the voices read it in place.
#include <SDL_audio.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "backend/shared/voice_mixer.h"
#include "engine/audio.h"
#include "engine/sound_clips.h"

namespace engine {
class Log;
}

namespace sdlwin {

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
    /// Pauses or resumes every voice (the application went to the background or came back).
    void pauseAll(bool paused);
    /// The world's pause (a full-screen ad covers the game). Either pause silences the voices; they sound
    /// again when neither holds.
    void setPaused(bool paused) override;
    /// Also record every play here (the script driver's dump lists the sounds a script caused).
    void tee(engine::RecordingAudio* recorder) { tee_ = recorder; }

    void playOneShot(const std::string& clip, float volume) override;
    void setLoop(uint64_t source, const std::string& clip, bool playing, float volume) override;

    /// True once that clip is loaded (tests and the start-up measurement read it).
    bool loaded(const std::string& id) const { return samples_.count(id) > 0; }
    /// The mixer's voices as they are now, copied under the device's lock (tests read them).
    backend::VoiceMixer voices() const;

private:
    struct Loop {
        std::string clip;
        bool playing = false;
        float volume = 1;
        int voice = -1;
    };
    /// Holds the device's lock for its lifetime (nothing when the device is not open).
    class DeviceLock {
    public:
        explicit DeviceLock(SDL_AudioDeviceID dev) : dev_(dev) {
            if (dev_) SDL_LockAudioDevice(dev_);
        }
        ~DeviceLock() {
            if (dev_) SDL_UnlockAudioDevice(dev_);
        }
        DeviceLock(const DeviceLock&) = delete;
        DeviceLock& operator=(const DeviceLock&) = delete;

    private:
        SDL_AudioDeviceID dev_;
    };
    static void fill(void* mixer, Uint8* stream, int len);
    void apply(Loop& loop);
    int freeLoopVoice() const;

    engine::Log& log_;
    const engine::SoundClips& sounds_;
    bool open_ = false;
    SDL_AudioDeviceID dev_ = 0;
    int rate_ = 44100;
    backend::VoiceMixer mixer_;  ///< touched by the audio thread: only under DeviceLock from here
    /// The loaded clips. A node is never replaced or erased while the device is open: voices point into it.
    std::map<std::string, std::vector<int16_t>> samples_;
    std::map<uint64_t, Loop> loops_;
    std::vector<std::string> warnedUnknown_;
    engine::RecordingAudio* tee_ = nullptr;
    bool away_ = false;     // pauseAll: the window is in the background
    bool covered_ = false;  // setPaused: the world is covered

    std::thread worker_;
    std::mutex madeLock_;
    std::vector<std::pair<std::string, std::vector<int16_t>>> made_;  // samples waiting to be taken in
    std::atomic<bool> workerDone_{false};
};

}  // namespace sdlwin
