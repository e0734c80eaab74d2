#include "scenes/sound_synth.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "scenes/cache_file.h"

namespace scenes::sound {
namespace {

constexpr double kPi = 3.14159265358979323846;

/// Sine by table: the music runs millions of oscillator samples and must be ready within moments of start.
float sine(double phase) {
    static const std::array<float, 4097> table = [] {
        std::array<float, 4097> t{};
        for (size_t i = 0; i < t.size(); i++) t[i] = float(std::sin(2 * kPi * double(i) / 4096.0));
        return t;
    }();
    // Phases never run below zero, so dropping the whole turns is a truncation (floor is a library call on
    // the baseline instruction set, and this runs for every oscillator sample).
    phase -= double(static_cast<long long>(phase));
    const double x = phase * 4096.0;
    const size_t i = size_t(x);
    const float f = float(x - double(i));
    return table[i] + (table[i + 1] - table[i]) * f;
}

double midiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

/// Deterministic white noise in [-1, 1].
struct Noise {
    uint32_t s = 0x1234567u;
    float next() {
        s ^= s << 13, s ^= s >> 17, s ^= s << 5;
        return float(s) / 2147483648.0f - 1.0f;
    }
};

/// Chamberlin state-variable filter; cutoff may change every sample.
struct Svf {
    float low = 0, band = 0;
    float bandpass(float in, float cutoffHz, float q, int sr) {
        const float f = 2.0f * float(std::sin(kPi * std::min(double(cutoffHz), sr / 6.5) / sr));
        low += f * band;
        const float high = in - low - q * band;
        band += f * high;
        return band;
    }
};

/// Float samples; a looping buffer wraps what runs past its end back onto its start.
struct Buf {
    int sr;
    bool wrap;
    std::vector<float> s;
    Buf(int rate, double seconds, bool loop) : sr(rate), wrap(loop), s(size_t(std::lround(seconds * rate)), 0.0f) {}
    void add(long i, float v) {
        const long n = long(s.size());
        if (wrap) i = ((i % n) + n) % n;
        if (i >= 0 && i < n) s[size_t(i)] += v;
    }
    long at(double t) const { return long(std::lround(t * sr)); }
};

/// A linear attack ramp to 1 over `attack` seconds, held at 1 until `hold` (no earlier than the attack's
/// end), then an exponential decay with time constant `tau`.
struct Envelope {
    double attack, hold, tau;
};
/// An effect's usual shape: the decay starts as the attack ends.
Envelope decay(double attack, double tau) { return {attack, attack, tau}; }

/// An envelope read one sample after the other from its start. The decay is one exp() where it begins and a
/// product per sample after that: the music runs millions of envelope samples.
class EnvelopeSteps {
public:
    EnvelopeSteps(const Envelope& e, int sr) : e_(e), sr_(sr), fall_(std::exp(-1.0 / (e.tau * sr))) {}
    /// The level at the next sample (the first call gives the level at time 0).
    float next() {
        const double t = double(k_++) / sr_;
        if (t < e_.attack) return float(t / e_.attack);
        if (t < e_.hold) return 1.0f;
        level_ = level_ < 0 ? std::exp(-(t - e_.hold) / e_.tau) : level_ * fall_;
        return float(level_);
    }

private:
    Envelope e_;
    int sr_;
    double fall_;
    double level_ = -1;  // below zero until the decay has begun
    long k_ = 0;
};

/// A tone whose frequency follows freq(t) (phase integrated, so sweeps stay smooth), with partials.
/// Samples are added where Buf::add would put them, but the looping buffer's wrap is carried along as the
/// index moves instead of being worked out by division for each sample.
template <class Freq>
void tone(Buf& b, double start, double dur, Freq freq, const Envelope& shape, float amp,
          std::initializer_list<std::pair<float, float>> partials = {{1.0f, 1.0f}}) {
    const long n = b.at(dur), size = long(b.s.size());
    long i = b.at(start);
    if (b.wrap && size > 0) i = ((i % size) + size) % size;
    EnvelopeSteps envelope(shape, b.sr);
    double phase = 0;
    for (long k = 0; k < n; k++, i++) {
        const double t = double(k) / b.sr;
        float v = 0;
        for (auto [mult, a] : partials) v += a * sine(phase * mult);
        const float level = envelope.next();
        if (b.wrap && i == size) i = 0;
        if (i >= 0 && i < size) b.s[size_t(i)] += v * level * amp;
        phase += freq(t) / b.sr;
    }
}

double expSweep(double from, double to, double t, double over) {
    const double u = std::clamp(t / over, 0.0, 1.0);
    return from * std::pow(to / from, u);
}

/// Scales to the peak and fades the last milliseconds, so an effect never clicks at its end.
Clip finish(Buf& b, float peak) {
    float m = 0;
    for (float v : b.s) m = std::max(m, std::fabs(v));
    const float g = m > 0 ? peak / m : 0;
    if (!b.wrap) {
        const size_t fade = std::min(b.s.size(), size_t(b.sr * 0.004));
        for (size_t i = 0; i < fade; i++) b.s[b.s.size() - 1 - i] *= float(i) / float(fade);
    }
    Clip c;
    c.sampleRate = b.sr;
    c.loop = b.wrap;
    c.samples.resize(b.s.size());
    for (size_t i = 0; i < b.s.size(); i++)
        c.samples[i] = int16_t(std::lround(std::clamp(b.s[i] * g, -1.0f, 1.0f) * 32767.0f));
    return c;
}

Clip click(int sr) {
    Buf b(sr, 0.06, false);
    tone(b, 0, 0.06, [](double) { return 2200.0; }, decay(0.0005, 0.010), 0.5f);
    tone(b, 0, 0.06, [](double) { return 3300.0; }, decay(0.0005, 0.006), 0.25f);
    Noise n;
    EnvelopeSteps edge(decay(0.0003, 0.003), sr);
    float prev = 0;
    for (long k = 0; k < b.at(0.02); k++) {
        const float x = n.next(), hp = x - prev;  // a crisp edge: differentiated noise
        prev = x;
        b.add(k, hp * 0.12f * edge.next());
    }
    return finish(b, 0.7f);
}

Clip dragback(int sr) {
    Buf b(sr, 0.25, false);
    tone(b, 0, 0.25, [](double t) { return expSweep(620, 260, t, 0.22); },
         decay(0.004, 0.09), 0.55f, {{1.0f, 1.0f}, {2.0f, 0.25f}});
    return finish(b, 0.7f);
}

Clip newdie(int sr) {
    Buf b(sr, 0.2, false);
    tone(b, 0, 0.2, [](double t) { return expSweep(380, 980, t, 0.08); },
         decay(0.002, 0.05), 0.5f, {{1.0f, 1.0f}, {2.0f, 0.15f}});
    return finish(b, 0.65f);
}

Clip placed(int sr) {
    Buf b(sr, 0.18, false);
    tone(b, 0, 0.18, [](double t) { return expSweep(170, 95, t, 0.1); },
         decay(0.001, 0.05), 0.8f);
    Noise n;
    float lp = 0;
    const float k = 1 - float(std::exp(-2 * kPi * 800.0 / sr));
    EnvelopeSteps thump(decay(0.0005, 0.015), sr);
    for (long i = 0; i < b.at(0.06); i++) {
        lp += k * (n.next() - lp);
        b.add(i, lp * 0.9f * thump.next());
    }
    return finish(b, 0.8f);
}

/// The merge, `semitones` higher: a chain's later steps climb by a whole tone each.
Clip mergeUp(int sr, double semitones) {
    // Three rising bell notes and a soft shimmer: the group becomes something better.
    Buf b(sr, 0.7, false);
    const double notes[] = {76, 79, 84, 88};
    for (int i = 0; i < 4; i++) {
        const double f = midiHz(notes[i] + semitones);
        const float amp = i == 3 ? 0.15f : 0.35f;
        tone(b, 0.07 * i, 0.7 - 0.07 * i, [f](double) { return f; },
             decay(0.002, 0.16), amp, {{1.0f, 1.0f}, {2.76f, 0.3f}, {5.4f, 0.08f}});
    }
    return finish(b, 0.75f);
}

Clip merge(int sr) { return mergeUp(sr, 0); }
Clip merge2(int sr) { return mergeUp(sr, 2); }
Clip merge3(int sr) { return mergeUp(sr, 4); }
Clip merge4(int sr) { return mergeUp(sr, 6); }
Clip merge5(int sr) { return mergeUp(sr, 8); }

Clip destroy(int sr) {
    Buf b(sr, 0.55, false);
    Noise n;
    Svf f;
    EnvelopeSteps crash(decay(0.003, 0.15), sr);
    for (long i = 0; i < b.at(0.55); i++) {
        const double t = double(i) / sr;
        const float cut = float(expSweep(4000, 300, t, 0.45));
        b.add(i, f.bandpass(n.next(), cut, 0.5f, sr) * 0.8f * crash.next());
    }
    tone(b, 0, 0.5, [](double t) { return expSweep(520, 130, t, 0.4); },
         decay(0.003, 0.12), 0.25f);
    return finish(b, 0.75f);
}

Clip swipe(int sr) {
    Buf b(sr, 0.32, false);
    Noise n;
    Svf f;
    const double dur = 0.32;
    for (long i = 0; i < b.at(dur); i++) {
        const double t = double(i) / sr;
        const float cut = float(expSweep(500, 3500, t, dur));
        const double w = std::sin(kPi * t / dur);
        b.add(i, f.bandpass(n.next(), cut, 0.7f, sr) * float(w * w));
    }
    return finish(b, 0.6f);
}

Clip music(int sr) {
    // Four bars at 80 beats a minute: Cmaj7, Am7, Fmaj7, G. A soft pad, a plucked arpeggio in eighths and a
    // round bass on beats one and three. Everything is added into a wrapping buffer, so the pad's release
    // and the last plucks ring on into the first bar and the loop has no seam.
    const double beat = 60.0 / 80.0, bar = beat * 4;
    Buf b(sr, bar * 4, true);
    const int chords[4][4] = {{60, 64, 67, 71}, {57, 60, 64, 67}, {53, 57, 60, 64}, {55, 59, 62, 67}};
    const int bass[4] = {36, 45, 41, 43};
    const int arp[8] = {0, 1, 2, 3, 2, 1, 2, 3};
    for (int c = 0; c < 4; c++) {
        const double t0 = bar * c;
        for (int k = 0; k < 4; k++) {
            for (double detune : {0.9985, 1.0015}) {
                const double f = midiHz(chords[c][k]) * detune;
                tone(b, t0, bar + 1.2, [f](double) { return f; },
                     Envelope{0.8, bar, 0.35},
                     0.045f, {{1.0f, 1.0f}, {3.0f, 0.12f}});
            }
        }
        for (int e = 0; e < 8; e++) {
            const double f = midiHz(chords[c][arp[e]] + 12);
            const float amp = e % 2 ? 0.065f : 0.09f;
            tone(b, t0 + e * beat * 0.5, 1.2, [f](double) { return f; },
                 decay(0.004, 0.3), amp, {{1.0f, 1.0f}, {2.0f, 0.25f}});
        }
        for (int h = 0; h < 2; h++) {
            const double f = midiHz(bass[c]);
            tone(b, t0 + h * beat * 2, 1.4, [f](double) { return f; }, decay(0.01, 0.5),
                 0.16f, {{1.0f, 1.0f}, {2.0f, 0.2f}});
        }
    }
    return finish(b, 0.45f);
}

using Maker = Clip (*)(int);
struct Entry {
    const char* id;
    Maker make;
    bool loops = false;  // what the clip's `loop` says; a kept file is read back only as the same kind
};
// Effects first, the music loop last: the window makes them in this order, and the first taps want effects.
const Entry kClips[] = {{"click", click},     {"dragback", dragback}, {"merge", merge}, {"newdie", newdie},
                        {"placed", placed},   {"destroy", destroy},   {"swipe", swipe}, {"merge2", merge2},
                        {"merge3", merge3},   {"merge4", merge4},     {"merge5", merge5}, {"music", music, true}};

constexpr scenes::cache::Label clipLabel(int sampleRate, bool loop) {
    return {{'c', 'l', 'i', 'p'}, uint32_t(sampleRate), loop ? 1u : 0u};
}

}  // namespace

const std::vector<std::string>& clipIds() {
    static const std::vector<std::string> ids = [] {
        std::vector<std::string> v;
        for (auto& e : kClips) v.push_back(e.id);
        return v;
    }();
    return ids;
}

bool isKnown(const std::string& id) {
    return std::any_of(std::begin(kClips), std::end(kClips), [&](const Entry& e) { return id == e.id; });
}

std::string SynthesizedClips::cachePath(const std::string& id, int sampleRate) const {
    if (cacheDir_.empty()) return "";
    sampleRate = std::clamp(sampleRate, 8000, 192000);
    for (auto& e : kClips)
        if (id == e.id)
            return cacheDir_ + "/" + e.id + "-v" + std::to_string(kSynthesisVersion) + "-" + std::to_string(sampleRate) +
                   ".pcm";
    return "";
}

Clip SynthesizedClips::clip(const std::string& id, int sampleRate) const {
    const int rate = std::clamp(sampleRate, 8000, 192000);
    const std::string path = cachePath(id, rate);
    if (path.empty()) return synthesize(id, rate);
    const bool loops = std::find_if(std::begin(kClips), std::end(kClips), [&](const Entry& e) { return id == e.id; })->loops;
    Clip c;
    // Straight into the clip's samples: the music loop is a megabyte, and a copy would double it for a while.
    const bool cached = cache::read(path, clipLabel(rate, loops), [&](size_t bytes) -> void* {
        if (bytes % sizeof(int16_t) != 0) return nullptr;
        c.samples.resize(bytes / sizeof(int16_t));
        return c.samples.data();
    });
    if (cached) {
        c.sampleRate = rate;
        c.loop = loops;
        return c;
    }
    c = synthesize(id, rate);
    cache::write(path, clipLabel(c.sampleRate, c.loop), c.samples.data(), c.samples.size() * sizeof(int16_t));
    return c;
}

Clip synthesize(const std::string& id, int sampleRate) {
    sampleRate = std::clamp(sampleRate, 8000, 192000);
    for (auto& e : kClips)
        if (id == e.id) return e.make(sampleRate);
    Clip empty;
    empty.sampleRate = sampleRate;
    return empty;
}

}  // namespace scenes::sound
