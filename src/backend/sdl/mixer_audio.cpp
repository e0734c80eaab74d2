#include "backend/sdl/mixer_audio.h"

#include <SDL.h>

#include <algorithm>
#include <span>

#include "engine/log.h"

namespace sdlwin {

MixerAudio::MixerAudio(engine::Log& log, const engine::SoundClips& clips) : log_(log), sounds_(clips) {}

MixerAudio::~MixerAudio() {
    if (worker_.joinable()) worker_.join();
    if (open_) {
        // Closing stops the audio thread: after it nothing reads the samples any more.
        SDL_CloseAudioDevice(dev_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void MixerAudio::fill(void* mixer, Uint8* stream, int len) {
    static_cast<backend::VoiceMixer*>(mixer)->mix(
        std::span<int16_t>(reinterpret_cast<int16_t*>(stream), size_t(len) / 2));
}

bool MixerAudio::open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log_.warning(std::string("no sound: ") + SDL_GetError());
        return false;
    }
    // One channel: every clip is mono, so a stereo mix would only double the mixing work. With no changes
    // allowed, SDL converts our format to the device's and spreads the mix over its speakers.
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = &MixerAudio::fill;
    want.userdata = &mixer_;
    SDL_AudioSpec have{};
    dev_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (dev_ == 0) {
        log_.warning(std::string("no sound: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    rate_ = have.freq;
    open_ = true;
    mixer_.setPaused(away_ || covered_);  // a pause that came before the device (the callback is not running yet)
    SDL_PauseAudioDevice(dev_, 0);  // a device opens paused
    // In the order the sounds give: the effects the first taps want before the long music loop.
    worker_ = std::thread([this] {
        for (const auto& id : sounds_.ids()) {
            engine::SoundClip c = sounds_.clip(id, rate_);
            std::lock_guard<std::mutex> lock(madeLock_);
            made_.emplace_back(id, std::move(c.samples));
        }
        workerDone_.store(true, std::memory_order_release);
    });
    return true;
}

void MixerAudio::poll() {
    if (!open_) return;
    std::vector<std::pair<std::string, std::vector<int16_t>>> ready;
    {
        std::lock_guard<std::mutex> lock(madeLock_);
        ready.swap(made_);
    }
    for (auto& [id, samples] : ready) {
        samples_.try_emplace(id, std::move(samples));
        for (auto& [source, loop] : loops_)
            if (loop.clip == id) apply(loop);
    }
    if (workerDone_.load(std::memory_order_acquire) && worker_.joinable()) {
        worker_.join();
        poll();  // what was made between the swap and the end
    }
}

void MixerAudio::finishLoading() {
    if (worker_.joinable()) worker_.join();
    poll();
}

void MixerAudio::pauseAll(bool paused) {
    away_ = paused;
    if (!open_) return;
    DeviceLock lock(dev_);
    mixer_.setPaused(away_ || covered_);
}

void MixerAudio::setPaused(bool paused) {
    if (tee_) tee_->setPaused(paused);
    covered_ = paused;
    if (!open_) return;
    DeviceLock lock(dev_);
    mixer_.setPaused(away_ || covered_);
}

backend::VoiceMixer MixerAudio::voices() const {
    DeviceLock lock(dev_);
    return mixer_;
}

void MixerAudio::playOneShot(const std::string& clip, float volume) {
    if (tee_) tee_->playOneShot(clip, volume);
    if (!open_) return;
    auto it = samples_.find(clip);
    if (it == samples_.end()) {
        if (std::find(warnedUnknown_.begin(), warnedUnknown_.end(), clip) == warnedUnknown_.end()) {
            warnedUnknown_.push_back(clip);
            log_.warning("no sound clip named \"" + clip + "\"");
        }
        return;
    }
    DeviceLock lock(dev_);
    mixer_.playOneShot(it->second, volume);
}

int MixerAudio::freeLoopVoice() const {
    for (int v = 0; v < backend::VoiceMixer::kLoopVoices; v++) {
        const bool taken = std::any_of(loops_.begin(), loops_.end(), [v](auto& e) { return e.second.voice == v; });
        if (!taken) return v;
    }
    return -1;
}

void MixerAudio::setLoop(uint64_t source, const std::string& clip, bool playing, float volume) {
    if (tee_) tee_->setLoop(source, clip, playing, volume);
    Loop& l = loops_[source];
    if (l.clip != clip && l.voice >= 0) {
        if (open_) {
            DeviceLock lock(dev_);
            mixer_.stop(l.voice);
        }
        l.voice = -1;
    }
    l.clip = clip;
    l.playing = playing;
    l.volume = volume;
    apply(l);
    if (!playing) loops_.erase(source);
}

void MixerAudio::apply(Loop& l) {
    if (!open_) return;
    if (!l.playing) {
        if (l.voice >= 0) {
            DeviceLock lock(dev_);
            mixer_.stop(l.voice);
        }
        l.voice = -1;
        return;
    }
    auto it = samples_.find(l.clip);
    if (it == samples_.end()) return;  // not made yet (music) or unknown: poll() starts it later
    if (l.voice < 0) l.voice = freeLoopVoice();
    if (l.voice < 0) {
        log_.warning("too many looping sounds; \"" + l.clip + "\" stays silent");
        return;
    }
    DeviceLock lock(dev_);
    // A loop that already plays only changes volume: music must run on across scene loads.
    if (mixer_.playing(l.voice))
        mixer_.setVolume(l.voice, l.volume);
    else
        mixer_.playLoop(l.voice, it->second, l.volume);
}

}  // namespace sdlwin
