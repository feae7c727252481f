/*
 * Implements the synthesiser's building blocks: a shared sine lookup, RBJ biquad coefficients,
 * five voice generators (additive, Karplus-Strong pluck, two-operator FM, filtered noise, pitch
 * sweep), mixing and levelling helpers, a comb-and-allpass reverb, and WAV and MP3 writers. Each
 * generator returns a new Mono buffer at kRate, sized from its seconds argument plus any release,
 * and shapes its edges with env_at or fade. Callers mix these buffers with mix, bring them to a
 * loudness with level or a master step, and hand the result to write_wav or write_mp3. Randomness
 * comes only through a caller-owned Rand, so the order of calls fixes the output.
 */
#include "synth.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cmath>
#include <lame/lame.h>

namespace synth {

namespace {

constexpr int kTableBits = 12;
constexpr int kTableSize = 1 << kTableBits;

// Built once on first use: 4096 steps of one cycle plus a copy of the start at index 4096, so
// interpolating at index 4095 can read t[i + 1] without wrapping.
const std::array<float, kTableSize + 1>& sine_table()
{
    static const auto table = [] {
        std::array<float, kTableSize + 1> t{};
        for (int i = 0; i <= kTableSize; ++i)
            t[i] = static_cast<float>(std::sin(2 * kPi * i / kTableSize));
        return t;
    }();
    return table;
}

// Envelope level at sample i of n: linear attack, raised-cosine release at the end.
inline float env_at(std::size_t i, std::size_t n, std::size_t attack, std::size_t release)
{
    // Attack rises linearly from 0 at i = 0 to 1 at i = attack; callers pass an attack of at least
    // one sample so the division is defined.
    float g = 1.f;
    if (i < attack)
        g = static_cast<float>(i) / attack;
    // The release covers the last `release` samples: x = (n - i) / release falls from 1 toward 0,
    // e.g. n = 100, release = 10, i = 95 gives x = 0.5 and a gain of 0.5. A zero release skips it.
    if (release && i + release > n) {
        const double x = static_cast<double>(n - i) / release;
        g *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * x));
    }
    return g;
}

} // namespace

double midi_hz(double note)
{
    // Equal temperament with note 69 at 440 Hz: note 60 gives 440 * 2^(-9/12), about 261.6 Hz;
    // fractional notes give in-between pitches.
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

float sine(double cycles)
{
    const auto& t = sine_table();
    // Keeps only the fractional part, so callers can pass a phase that is negative or has
    // accumulated many cycles.
    double ph = cycles - std::floor(cycles);
    const double x = ph * kTableSize;
    const int i = static_cast<int>(x);
    const float f = static_cast<float>(x - i);
    // Linear interpolation between neighbouring table entries by the fractional index f.
    return t[i] + (t[i + 1] - t[i]) * f;
}

Biquad::Biquad(Kind kind, double freq, double q, double gain_db)
{
    // The corner or centre frequency is capped at 0.45 * kRate (19845 Hz) to keep w below Nyquist;
    // alpha sets the bandwidth from q.
    const double w = 2 * kPi * std::min(freq, kRate * 0.45) / kRate;
    const double cw = std::cos(w), alpha = std::sin(w) / (2 * q);
    double nb0 = 0, nb1 = 0, nb2 = 0, na0 = 1, na1 = 0, na2 = 0;
    switch (kind) {
    case LowPass:
        nb0 = (1 - cw) / 2;
        nb1 = 1 - cw;
        nb2 = nb0;
        na0 = 1 + alpha;
        na1 = -2 * cw;
        na2 = 1 - alpha;
        break;
    case HighPass:
        nb0 = (1 + cw) / 2;
        nb1 = -(1 + cw);
        nb2 = nb0;
        na0 = 1 + alpha;
        na1 = -2 * cw;
        na2 = 1 - alpha;
        break;
    // Constant-peak form: b0 = alpha and b2 = -alpha give unity gain at freq.
    case BandPass:
        nb0 = alpha;
        nb1 = 0;
        nb2 = -alpha;
        na0 = 1 + alpha;
        na1 = -2 * cw;
        na2 = 1 - alpha;
        break;
    // a is the square root of the linear gain (gain_db / 40, not / 20), so the response at freq is
    // a * a; only Peak reads gain_db.
    case Peak: {
        const double a = std::pow(10.0, gain_db / 40);
        nb0 = 1 + alpha * a;
        nb1 = -2 * cw;
        nb2 = 1 - alpha * a;
        na0 = 1 + alpha / a;
        na1 = -2 * cw;
        na2 = 1 - alpha / a;
        break;
    }
    }
    // Everything is divided by a0 so operator() runs the difference equation with a0 = 1,
    // subtracting a1 and a2.
    b0 = static_cast<float>(nb0 / na0);
    b1 = static_cast<float>(nb1 / na0);
    b2 = static_cast<float>(nb2 / na0);
    a1 = static_cast<float>(na1 / na0);
    a2 = static_cast<float>(na2 / na0);
}

Mono additive(double hz, double seconds, const std::vector<Partial>& partials, Envelope env, double vib_rate,
              double vib_depth, double vib_delay)
{
    // The buffer lasts seconds plus the release, so the release begins after the note's nominal
    // length; att is at least one sample so env_at never divides by zero.
    const std::size_t n = samples(seconds + env.release);
    Mono out(n, 0.f);
    const std::size_t att = std::max<std::size_t>(1, samples(env.attack));
    const std::size_t rel = samples(env.release);
    // Vibrato as a shared phase offset: all partials stay in tune with each other.
    std::vector<double> phase_mod;
    // phase_mod[i] is the running sum of per-sample frequency ratios, a vibrato-warped clock;
    // multiplying it by each partial's step keeps the partial ratios exact. Depth ramps in over
    // 0.4 s after vib_delay, and ratio = 2^(depth / 12 * sine), so depth 0.12 swings the pitch by
    // up to 0.12 semitone.
    if (vib_depth > 0) {
        phase_mod.resize(n);
        double ph = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) / kRate;
            const double ramp = std::clamp((t - vib_delay) / 0.4, 0.0, 1.0);
            const double ratio = std::pow(2.0, ramp * vib_depth / 12 * sine(vib_rate * t));
            ph += ratio;
            phase_mod[i] = ph;
        }
    }
    for (const Partial& p : partials) {
        const double f = hz * p.ratio;
        if (f > 16000 || p.level <= 0)
            continue;
        const double step = f / kRate;
        // Per-sample multiplier for an exponential fall with time constant decay (1/e after decay
        // seconds). 9.2 time constants is e^-9.2, about 0.0001, so summing stops there; decay 0
        // sustains over all n samples.
        const double k = p.decay > 0 ? std::exp(-1.0 / (p.decay * kRate)) : 1.0;
        double a = p.level;
        std::size_t len = n;
        if (p.decay > 0)
            len = std::min(n, samples(p.decay * 9.2)); // to -80 dB
        for (std::size_t i = 0; i < len; ++i) {
            const double phase = phase_mod.empty() ? step * i : step * phase_mod[i];
            out[i] += static_cast<float>(a) * sine(phase);
            a *= k;
        }
    }
    // The envelope is applied once, to the sum of the partials.
    for (std::size_t i = 0; i < n; ++i)
        out[i] *= env_at(i, n, att, rel);
    return out;
}

Mono pluck(double hz, double seconds, double decay, double brightness, double position, Rand& rng)
{
    const std::size_t n = samples(seconds);
    // read() indexes out[i + 1], so the buffer carries one spare sample, trimmed by resize(n) at
    // the end.
    Mono out(n + 1, 0.f);
    const double period = kRate / hz;
    const int p = static_cast<int>(period);
    // The excitation: one period of noise, smoothed for a darker string, combed by
    // the pluck position.
    Mono exc(static_cast<std::size_t>(p) + 2, 0.f);
    float lp = 0;
    // One-pole low-pass on the noise: brightness 0 gives c = 0.15 (dark), brightness 1 gives c = 1
    // (unfiltered).
    const float c = static_cast<float>(0.15 + 0.85 * brightness);
    for (float& s : exc) {
        lp += c * (rng.noise() - lp);
        s = lp;
    }
    // Subtracting a copy delayed by position * period samples notches the excitation's spectrum;
    // position 0.17 at 100 samples per period gives a 17-sample comb.
    const int comb = std::max(1, static_cast<int>(position * period));
    Mono shaped(exc.size(), 0.f);
    for (std::size_t i = 0; i < exc.size(); ++i)
        shaped[i] = exc[i] - (i >= static_cast<std::size_t>(comb) ? exc[i - comb] : 0.f);
    // Gain per trip round the loop, chosen so the level reaches 0.001 (-60 dB) after decay * hz
    // periods. For hz = 220 and decay = 2: 440 periods, loss about 0.9844.
    const double loss = std::pow(0.001, 1.0 / (decay * hz));
    // Loop delay minus the averaging filter's half sample, read with linear interpolation.
    const double d = period - 0.5;
    auto read = [&out](double pos) -> float {
        if (pos < 0)
            return 0.f;
        const std::size_t i = static_cast<std::size_t>(pos);
        const float f = static_cast<float>(pos - i);
        return out[i] + (out[i + 1] - out[i]) * f;
    };
    // Each sample is the excitation (while it lasts) plus the attenuated average of two adjacent
    // samples one loop delay back; that average is the string's low-pass, and its half-sample
    // delay is what d subtracts.
    for (std::size_t i = 0; i < n; ++i) {
        float v = i < shaped.size() ? shaped[i] : 0.f;
        const double back = static_cast<double>(i) - d;
        if (back >= 1)
            v += static_cast<float>(loss * 0.5 * (read(back) + read(back - 1)));
        out[i] = v;
    }
    out.resize(n);
    // Normalised to a peak of 1 whatever the excitation's level, then a fade of at most 30 ms
    // brings the end to zero.
    float pk = 0;
    for (float s : out)
        pk = std::max(pk, std::abs(s));
    if (pk > 0)
        scale(out, 1.f / pk);
    fade(out, 0.0, std::min(0.03, seconds / 4));
    return out;
}

Mono fm(double hz, double seconds, double ratio, double index0, double index1, double index_tau, double amp_decay,
        Envelope env)
{
    const std::size_t n = samples(seconds + env.release);
    Mono out(n, 0.f);
    const std::size_t att = std::max<std::size_t>(1, samples(env.attack));
    const std::size_t rel = samples(env.release);
    const double ka = amp_decay > 0 ? std::exp(-1.0 / (amp_decay * kRate)) : 1.0;
    const double ki = std::exp(-1.0 / (index_tau * kRate));
    // idx holds only the part above index1 and decays toward zero, so the index falls from index0
    // to index1 with time constant index_tau; amp_decay 0 means no amplitude decay.
    double a = 1, idx = index0 - index1;
    const double cs = hz / kRate, ms = hz * ratio / kRate;
    for (std::size_t i = 0; i < n; ++i) {
        // Dividing by 2π turns the index, in radians, into cycles, the unit sine() takes.
        const double mod = (index1 + idx) * sine(ms * i) / (2 * kPi);
        out[i] = static_cast<float>(a) * sine(cs * i + mod) * env_at(i, n, att, rel);
        a *= ka;
        idx *= ki;
    }
    return out;
}

Mono noise(double seconds, double attack, double tau, Biquad::Kind kind, double freq, double q, Rand& rng)
{
    const std::size_t n = samples(seconds);
    Mono out(n, 0.f);
    Biquad f(kind, freq, q);
    // Decay starts only after the linear attack, so the burst reaches full level first; each call
    // builds its own filter, so no state carries over between bursts.
    const std::size_t att = std::max<std::size_t>(1, samples(attack));
    const double k = std::exp(-1.0 / (tau * kRate));
    double a = 1;
    for (std::size_t i = 0; i < n; ++i) {
        float g = 1;
        if (i < att)
            g = static_cast<float>(i) / att;
        else
            a *= k;
        out[i] = f(rng.noise()) * g * static_cast<float>(a);
    }
    fade(out, 0, std::min(0.01, seconds / 4));
    return out;
}

Mono sweep(double hz0, double hz1, double glide_tau, double seconds, double tau)
{
    const std::size_t n = samples(seconds);
    Mono out(n, 0.f);
    double ph = 0, a = 1;
    const double k = std::exp(-1.0 / (tau * kRate));
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The frequency approaches hz1 exponentially; accumulating phase per sample keeps the
        // glide free of jumps.
        const double f = hz1 + (hz0 - hz1) * std::exp(-t / glide_tau);
        ph += f / kRate;
        out[i] = static_cast<float>(a) * sine(ph);
        a *= k;
    }
    fade(out, 0.001, std::min(0.01, seconds / 4));
    return out;
}

void mix(Mono& into, const Mono& v, std::size_t at, float gain)
{
    // into grows to fit v at offset at, new space starting at zero; existing samples are summed
    // with v, not replaced.
    if (into.size() < at + v.size())
        into.resize(at + v.size(), 0.f);
    for (std::size_t i = 0; i < v.size(); ++i)
        into[at + i] += gain * v[i];
}

void mix(Stereo& into, const Mono& v, std::size_t at, float gain, float pan)
{
    into.ensure(at + v.size());
    // Equal-power pan, pan in -1..1.
    const double angle = (std::clamp(pan, -1.f, 1.f) + 1) * kPi / 4;
    const float gl = gain * static_cast<float>(std::cos(angle)), gr = gain * static_cast<float>(std::sin(angle));
    for (std::size_t i = 0; i < v.size(); ++i) {
        into.l[at + i] += gl * v[i];
        into.r[at + i] += gr * v[i];
    }
}

void scale(Mono& v, float g)
{
    for (float& s : v)
        s *= g;
}

void fade(Mono& v, double in, double out)
{
    // Both lengths are capped at the buffer size; on a short buffer the two fades overlap and
    // multiply. The ramp starts at 0, so the first and last samples become exactly zero.
    const std::size_t n = v.size(), a = std::min(n, samples(in)), b = std::min(n, samples(out));
    for (std::size_t i = 0; i < a; ++i)
        v[i] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * i / a));
    for (std::size_t i = 0; i < b; ++i)
        v[n - 1 - i] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * i / b));
}

void fade(Stereo& v, double in, double out)
{
    fade(v.l, in, out);
    fade(v.r, in, out);
}

float peak(const Mono& v)
{
    float p = 0;
    for (float s : v)
        p = std::max(p, std::abs(s));
    return p;
}

float peak(const Stereo& v)
{
    return std::max(peak(v.l), peak(v.r));
}

double rms(const Stereo& v)
{
    double sum = 0;
    for (std::size_t i = 0; i < v.size(); ++i)
        sum += double(v.l[i]) * v.l[i] + double(v.r[i]) * v.r[i];
    // Averages the squares of both channels together; an empty buffer gives 0.
    return v.size() ? std::sqrt(sum / (2.0 * v.size())) : 0;
}

void level(Mono& v, double rms_db, double peak_db)
{
    double sum = 0;
    for (float s : v)
        sum += double(s) * s;
    const float p = peak(v);
    // Empty or silent input is left unchanged, which also avoids dividing by zero.
    if (v.empty() || p <= 0)
        return;
    const double rms = std::sqrt(sum / v.size());
    // The smaller of the two gains wins. With RMS 0.02, peak 0.5, -20 and -3 dB: 0.1 / 0.02 = 5
    // against 0.708 / 0.5, about 1.42, so the gain is 1.42.
    const double gain = std::min(std::pow(10.0, rms_db / 20) / rms, std::pow(10.0, peak_db / 20) / p);
    scale(v, static_cast<float>(gain));
}

namespace {

// Feedback comb with a one-pole low-pass in its loop: store_ is the filter state, damp weights its
// previous value, and the buffer length sets the echo spacing. Returns the sample written one
// buffer length earlier.
class Comb {
public:
    explicit Comb(int size) : buf_(size, 0.f) {}
    float operator()(float x, float feedback, float damp)
    {
        const float y = buf_[i_];
        store_ = y * (1 - damp) + store_ * damp;
        buf_[i_] = x + store_ * feedback;
        if (++i_ == buf_.size())
            i_ = 0;
        return y;
    }

private:
    Mono buf_;
    std::size_t i_ = 0;
    float store_ = 0;
};

// Diffuser with a fixed feedback of 0.5; returns the delayed sample minus the input.
class Allpass {
public:
    explicit Allpass(int size) : buf_(size, 0.f) {}
    float operator()(float x)
    {
        const float b = buf_[i_];
        buf_[i_] = x + b * 0.5f;
        if (++i_ == buf_.size())
            i_ = 0;
        return b - x;
    }

private:
    Mono buf_;
    std::size_t i_ = 0;
};

} // namespace

Stereo reverb(const Stereo& in, double room, double damp, double width)
{
    static const int combs[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static const int alls[] = {556, 441, 341, 225};
    const int spread = 23;
    std::vector<Comb> cl, cr;
    std::vector<Allpass> al, ar;
    // The right channel's delays are 23 samples longer than the left's, so the two tails differ
    // and spread into stereo.
    for (int c : combs) {
        cl.emplace_back(c);
        cr.emplace_back(c + spread);
    }
    for (int a : alls) {
        al.emplace_back(a);
        ar.emplace_back(a + spread);
    }
    // room 0..1 maps the comb feedback to 0.7..0.98; damp 0..1 maps to 0..0.4.
    const float fb = static_cast<float>(0.7 + 0.28 * room), dm = static_cast<float>(0.4 * damp);
    // Three seconds are added after the input so the tail can ring out.
    const std::size_t tail = samples(3.0);
    Stereo out;
    out.ensure(in.size() + tail);
    // width 1 keeps the channels apart (w1 = 1, w2 = 0); width 0 gives w1 = w2 = 0.5, the same
    // signal on both sides.
    const float w1 = static_cast<float>(width / 2 + 0.5), w2 = static_cast<float>((1 - width) / 2);
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Input is summed to mono and scaled by 0.015, fed to eight parallel combs per side, then
        // through four allpasses in series.
        const float x = i < in.size() ? (in.l[i] + in.r[i]) * 0.015f : 0.f;
        float l = 0, r = 0;
        for (auto& c : cl)
            l += c(x, fb, dm);
        for (auto& c : cr)
            r += c(x, fb, dm);
        for (auto& a : al)
            l = a(l);
        for (auto& a : ar)
            r = a(r);
        out.l[i] = l * w1 + r * w2;
        out.r[i] = r * w1 + l * w2;
    }
    return out;
}

bool write_wav(const QString& path, const Mono& v)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const quint32 bytes = static_cast<quint32>(v.size() * 2);
    QByteArray h;
    auto u32 = [&h](quint32 x) {
        char b[4];
        qToLittleEndian(x, b);
        h.append(b, 4);
    };
    auto u16 = [&h](quint16 x) {
        char b[2];
        qToLittleEndian(x, b);
        h.append(b, 2);
    };
    // Canonical 44-byte header: RIFF size 36 plus the data, a 16-byte fmt chunk with format 1
    // (PCM), one channel, kRate, byte rate kRate * 2, block align 2 and 16 bits.
    h.append("RIFF");
    u32(36 + bytes);
    h.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    h.append("data");
    u32(bytes);
    QByteArray data(static_cast<int>(bytes), '\0');
    for (std::size_t i = 0; i < v.size(); ++i) {
        // Samples are clamped to ±1 before scaling to ±32767, so overs clip instead of wrapping
        // round.
        const long s = std::lround(std::clamp(v[i], -1.f, 1.f) * 32767.f);
        qToLittleEndian(static_cast<qint16>(s), data.data() + 2 * i);
    }
    // Fails if the file cannot be opened or if either write comes up short.
    return f.write(h) == h.size() && f.write(data) == data.size();
}

bool write_mp3(const QString& path, const Stereo& v, int kbps)
{
    lame_global_flags* gf = lame_init();
    if (!gf)
        return false;
    lame_set_num_channels(gf, 2);
    lame_set_in_samplerate(gf, kRate);
    lame_set_out_samplerate(gf, kRate);
    lame_set_brate(gf, kbps);
    lame_set_mode(gf, JOINT_STEREO);
    lame_set_quality(gf, 5);
    // No Xing/Info frame: it would stay an empty placeholder, as we write to memory.
    lame_set_bWriteVbrTag(gf, 0);
    if (lame_init_params(gf) < 0) {
        lame_close(gf);
        return false;
    }
    QByteArray mp3;
    const int chunk = 8192;
    // Sized by the bound of 1.25 bytes per sample plus 7200 for one 8192-sample chunk.
    std::vector<unsigned char> buf(static_cast<std::size_t>(1.25 * chunk + 7200));
    // Feeds both channels in chunks of at most 8192 samples; any negative return closes the
    // encoder and fails.
    for (std::size_t at = 0; at < v.size(); at += chunk) {
        const int n = static_cast<int>(std::min<std::size_t>(chunk, v.size() - at));
        const int got = lame_encode_buffer_ieee_float(gf, v.l.data() + at, v.r.data() + at, n, buf.data(),
                                                      static_cast<int>(buf.size()));
        if (got < 0) {
            lame_close(gf);
            return false;
        }
        mp3.append(reinterpret_cast<const char*>(buf.data()), got);
    }
    // Flush emits the frames still buffered inside the encoder.
    const int got = lame_encode_flush(gf, buf.data(), static_cast<int>(buf.size()));
    if (got > 0)
        mp3.append(reinterpret_cast<const char*>(buf.data()), got);
    lame_close(gf);
    // The file is opened only after encoding has succeeded, so a failed encode creates no file.
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(mp3) == mp3.size();
}

} // namespace synth
