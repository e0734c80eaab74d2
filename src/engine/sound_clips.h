#pragma once
// Where the samples of a sound clip come from. Audio sources name clips by id only; a back end that mixes
// them asks the build's sounds for each id at its device's sample rate. main hands the sounds over, so the
// back end needs no scene content.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

/// 16-bit mono PCM.
struct SoundClip {
    int sampleRate = 44100;
    bool loop = false;  ///< its end runs seamlessly into its start
    std::vector<int16_t> samples;

    double seconds() const { return sampleRate > 0 ? double(samples.size()) / sampleRate : 0; }
};

class SoundClips {
public:
    virtual ~SoundClips() = default;
    /// Every clip id there is, in the order a back end should make them: the short clips that the first taps
    /// want come first, long loops last.
    virtual const std::vector<std::string>& ids() const = 0;
    /// The clip for `id` at `sampleRate`; an unknown id gives an empty clip. Called from a worker thread,
    /// so it must not touch shared state.
    virtual SoundClip clip(const std::string& id, int sampleRate) const = 0;
};

}  // namespace engine
