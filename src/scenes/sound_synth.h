#pragma once
// The game's sounds, synthesised by code: the seven effects and the music loop, as 16-bit mono PCM.
// Pure code: the window back end hands the clips to its mixer; tests read the samples. The same id always
// gives the same samples.
//
// Ids (shared with the scene data): "click", "dragback", "merge", "newdie", "placed", "destroy", "swipe",
// "music" (a loop: its end runs seamlessly into its start).
#include <cstdint>
#include <string>
#include <vector>

namespace scenes::sound {

struct Clip {
    int sampleRate = 44100;
    bool loop = false;
    std::vector<int16_t> samples;  ///< mono

    double seconds() const { return sampleRate > 0 ? double(samples.size()) / sampleRate : 0; }
};

const std::vector<std::string>& clipIds();
bool isKnown(const std::string& id);

/// The clip for `id` at `sampleRate` (8000 … 192000). Unknown ids give an empty clip.
Clip synthesize(const std::string& id, int sampleRate = 44100);

/// The clip as a RIFF/WAVE file image (PCM, 16 bits, mono), which any mixer can load from memory.
std::vector<uint8_t> encodeWav(const Clip& clip);

}  // namespace scenes::sound
