#pragma once
// RIFF/WAVE file images: how the mixer hands a clip's samples to SDL2_mixer, which loads them from memory.
#include <cstdint>
#include <vector>

#include "engine/sound_clips.h"

namespace sdlwin {

/// The clip as a WAVE file image (PCM, 16 bits, mono, at the clip's sample rate).
std::vector<uint8_t> encodeWav(const engine::SoundClip& clip);

}  // namespace sdlwin
