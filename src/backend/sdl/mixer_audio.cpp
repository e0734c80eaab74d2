#include "backend/sdl/mixer_audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "backend/sdl/wav.h"
#include "engine/log.h"

namespace sdlwin {
namespace {

constexpr int kChannels = 16;
constexpr int kLoopChannels = 2;  // channels 0 and 1 are kept for looping sources

int mixVolume(float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

#if defined(_WIN32)
constexpr const char* kMixerFile = "SDL2_mixer.dll";
#elif defined(__APPLE__)
constexpr const char* kMixerFile = "libSDL2_mixer-2.0.0.dylib";
#else
constexpr const char* kMixerFile = "libSDL2_mixer-2.0.so.0";
#endif

}  // namespace

/// The calls of SDL2_mixer this file makes, found in the library once it is opened.
struct MixerLibrary {
    int (*OpenAudio)(int, Uint16, int, int);
    int (*QuerySpec)(int*, Uint16*, int*);
    int (*AllocateChannels)(int);
    int (*ReserveChannels)(int);
    void (*CloseAudio)();
    int (*HaltChannel)(int);
    Mix_Chunk* (*LoadWAV_RW)(SDL_RWops*, int);
    void (*FreeChunk)(Mix_Chunk*);
    int (*PlayChannelTimed)(int, Mix_Chunk*, int, int);
    int (*Volume)(int, int);
    int (*Playing)(int);
    void (*Pause)(int);
    void (*Resume)(int);

    /// The library, opened at the first call and kept for the rest of the run; null (SDL_GetError says
    /// why) when it or one of its calls is missing.
    static const MixerLibrary* get() {
        static const MixerLibrary* lib = [] {
            static MixerLibrary l{};
            void* so = SDL_LoadObject(kMixerFile);
            if (!so) return static_cast<const MixerLibrary*>(nullptr);
            bool all = true;
            auto find = [&](auto& fn, const char* name) {
                fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(SDL_LoadFunction(so, name));
                all = all && fn;
            };
            find(l.OpenAudio, "Mix_OpenAudio");
            find(l.QuerySpec, "Mix_QuerySpec");
            find(l.AllocateChannels, "Mix_AllocateChannels");
            find(l.ReserveChannels, "Mix_ReserveChannels");
            find(l.CloseAudio, "Mix_CloseAudio");
            find(l.HaltChannel, "Mix_HaltChannel");
            find(l.LoadWAV_RW, "Mix_LoadWAV_RW");
            find(l.FreeChunk, "Mix_FreeChunk");
            find(l.PlayChannelTimed, "Mix_PlayChannelTimed");
            find(l.Volume, "Mix_Volume");
            find(l.Playing, "Mix_Playing");
            find(l.Pause, "Mix_Pause");
            find(l.Resume, "Mix_Resume");
            return all ? static_cast<const MixerLibrary*>(&l) : nullptr;
        }();
        return lib;
    }
};

MixerAudio::MixerAudio(engine::Log& log, const engine::SoundClips& clips) : log_(log), clips_(clips) {}

MixerAudio::~MixerAudio() {
    if (worker_.joinable()) worker_.join();
    if (open_) {
        mix_->HaltChannel(-1);
        for (auto& [id, c] : chunks_) mix_->FreeChunk(c);
        mix_->CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

bool MixerAudio::open() {
    mix_ = MixerLibrary::get();
    if (!mix_) {
        log_.warning(std::string("no sound: cannot load ") + kMixerFile + ": " + SDL_GetError());
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log_.warning(std::string("no sound: ") + SDL_GetError());
        return false;
    }
    // One channel: every clip is mono, so a stereo mix would only double each clip in memory (the music
    // loop is a megabyte) and the mixing work. SDL spreads the mix over the device's speakers.
    if (mix_->OpenAudio(44100, AUDIO_S16SYS, 1, 1024) != 0) {
        log_.warning(std::string("no sound: ") + Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    int freq = 0, channels = 0;
    Uint16 format = 0;
    mix_->QuerySpec(&freq, &format, &channels);
    rate_ = freq > 0 ? freq : 44100;
    mix_->AllocateChannels(kChannels);
    mix_->ReserveChannels(kLoopChannels);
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
    Mix_Chunk* c = rw ? mix_->LoadWAV_RW(rw, 1) : nullptr;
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
        mix_->Pause(-1);
    else
        mix_->Resume(-1);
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
    const int ch = mix_->PlayChannelTimed(-1, it->second, 0, -1);
    if (ch >= 0) mix_->Volume(ch, mixVolume(volume));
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
    if (l.clip != clip && l.channel >= 0 && open_) mix_->HaltChannel(l.channel);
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
        if (l.channel >= 0) mix_->HaltChannel(l.channel);
        l.channel = -1;
        return;
    }
    auto it = chunks_.find(l.clip);
    if (it == chunks_.end()) return;  // not made yet (music) or unknown: poll() starts it later
    // A loop that already plays only changes volume: music must run on across scene loads.
    if (l.channel >= 0 && mix_->Playing(l.channel)) {
        mix_->Volume(l.channel, mixVolume(l.volume));
        return;
    }
    if (l.channel < 0) l.channel = freeLoopChannel();
    if (l.channel < 0) {
        log_.warning("too many looping sounds; \"" + l.clip + "\" stays silent");
        return;
    }
    mix_->Volume(l.channel, mixVolume(l.volume));
    mix_->PlayChannelTimed(l.channel, it->second, -1, -1);
}

}  // namespace sdlwin
