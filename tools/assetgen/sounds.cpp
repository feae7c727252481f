// The eight effects, synthesised: 16-bit PCM mono WAV at 44.1 kHz, each as loud as the
// others (RMS -20 dBFS, or as near as peaks at -3 dBFS allow: a click or a riffle is
// mostly silence). QSoundEffect plays exactly this format, so the game needs no decoding.
#include <QDir>
#include <algorithm>
#include <cmath>
#include <functional>

#include "assetgen.h"
#include "synth.h"

namespace assetgen {

namespace {

using namespace synth;

constexpr double kEffectRmsDb = -20.0;
constexpr double kEffectPeakDb = -3.0;

// A soft click: a tiny damped knock of a plastic key, no sharp edge.
Mono button()
{
    Rand rng(11);
    Mono v(samples(0.09), 0.f);
    mix(v, noise(0.03, 0.0008, 0.004, Biquad::BandPass, 3200, 1.2, rng), 0, 0.5f);
    mix(v, additive(1750, 0.02, {{1, 1, 0.006}, {2.7, 0.3, 0.003}}, {0.0005, 0.01}), 0, 0.6f);
    mix(v, additive(420, 0.05, {{1, 1, 0.012}}, {0.001, 0.02}), 0, 0.5f);
    return v;
}

// A riffle: a few dozen card edges slapping down, fast in the middle, then the
// soft whoosh of the halves bridging together.
Mono shuffle()
{
    Rand rng(22);
    Mono v(samples(0.95), 0.f);
    double t = 0.02;
    for (int i = 0; i < 44; ++i) {
        const double x = i / 43.0;
        const double gap = 0.006 + 0.012 * (1 - std::sin(kPi * x)); // quick in the middle
        const double f = rng.range(2200, 4200);
        Mono tick = noise(0.02, 0.0005, rng.range(0.002, 0.004), Biquad::BandPass, f, 1.5, rng);
        mix(v, tick, samples(t), static_cast<float>(rng.range(0.5, 1.0) * (0.6 + 0.4 * std::sin(kPi * x))));
        t += gap + rng.range(0, 0.004);
    }
    Mono whoosh = noise(0.35, 0.12, 0.1, Biquad::BandPass, 1400, 0.7, rng);
    mix(v, whoosh, samples(t - 0.05), 0.35f);
    mix(v, noise(0.05, 0.001, 0.01, Biquad::LowPass, 900, 0.7, rng), samples(t + 0.2), 0.5f);
    return v;
}

// An alarm, polite: two soft tones taking turns, three times. One oscillator glides
// from tone to tone and dips its level there, so no change of tone clicks.
Mono alarm()
{
    const double tone_length = 0.145, glide = 0.014;
    const int tones = 6;
    const std::size_t n = samples(tones * tone_length);
    Mono v(n, 0.f);
    const double hz[2] = {880.0, 659.25};
    const std::pair<double, float> partials[] = {{1, 1.f}, {2, 0.25f}, {3, 0.12f}};
    double phase = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const int k = std::min(tones - 1, static_cast<int>(t / tone_length));
        // Where this tone began, the glide from the last one (raised cosine, 0 to 1).
        const double since = t - k * tone_length;
        const double x = k > 0 && since < glide ? since / glide : 1.0;
        const double ease = 0.5 - 0.5 * std::cos(kPi * x);
        const double f = k > 0 ? hz[(k - 1) % 2] + (hz[k % 2] - hz[(k - 1) % 2]) * ease : hz[0];
        phase += f / kRate;
        const float dip = static_cast<float>(1.0 - 0.45 * std::sin(kPi * x));
        float s = 0;
        for (const auto& [ratio, level] : partials)
            s += level * sine(phase * ratio);
        v[i] = s * dip;
    }
    fade(v, 0.012, 0.06);
    return v;
}

// A card turned up: a short swish of the card through the air, then the snap on the cloth.
Mono card()
{
    Rand rng(44);
    Mono v(samples(0.2), 0.f);
    mix(v, noise(0.09, 0.06, 0.02, Biquad::BandPass, 2500, 0.8, rng), 0, 0.45f);
    mix(v, noise(0.05, 0.0005, 0.008, Biquad::BandPass, 1800, 1.0, rng), samples(0.07), 1.f);
    mix(v, additive(260, 0.05, {{1, 1, 0.015}}, {0.001, 0.02}), samples(0.07), 0.35f);
    return v;
}

// A red pencil drawing the cross: two strokes of graphite grain across paper, 0.6 s.
Mono pencil()
{
    Rand rng(55);
    Mono v(samples(0.6), 0.f);
    auto stroke = [&](double start, double length) {
        const std::size_t n = samples(length);
        Mono s(n, 0.f);
        Biquad band(Biquad::BandPass, 4200, 0.9);
        Biquad low(Biquad::LowPass, 7000, 0.7);
        float grain = 0;
        for (std::size_t i = 0; i < n; ++i) {
            // Slow random roughness of the paper modulating the scratch.
            if (i % 64 == 0)
                grain = static_cast<float>(rng.range(0.35, 1.0));
            const double x = static_cast<double>(i) / n;
            const float shape = static_cast<float>(std::sin(kPi * std::pow(x, 0.7)));
            s[i] = low(band(rng.noise())) * grain * shape;
        }
        fade(s, 0.01, 0.02);
        mix(v, s, samples(start), 1.f);
    };
    stroke(0.0, 0.28);
    stroke(0.31, 0.29);
    return v;
}

// A low beep: a lost bet, said softly.
Mono beep()
{
    Mono v = additive(196.0, 0.42, {{1, 1, 0}, {2, 0.35, 0.3}, {3, 0.12, 0.2}}, {0.012, 0.09});
    return v;
}

// A short fanfare: a rising major arpeggio of soft brass, the top held over the chord.
Mono win()
{
    Mono v(samples(1.3), 0.f);
    auto horn = [](double hz, double len) { return fm(hz, len, 1.0, 1.6, 0.9, 0.15, 0, {0.025, 0.12}); };
    const double notes[] = {67, 72, 76};
    for (int i = 0; i < 3; ++i)
        mix(v, horn(midi_hz(notes[i]), 0.13), samples(i * 0.12), 0.55f);
    for (double n : {72.0, 76.0, 79.0, 84.0})
        mix(v, horn(midi_hz(n), 0.75), samples(0.36), n == 84 ? 0.45f : 0.28f);
    fade(v, 0, 0.25);
    return v;
}

// A bell at the counter: inharmonic partials of a small bell, ringing out.
Mono ring()
{
    const std::vector<Partial> bell{{0.5, 0.35, 0.55},   {1, 1, 0.5},         {1.183, 0.5, 0.32},
                                    {1.506, 0.45, 0.28}, {2, 0.4, 0.22},      {2.514, 0.25, 0.16},
                                    {2.662, 0.2, 0.14},  {3.011, 0.15, 0.11}, {4.166, 0.1, 0.08}};
    // Long enough for the ring to die away by itself before the file ends.
    Mono v = additive(1046.5, 1.6, bell, {0.001, 0.3});
    return v;
}

} // namespace

int make_sounds(const QString& out)
{
    const QString dir = out + QStringLiteral("/sounds");
    QDir().mkpath(dir);
    const std::pair<const char*, std::function<Mono()>> effects[] = {
        {"button", button}, {"shuffle", shuffle}, {"alarm", alarm}, {"card", card},
        {"pencil", pencil}, {"beep", beep},       {"win", win},     {"ring", ring},
    };
    for (const auto& [name, make] : effects) {
        Mono v = make();
        fade(v, 0.0005, 0.005);
        level(v, kEffectRmsDb, kEffectPeakDb);
        if (!write_wav(QStringLiteral("%1/%2.wav").arg(dir, QString::fromLatin1(name)), v))
            return 1;
    }
    return 0;
}

} // namespace assetgen
