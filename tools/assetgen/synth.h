#pragma once
// A small offline synthesiser for the game's effects and music: oscillators, a
// plucked string, FM, filtered noise, a reverb, WAV and MP3 writers. Everything is
// deterministic: noise comes from seeded generators, never from the clock.
#include <QString>
#include <cstdint>
#include <vector>

namespace synth {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

using Mono = std::vector<float>;

struct Stereo {
    Mono l, r;
    void ensure(std::size_t n)
    {
        if (l.size() < n) {
            l.resize(n, 0.f);
            r.resize(n, 0.f);
        }
    }
    std::size_t size() const { return l.size(); }
};

// xorshift64*: the same numbers on every machine and compiler.
class Rand {
public:
    explicit Rand(std::uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) { next(); }
    std::uint64_t next()
    {
        s_ ^= s_ >> 12;
        s_ ^= s_ << 25;
        s_ ^= s_ >> 27;
        return s_ * 0x2545F4914F6CDD1Dull;
    }
    double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    float noise() { return static_cast<float>(uniform() * 2.0 - 1.0); }
    int below(int n) { return static_cast<int>(uniform() * n); }
    bool chance(double p) { return uniform() < p; }

private:
    std::uint64_t s_;
};

double midi_hz(double note);
inline std::size_t samples(double seconds)
{
    return seconds <= 0 ? 0 : static_cast<std::size_t>(seconds * kRate + 0.5);
}

// Table sine, phase in cycles.
float sine(double cycles);

// RBJ biquad.
class Biquad {
public:
    enum Kind {
        LowPass,
        HighPass,
        BandPass,
        Peak
    };
    Biquad(Kind kind, double freq, double q, double gain_db = 0);
    float operator()(float x)
    {
        const float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
    void run(Mono& v)
    {
        for (float& s : v)
            s = (*this)(s);
    }

private:
    float b0, b1, b2, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

// One partial of an additive voice: frequency ratio, level, decay time in seconds
// (0 = sustains for the note's length).
struct Partial {
    double ratio, level, decay;
};

struct Envelope {
    double attack = 0.005, release = 0.08;
};

// Additive voice with optional vibrato (rate Hz, depth in semitones, delay s).
Mono additive(double hz, double seconds, const std::vector<Partial>& partials, Envelope env, double vib_rate = 0,
              double vib_depth = 0, double vib_delay = 0.25);
// Karplus-Strong plucked string. decay: seconds to -60 dB; brightness 0..1; position
// 0..0.5 is where it is plucked (a comb on the excitation).
Mono pluck(double hz, double seconds, double decay, double brightness, double position, Rand& rng);
// Two-operator FM: modulation index falls from index0 to index1 with time constant index_tau.
Mono fm(double hz, double seconds, double ratio, double index0, double index1, double index_tau, double amp_decay,
        Envelope env);
// Band-limited noise burst with attack and exponential decay (time constant).
Mono noise(double seconds, double attack, double tau, Biquad::Kind kind, double freq, double q, Rand& rng);
// Sine whose pitch glides exponentially from hz0 to hz1 with time constant glide_tau.
Mono sweep(double hz0, double hz1, double glide_tau, double seconds, double tau);

void mix(Mono& into, const Mono& v, std::size_t at, float gain);
void mix(Stereo& into, const Mono& v, std::size_t at, float gain, float pan);
void scale(Mono& v, float g);
// Raised-cosine fade in over the first `in` seconds and out over the last `out` seconds.
void fade(Mono& v, double in, double out);
void fade(Stereo& v, double in, double out);
float peak(const Mono& v);
float peak(const Stereo& v);
double rms(const Stereo& v);
// Scales `v` to an RMS of `rms_db` dBFS over its whole length, or less where its peak
// would pass `peak_db`.
void level(Mono& v, double rms_db, double peak_db);

// Freeverb-style stereo room; returns the wet signal only.
Stereo reverb(const Stereo& in, double room, double damp, double width);

bool write_wav(const QString& path, const Mono& v);
// 128 kbit/s stereo MP3 through libmp3lame.
bool write_mp3(const QString& path, const Stereo& v, int kbps = 128);

} // namespace synth
