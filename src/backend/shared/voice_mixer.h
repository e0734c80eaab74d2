#pragma once
// The mixer of a back end that plays sound itself: a fixed set of voices, each playing a span of mono 16-bit
// samples once or looping, at its own volume, summed with saturation into the device's buffer. It knows no
// device and takes no lock: the window's MixerAudio runs mix() from SDL's audio callback and makes every
// other call with the device locked.
//
// The samples are not copied: a voice points into a clip that its owner keeps alive, unchanged, for as long
// as any voice may play it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace backend {

class VoiceMixer {
public:
    static constexpr int kVoices = 16;
    /// Voices 0 .. kLoopVoices-1 are kept for looping sources; one-shots share the rest.
    static constexpr int kLoopVoices = 2;
    /// A voice's volume is fixed point: kFullVolume plays the samples as they are.
    static constexpr int kFullVolume = 256;

    /// `volume` from 0 to 1 in the mixer's fixed point (clamped).
    static int level(float volume);

    /// Starts `clip` once on a free shared voice; the voice, or -1 when every shared voice is busy (the
    /// sound is dropped: a playing effect is never cut short for a new one).
    int playOneShot(std::span<const int16_t> clip, float volume);
    /// Starts `clip` looping from its start on `voice`, one of the loop voices.
    void playLoop(int voice, std::span<const int16_t> clip, float volume);
    void setVolume(int voice, float volume);
    void stop(int voice);
    /// A paused mixer gives silence and keeps every voice where it was.
    void setPaused(bool paused) { paused_ = paused; }

    bool playing(int voice) const { return !voices_[size_t(voice)].clip.empty(); }
    int volume(int voice) const { return voices_[size_t(voice)].volume; }
    /// The samples the voice plays (empty when free): the very buffer it was given.
    std::span<const int16_t> clip(int voice) const { return voices_[size_t(voice)].clip; }
    bool paused() const { return paused_; }
    /// The voices that play now, loops included.
    int playingCount() const;

    /// Fills `out` with the next samples of every playing voice; voices that end are freed.
    void mix(std::span<int16_t> out);

private:
    struct Voice {
        std::span<const int16_t> clip;  // empty: the voice is free
        size_t pos = 0;
        int volume = kFullVolume;
        bool loop = false;
    };
    /// Adds the voice's next samples to `acc` and advances it.
    static void add(Voice& v, std::span<int32_t> acc);

    std::array<Voice, kVoices> voices_{};
    bool paused_ = false;
};

}  // namespace backend
