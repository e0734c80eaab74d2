/*
 * Lays a clip out in one buffer, a 44-byte header and then its samples, through helpers that store
 * the low byte first whatever the host's byte order.
 */
#include "backend/sdl/wav.h"

#include <cstring>

namespace sdlwin {
namespace {

void put16(uint8_t* o, uint16_t v) {
    o[0] = uint8_t(v & 0xff);
    o[1] = uint8_t(v >> 8);
}
void put32(uint8_t* o, uint32_t v) {
    for (int i = 0; i < 4; i++) o[i] = uint8_t((v >> (8 * i)) & 0xff);
}

}  // namespace

std::vector<uint8_t> encodeWav(const engine::SoundClip& clip) {
    const uint32_t data = uint32_t(clip.samples.size() * 2);
    std::vector<uint8_t> o(44 + size_t(data));
    uint8_t* h = o.data();
    std::memcpy(h, "RIFF", 4);
    // The RIFF size leaves out the 8 bytes up to its own end: 44 + data - 8.
    put32(h + 4, 36 + data);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);
    put16(h + 20, 1);  // PCM
    put16(h + 22, 1);  // mono
    put32(h + 24, uint32_t(clip.sampleRate));
    put32(h + 28, uint32_t(clip.sampleRate) * 2);
    put16(h + 32, 2);
    put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, data);
    // The cast keeps the bit pattern: -2 becomes 0xfffe, stored as fe ff.
    for (size_t i = 0; i < clip.samples.size(); i++) put16(h + 44 + 2 * i, uint16_t(clip.samples[i]));
    return o;
}

}  // namespace sdlwin
