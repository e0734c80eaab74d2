#include "engine/random.h"

#include <charconv>
#include <string_view>

namespace engine {

namespace {

constexpr size_t kShift = 156;  // the twister's middle offset
constexpr uint64_t kMatrix = 0xb5026f5aa96619e9u;
/// compactState() writes the whole state past this many draws: drawing them again takes about a second.
constexpr uint64_t kMostCompactDraws = uint64_t(1) << 28;
constexpr uint64_t kUpper = ~uint64_t(0) << 31, kLower = ~kUpper;

/// The characters the state text may have between its numbers, whatever the locale.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

void Random::seed(uint64_t s) {
    seeded_ = true;
    origin_ = s;
    refills_ = 0;
    words_[0] = s;
    for (size_t i = 1; i < kWords; ++i) {
        const uint64_t x = words_[i - 1];
        words_[i] = (x ^ (x >> 62)) * 6364136223846793005u + i;
    }
    pos_ = kWords;
}

void Random::refill() {
    auto twist = [](uint64_t upper, uint64_t lower, uint64_t far) {
        const uint64_t y = (upper & kUpper) | (lower & kLower);
        return far ^ (y >> 1) ^ ((y & 1) ? kMatrix : 0);
    };
    for (size_t k = 0; k < kWords - kShift; ++k) words_[k] = twist(words_[k], words_[k + 1], words_[k + kShift]);
    for (size_t k = kWords - kShift; k < kWords - 1; ++k)
        words_[k] = twist(words_[k], words_[k + 1], words_[k + kShift - kWords]);
    words_[kWords - 1] = twist(words_[kWords - 1], words_[0], words_[kShift - 1]);
    pos_ = 0;
    ++refills_;
}

// The text is the 312 words in decimal, each followed by one space, then the position of the next word
// (0 to 312): the layout of every record's seed line so far, which must keep reading the same.
std::string Random::state() const {
    std::string out;
    out.reserve(kWords * 21 + 3);
    char digits[24];
    for (uint64_t w : words_) {
        const auto end = std::to_chars(digits, digits + sizeof digits, w).ptr;
        out.append(digits, end);
        out += ' ';
    }
    const auto end = std::to_chars(digits, digits + sizeof digits, uint64_t(pos_)).ptr;
    out.append(digits, end);
    return out;
}

std::string Random::compactState() const {
    const uint64_t drawn = refills_ * kWords + pos_ - kWords;
    if (!seeded_ || drawn > kMostCompactDraws) return state();
    return "seed " + std::to_string(origin_) + " drawn " + std::to_string(drawn);
}

bool Random::sameDraws(const std::string& a, const std::string& b) {
    Random x, y;
    if (!x.setState(a) || !y.setState(b)) return false;
    x.settle();
    y.settle();
    return x.words_ == y.words_ && x.pos_ == y.pos_;
}

bool Random::setState(const std::string& text) {
    if (text.rfind("seed ", 0) == 0) {
        // "seed S drawn N": S and N plain decimal, one space apart.
        uint64_t s = 0, drawn = 0;
        const char* at = text.data() + 5;
        const char* const end = text.data() + text.size();
        auto [next, error] = std::from_chars(at, end, s);
        static constexpr char kDrawn[] = " drawn ";
        if (error != std::errc() || size_t(end - next) <= sizeof kDrawn - 1 ||
            std::string_view(next, sizeof kDrawn - 1) != kDrawn)
            return false;
        at = next + sizeof kDrawn - 1;
        const auto counted = std::from_chars(at, end, drawn);
        if (counted.ec != std::errc() || counted.ptr != end) return false;
        // Drawn again word block by word block: a count beyond what compactState() writes (a damaged
        // entry) is refused rather than spun through.
        if (drawn > kMostCompactDraws) return false;
        seed(s);
        if (drawn > 0) {
            const uint64_t blocks = (drawn + kWords - 1) / kWords;  // at least one: the first draw refills
            for (uint64_t i = 0; i < blocks; ++i) refill();
            pos_ = size_t(drawn - (blocks - 1) * kWords);
        }
        return true;
    }
    // Plain decimal numbers (no sign) apart by blanks, with blanks allowed around them; a word must fit in 64
    // bits and the position must be one the generator can be at.
    std::array<uint64_t, kWords> words{};
    uint64_t pos = 0;
    const char* at = text.data();
    const char* const end = at + text.size();
    for (size_t i = 0; i <= kWords; ++i) {
        while (at != end && isBlank(*at)) ++at;
        uint64_t v = 0;
        const auto [next, error] = std::from_chars(at, end, v);
        if (error != std::errc() || (next != end && !isBlank(*next))) return false;
        at = next;
        (i < kWords ? words[i] : pos) = v;
    }
    while (at != end && isBlank(*at)) ++at;
    if (at != end || pos > kWords) return false;
    words_ = words;
    pos_ = size_t(pos);
    seeded_ = false;
    return true;
}

}  // namespace engine
