#pragma once
// The game's sounds, synthesised by code: the seven effects and the music loop, as 16-bit mono PCM.
// Pure code: the window back end gets them as engine::SoundClips from main and hands them to its mixer;
// tests read the samples. The same id always gives the same samples.
//
// Ids (shared with the scene data): "click", "dragback", "merge", "newdie", "placed", "destroy", "swipe",
// "music" (a loop: its end runs seamlessly into its start).
#include <string>
#include <vector>

#include "engine/sound_clips.h"

namespace scenes::sound {

using Clip = engine::SoundClip;

const std::vector<std::string>& clipIds();
bool isKnown(const std::string& id);

/// The clip for `id` at `sampleRate` (8000 … 192000). Unknown ids give an empty clip.
Clip synthesize(const std::string& id, int sampleRate = 44100);

/// The clips as the back end asks for them. Given a cache folder, the clips (the music loop is most of a
/// start's work, the effects the rest) are made once and kept there, one file per clip, sample rate and
/// version of the synthesis (kSynthesisVersion, raised whenever a clip's samples change). A file that does
/// not read back whole and unchanged is ignored and made again; a folder that cannot be written only costs
/// the synthesis.
class SynthesizedClips : public engine::SoundClips {
public:
    SynthesizedClips() = default;
    explicit SynthesizedClips(std::string cacheDir) : cacheDir_(std::move(cacheDir)) {}
    const std::vector<std::string>& ids() const override { return clipIds(); }
    Clip clip(const std::string& id, int sampleRate) const override;

    /// Where the clip is kept, or "" when it is not (no cache folder, or an unknown id).
    std::string cachePath(const std::string& id, int sampleRate) const;

private:
    std::string cacheDir_;
};

/// Raised whenever the synthesis of any kept clip changes, so no old file is ever read for a new clip.
inline constexpr int kSynthesisVersion = 1;

}  // namespace scenes::sound
