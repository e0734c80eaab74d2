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

/// The clips as the back end asks for them.
class SynthesizedClips : public engine::SoundClips {
public:
    const std::vector<std::string>& ids() const override { return clipIds(); }
    Clip clip(const std::string& id, int sampleRate) const override { return synthesize(id, sampleRate); }
};

}  // namespace scenes::sound
