#include "backend/shared/voice_mixer.h"

#include <algorithm>
#include <cmath>

namespace backend {

int VoiceMixer::level(float volume) { return int(std::lround(std::clamp(volume, 0.0f, 1.0f) * kFullVolume)); }

int VoiceMixer::playOneShot(std::span<const int16_t> clip, float volume) {
    if (clip.empty()) return -1;
    for (int i = kLoopVoices; i < kVoices; i++) {
        if (playing(i)) continue;
        voices_[size_t(i)] = Voice{clip, 0, level(volume), false};
        return i;
    }
    return -1;
}

void VoiceMixer::playLoop(int voice, std::span<const int16_t> clip, float volume) {
    voices_[size_t(voice)] = Voice{clip, 0, level(volume), true};
}

void VoiceMixer::setVolume(int voice, float volume) { voices_[size_t(voice)].volume = level(volume); }

void VoiceMixer::stop(int voice) { voices_[size_t(voice)] = Voice{}; }

int VoiceMixer::playingCount() const {
    return int(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.clip.empty(); }));
}

void VoiceMixer::add(Voice& v, std::span<int32_t> acc) {
    size_t done = 0;
    while (done < acc.size() && !v.clip.empty()) {
        // One straight run up to the clip's end or the buffer's; a loop then carries on at its first sample,
        // so the seam is exactly the clip's own last-to-first step.
        const size_t run = std::min(acc.size() - done, v.clip.size() - v.pos);
        const int16_t* in = v.clip.data() + v.pos;
        int32_t* o = acc.data() + done;
        const int32_t vol = v.volume;
        for (size_t i = 0; i < run; i++) o[i] += (int32_t(in[i]) * vol) >> 8;
        done += run;
        v.pos += run;
        if (v.pos == v.clip.size()) {
            if (v.loop)
                v.pos = 0;
            else
                v = Voice{};
        }
    }
}

void VoiceMixer::mix(std::span<int16_t> out) {
    static_assert(kFullVolume == 1 << 8, "add() scales by a shift of 8");
    if (paused_) {
        std::fill(out.begin(), out.end(), int16_t(0));
        return;
    }
    // In blocks, so that the sum has headroom (int32) without a buffer the size of the device's.
    constexpr size_t kBlock = 512;
    std::array<int32_t, kBlock> acc;
    for (size_t start = 0; start < out.size(); start += kBlock) {
        const size_t n = std::min(kBlock, out.size() - start);
        std::span<int32_t> block(acc.data(), n);
        std::fill(block.begin(), block.end(), 0);
        for (Voice& v : voices_)
            if (!v.clip.empty()) add(v, block);
        for (size_t i = 0; i < n; i++) out[start + i] = int16_t(std::clamp<int32_t>(acc[i], INT16_MIN, INT16_MAX));
    }
}

}  // namespace backend
