#include "backend/sdl/mixer_audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "backend/sdl/wav.h"
#include "engine/log.h"

namespace sdlwin {
namespace {

constexpr int kChannels = 16;
constexpr int kLoopChannels = 2;  // channels 0 and 1 are kept for looping sources

int mixVolume(float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

}  // namespace

MixerAudio::MixerAudio(engine::Log& log, const engine::SoundClips& clips) : log_(log), clips_(clips) {}

MixerAudio::~MixerAudio() {
    if (worker_.joinable()) worker_.join();
    if (open_) {
        Mix_HaltChannel(-1);
        for (auto& [id, c] : chunks_) Mix_FreeChunk(c);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

bool MixerAudio::open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log_.warning(std::string("no sound: ") + SDL_GetError());
        return false;
    }
    // One channel: every clip is mono, so a stereo mix would only double each clip in memory (the music
    // loop is a megabyte) and the mixing work. SDL spreads the mix over the device's speakers.
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 1, 1024) != 0) {
        log_.warning(std::string("no sound: ") + Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    int freq = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&freq, &format, &channels);
    rate_ = freq > 0 ? freq : 44100;
    Mix_AllocateChannels(kChannels);
    Mix_ReserveChannels(kLoopChannels);
    open_ = true;
    // In the order the sounds give: the effects the first taps want before the long music loop.
    worker_ = std::thread([this] {
        for (const auto& id : clips_.ids()) {
            auto wav = encodeWav(clips_.clip(id, rate_));
            std::lock_guard<std::mutex> lock(madeLock_);
            made_.emplace_back(id, std::move(wav));
        }
        workerDone_.store(true, std::memory_order_release);
    });
    return true;
}

Mix_Chunk* MixerAudio::load(const std::vector<uint8_t>& wav) {
    SDL_RWops* rw = SDL_RWFromConstMem(wav.data(), int(wav.size()));
    Mix_Chunk* c = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!c) log_.warning(std::string("sound clip not loaded: ") + Mix_GetError());
    return c;
}

void MixerAudio::poll() {
    if (!open_) return;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> ready;
    {
        std::lock_guard<std::mutex> lock(madeLock_);
        ready.swap(made_);
    }
    for (auto& [id, wav] : ready) {
        if (Mix_Chunk* c = load(wav)) chunks_[id] = c;
        for (auto& [source, loop] : loops_)
            if (loop.clip == id) apply(source, loop);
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
    if (!open_) return;
    if (paused)
        Mix_Pause(-1);
    else
        Mix_Resume(-1);
}

void MixerAudio::playOneShot(const std::string& clip, float volume) {
    if (tee_) tee_->playOneShot(clip, volume);
    if (!open_) return;
    auto it = chunks_.find(clip);
    if (it == chunks_.end()) {
        if (std::find(warnedUnknown_.begin(), warnedUnknown_.end(), clip) == warnedUnknown_.end()) {
            warnedUnknown_.push_back(clip);
            log_.warning("no sound clip named \"" + clip + "\"");
        }
        return;
    }
    const int ch = Mix_PlayChannel(-1, it->second, 0);
    if (ch >= 0) Mix_Volume(ch, mixVolume(volume));
}

int MixerAudio::freeLoopChannel() const {
    for (int ch = 0; ch < kLoopChannels; ch++) {
        const bool taken = std::any_of(loops_.begin(), loops_.end(), [ch](auto& e) { return e.second.channel == ch; });
        if (!taken) return ch;
    }
    return -1;
}

void MixerAudio::setLoop(uint64_t source, const std::string& clip, bool playing, float volume) {
    if (tee_) tee_->setLoop(source, clip, playing, volume);
    Loop& l = loops_[source];
    if (l.clip != clip && l.channel >= 0 && open_) Mix_HaltChannel(l.channel);
    if (l.clip != clip) l.channel = -1;
    l.clip = clip;
    l.playing = playing;
    l.volume = volume;
    apply(source, l);
    if (!playing) loops_.erase(source);
}

void MixerAudio::apply(uint64_t, Loop& l) {
    if (!open_) return;
    if (!l.playing) {
        if (l.channel >= 0) Mix_HaltChannel(l.channel);
        l.channel = -1;
        return;
    }
    auto it = chunks_.find(l.clip);
    if (it == chunks_.end()) return;  // not made yet (music) or unknown: poll() starts it later
    // A loop that already plays only changes volume: music must run on across scene loads.
    if (l.channel >= 0 && Mix_Playing(l.channel)) {
        Mix_Volume(l.channel, mixVolume(l.volume));
        return;
    }
    if (l.channel < 0) l.channel = freeLoopChannel();
    if (l.channel < 0) {
        log_.warning("too many looping sounds; \"" + l.clip + "\" stays silent");
        return;
    }
    Mix_Volume(l.channel, mixVolume(l.volume));
    Mix_PlayChannel(l.channel, it->second, -1);
}

}  // namespace sdlwin
