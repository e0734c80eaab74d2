#pragma once
// One seedable uniform source for the whole run: the driver and the tests seed it, so a seeded run is
// repeatable frame for frame.
#include <cstdint>
#include <random>
#include <sstream>
#include <string>

namespace engine {

class Random {
public:
    explicit Random(uint64_t seed = 0x5eed) : gen_(seed) {}
    void seed(uint64_t s) { gen_.seed(s); }
    /// The whole state of the source as text (numbers separated by spaces): setState of it makes the source
    /// draw the same sequence from there on.
    std::string state() const {
        std::ostringstream out;
        out << gen_;
        return out.str();
    }
    /// False (the source unchanged) when the text is not such a state.
    bool setState(const std::string& text) {
        std::istringstream in(text);
        std::mt19937_64 g;
        in >> g;
        if (in.fail() || !(in >> std::ws).eof()) return false;
        gen_ = g;
        return true;
    }
    /// Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int range(int minInclusive, int maxExclusive) {
        if (maxExclusive <= minInclusive) return minInclusive;
        return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(gen_);
    }
    /// Uniform float in [0, 1).
    float value() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(gen_); }
    float range(float lo, float hi) { return lo + (hi - lo) * value(); }

private:
    std::mt19937_64 gen_;
};

}  // namespace engine
