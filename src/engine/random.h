#pragma once
// One seedable uniform source for the whole run: the driver and the tests seed it, so a seeded run is
// repeatable frame for frame.
//
// The generator (the 64-bit Mersenne Twister), its draws and the text of its state are all our own code
// rather than the standard library's, whose distributions and state text differ between libraries: a
// record made by the desktop build must replay in the browser build and the other way round. They give
// exactly what GCC's library gave for the same seed, so every record and seeded run made before still
// replays.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

class Random {
public:
    explicit Random(uint64_t seed = 0x5eed) { this->seed(seed); }
    void seed(uint64_t s);
    /// The whole state of the source as text (numbers separated by spaces): setState of it makes the source
    /// draw the same sequence from there on.
    std::string state() const;
    /// False (the source unchanged) when the text is not such a state, nor one compactState() wrote.
    bool setState(const std::string& text);
    /// The same state in a few bytes when the source was seeded with seed() and has drawn on from there
    /// ("seed S drawn N": reseeded and N words drawn again by setState); the whole state() otherwise. What a
    /// saved game keeps, written at every save: the whole state is 6 KB.
    std::string compactState() const;
    /// Whether two state texts (either form) give the same draws from here on.
    static bool sameDraws(const std::string& a, const std::string& b);

    /// The next 64 random bits: uniform over every uint64_t.
    uint64_t bits() {
        if (pos_ >= kWords) refill();
        uint64_t z = words_[pos_++];
        z ^= (z >> 29) & 0x5555555555555555u;
        z ^= (z << 17) & 0x71d67fffeda60000u;
        z ^= (z << 37) & 0xfff7eee000000000u;
        z ^= z >> 43;
        return z;
    }
    /// Uniform integer in [0, bound); 0 when bound is 0.
    uint64_t below(uint64_t bound) { return bound == 0 ? 0 : scaled(bound); }
    /// Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int range(int minInclusive, int maxExclusive) {
        if (maxExclusive <= minInclusive) return minInclusive;
        const uint64_t span = uint64_t(int64_t(maxExclusive) - int64_t(minInclusive));
        return int(int64_t(minInclusive) + int64_t(scaled(span)));
    }
    /// Uniform float in [0, 1).
    float value() {
        // One word, rounded to the nearest float and scaled into [0, 1]; the few words that round up to
        // 2^64 give the float just below 1.
        const float v = float(bits()) / 18446744073709551616.0f;
        return v < 1.0f ? v : 0x1.fffffep-1f;
    }
    float range(float lo, float hi) { return lo + (hi - lo) * value(); }

private:
    static constexpr size_t kWords = 312;

    /// Uniform in [0, span) for span >= 1, without division on nearly every draw: the high half of the
    /// 128-bit product word × span, redrawn only while the low half falls in the few values that would
    /// make some results likelier than others (Lemire, "Fast Random Integer Generation in an Interval").
    uint64_t scaled(uint64_t span) {
        uint64_t high = 0, low = 0;
        multiply(bits(), span, high, low);
        if (low < span) {
            const uint64_t threshold = (0 - span) % span;
            while (low < threshold) multiply(bits(), span, high, low);
        }
        return high;
    }
    /// a × b as two 64-bit halves, from 32-bit pieces so no 128-bit type is needed.
    static void multiply(uint64_t a, uint64_t b, uint64_t& high, uint64_t& low) {
        const uint64_t aLo = a & 0xffffffffu, aHi = a >> 32, bLo = b & 0xffffffffu, bHi = b >> 32;
        const uint64_t ll = aLo * bLo, lh = aLo * bHi, hl = aHi * bLo, hh = aHi * bHi;
        const uint64_t middle = (ll >> 32) + (lh & 0xffffffffu) + (hl & 0xffffffffu);
        low = (middle << 32) | (ll & 0xffffffffu);
        high = hh + (lh >> 32) + (hl >> 32) + (middle >> 32);
    }
    /// The next 312 words of the twister.
    void refill();
    /// The whole state with a spent block drawn anew, so two states that draw the same compare equal.
    void settle() {
        if (pos_ >= kWords) refill();
    }

    std::array<uint64_t, kWords> words_{};
    size_t pos_ = kWords;  ///< the next word to temper; kWords: refill first
    /// The seed the source was last seeded with, when no setState of a whole state came since, and the
    /// blocks drawn since: what compactState() writes.
    bool seeded_ = false;
    uint64_t origin_ = 0;
    uint64_t refills_ = 0;
};

}  // namespace engine
