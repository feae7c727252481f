/*
 * Turns chord charts into notes and notes into audio. chord and bars parse text bars separated by
 * '|' into Chords carrying chord tones and a scale; melody walks those bars with a seeded Rand to
 * pick pitches, while voicing and bass_note place chords and roots near a centre pitch. Song
 * gathers rendered notes on a dry bus and a reverb send through put, turning beats into seconds
 * with swing, and master then adds the reverb, trims, levels and fades the mix. The voice
 * namespace renders single notes and drum hits as Mono buffers built from the synth generators.
 */
#include "synth_music.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

namespace synth {

// Both sides are compared mod 12, pc brought into 0..11 even when negative; e.g. root 9 with
// interval 14 has pitch class 11.
bool Chord::has_pc(int pc, const std::vector<int>& set) const
{
    for (int i : set)
        if ((root + i) % 12 == ((pc % 12) + 12) % 12)
            return true;
    return false;
}

Chord chord(const std::string& s)
{
    // Pitch classes of the letters A to G, with C as 0; s must start with one of these letters.
    static const int letters[] = {9, 11, 0, 2, 4, 5, 7}; // A..G
    Chord c;
    std::size_t i = 0;
    c.root = letters[s[i++] - 'A'];
    if (i < s.size() && s[i] == '#') {
        c.root += 1;
        ++i;
    } else if (i < s.size() && s[i] == 'b') {
        // A flat adds 11, one semitone down mod 12: 'Bb' gives 11 + 11 = 22, reduced to 10.
        c.root += 11;
        ++i;
    }
    c.root %= 12;
    const std::string q = s.substr(i);
    static const std::vector<int> ionian{0, 2, 4, 5, 7, 9, 11}, aeolian{0, 2, 3, 5, 7, 8, 10},
        dorian{0, 2, 3, 5, 7, 9, 10}, melodic{0, 2, 3, 5, 7, 9, 11}, mixo{0, 2, 4, 5, 7, 9, 10},
        phrygdom{0, 1, 4, 5, 7, 8, 10}, locrian{0, 1, 3, 5, 6, 8, 10}, halfwhole{0, 2, 3, 5, 6, 8, 9, 11},
        harmonic{0, 2, 3, 5, 7, 8, 11};
    // Each quality maps to chord tones in semitones above the root (14 is the ninth an octave up)
    // and to a scale used for stepwise melody.
    static const std::map<std::string, std::pair<std::vector<int>, std::vector<int>>> kinds{
        {"", {{0, 4, 7}, ionian}},
        {"m", {{0, 3, 7}, aeolian}},
        {"mh", {{0, 3, 7}, harmonic}},
        {"maj7", {{0, 4, 7, 11}, ionian}},
        {"maj9", {{0, 4, 7, 11, 14}, ionian}},
        {"6", {{0, 4, 7, 9}, ionian}},
        {"69", {{0, 4, 7, 9, 14}, ionian}},
        {"m7", {{0, 3, 7, 10}, dorian}},
        {"m9", {{0, 3, 7, 10, 14}, dorian}},
        {"m6", {{0, 3, 7, 9}, melodic}},
        {"7", {{0, 4, 7, 10}, mixo}},
        {"9", {{0, 4, 7, 10, 14}, mixo}},
        {"7b9", {{0, 4, 7, 10, 13}, phrygdom}},
        {"m7b5", {{0, 3, 6, 10}, locrian}},
        {"dim7", {{0, 3, 6, 9}, halfwhole}},
        {"sus", {{0, 5, 7, 10}, mixo}},
    };
    // at() throws std::out_of_range for an unlisted quality. Example: 'Bbm7' gives root 10, tones
    // {0, 3, 7, 10} and the dorian scale.
    const auto& k = kinds.at(q);
    c.tones = k.first;
    c.scale = k.second;
    return c;
}

// chords are in ascending start order; returns the last one starting at or before beat, the 1e-9
// absorbing rounding from starts like 4 * 1 / 3. A beat before the first start gets the first
// chord; chords must not be empty.
const Chord& Bar::at(double beat) const
{
    const Chord* c = &chords.front().second;
    for (const auto& [b, ch] : chords)
        if (beat + 1e-9 >= b)
            c = &ch;
    return *c;
}

// Splits on '|', then on whitespace; the symbols share the bar evenly, so with 4 beats 'C F G'
// starts chords at 0, 1.333 and 2.667. Bars with no symbols are skipped, so a trailing '|' adds
// nothing.
std::vector<Bar> bars(const std::string& text, int beats_per_bar)
{
    std::vector<Bar> out;
    std::stringstream all(text);
    std::string bar;
    while (std::getline(all, bar, '|')) {
        std::stringstream in(bar);
        std::vector<std::string> symbols;
        std::string sym;
        while (in >> sym)
            symbols.push_back(sym);
        if (symbols.empty())
            continue;
        Bar b;
        for (std::size_t i = 0; i < symbols.size(); ++i)
            b.chords.emplace_back(static_cast<double>(beats_per_bar) * i / symbols.size(), chord(symbols[i]));
        out.push_back(b);
    }
    return out;
}

namespace {

// Pitch class kept in 0..11 for negative input: -1 gives 11.
int pc(int p)
{
    return ((p % 12) + 12) % 12;
}

// Scans low..high; the strict < keeps the lower of two equally near tones. With no chord tone in
// range, target comes back unchanged.
int nearest_chord_tone(const Chord& c, int target, int low, int high)
{
    int best = target, dist = 99;
    for (int p = low; p <= high; ++p)
        if (c.has_pc(p, c.tones) && std::abs(p - target) < dist) {
            best = p;
            dist = std::abs(p - target);
        }
    return best;
}

// The ladder reaches an octave past each end, so the result can lie outside low..high; melody
// folds it back.
int scale_step(const Chord& c, int from, int steps, int low, int high)
{
    std::vector<int> ladder;
    for (int p = low - 12; p <= high + 12; ++p)
        if (c.has_pc(p, c.scale))
            ladder.push_back(p);
    auto it = std::lower_bound(ladder.begin(), ladder.end(), from);
    int i = static_cast<int>(it - ladder.begin());
    // Example in C major: from 61, off the scale, finds 62; steps +1 first moves back to 60 and
    // lands on 62, steps -1 lands on 60, steps 0 returns 62.
    if (it == ladder.end() || *it != from) {
        if (steps > 0)
            --i; // from sits between two scale notes: count from the lower one
    }
    // Steps past either end stop at the ladder's outermost note.
    i = std::clamp(i + steps, 0, static_cast<int>(ladder.size()) - 1);
    return ladder[i];
}

} // namespace

std::vector<Note> melody(const std::vector<Bar>& bs, const MelodyRules& r, std::uint64_t seed)
{
    Rand rng(seed);
    const int nr = static_cast<int>(r.rhythms.size());
    // Three motif rhythms and, for each, a fixed set of steps: repeated bars repeat their shape.
    const int a = rng.below(nr), b = (a + 1 + rng.below(nr - 1)) % nr;
    int c = rng.below(nr);
    if (c == a)
        c = (c + 1) % nr;
    // Each rhythm's steps come from their own Rand seeded from seed and the rhythm index, apart
    // from rng, so a motif keeps its contour wherever it recurs. Odds: 40% up one, 40% down one,
    // 8% up two, 8% down two, 4% stay; the step for note 0 is never read.
    std::vector<std::vector<int>> steps(nr);
    for (int i = 0; i < nr; ++i) {
        Rand s(seed * 31 + i * 7919);
        for (std::size_t j = 0; j < r.rhythms[i].size(); ++j) {
            const double x = s.uniform();
            int st = x < 0.4 ? 1 : x < 0.8 ? -1 : x < 0.88 ? 2 : x < 0.96 ? -2 : 0;
            steps[i].push_back(st);
        }
    }
    // An eight-bar period: a, b, a, a half cadence (-1), a, b, c, a final cadence (-2); longer
    // charts repeat it.
    const int plan[8] = {a, b, a, -1, a, b, c, -2};
    std::vector<Note> out;
    const int mid = (r.low + r.high) / 2;
    int prev = mid;
    for (std::size_t bar = 0; bar < bs.size(); ++bar) {
        const int kind = plan[bar % 8];
        const double base = static_cast<double>(bar) * r.beats_per_bar;
        const bool first_half = (bar % 8) < 4;
        // Phrase contour: the first half climbs, the second comes home.
        const int goal = first_half ? mid + 4 : mid - 2;
        if (kind < 0) {
            const auto& rhythm = r.cadence;
            for (std::size_t j = 0; j < rhythm.size(); ++j) {
                const Chord& ch = bs[bar].at(rhythm[j].first);
                int p;
                // Only the last note of the final cadence, and only over a chord containing the
                // tonic, is forced onto the tonic; with no tonic in range p stays at prev.
                if (kind == -2 && j + 1 == rhythm.size() && ch.has_pc(r.tonic, ch.tones)) {
                    // The end of the period: the tonic itself, nearest to where we are.
                    p = prev;
                    int best = 99;
                    for (int q = r.low; q <= r.high; ++q)
                        if (pc(q) == r.tonic && std::abs(q - prev) < best) {
                            best = std::abs(q - prev);
                            p = q;
                        }
                } else {
                    // Other cadence notes take the chord tone nearest one semitone above prev for
                    // the first note and one below for the rest.
                    p = nearest_chord_tone(ch, prev + (j ? -1 : 1), r.low, r.high);
                }
                out.push_back({base + rhythm[j].first, rhythm[j].second, p, j == 0 ? 0.9f : 0.8f});
                prev = p;
            }
            continue;
        }
        const auto& rhythm = r.rhythms[kind];
        for (std::size_t j = 0; j < rhythm.size(); ++j) {
            const double on = rhythm[j].first;
            const Chord& ch = bs[bar].at(on);
            int p;
            if (j == 0) {
                // A motif opens on a chord tone leaning two semitones toward the goal.
                p = nearest_chord_tone(ch, prev + (goal > prev ? 2 : -2), r.low, r.high);
            } else {
                int st = steps[kind][j];
                // A step is reversed once prev lies more than 5 semitones beyond the goal in that
                // step's direction, keeping the line near its contour.
                if ((prev > goal + 5 && st > 0) || (prev < goal - 5 && st < 0))
                    st = -st;
                // rng is drawn in a fixed order per note (chance here, uniform for weak
                // velocities), so changing any draw shifts every later note.
                if (rng.chance(r.leap))
                    p = nearest_chord_tone(ch, prev + (goal > prev ? 4 : -4), r.low, r.high);
                else
                    p = scale_step(ch, prev, st, r.low, r.high);
            }
            // Strong means an integer beat divisible by strong_every; those and notes of 1.5 beats
            // or more are pulled onto a chord tone.
            const bool strong =
                std::abs(on - std::round(on)) < 1e-6 && static_cast<int>(std::round(on)) % r.strong_every == 0;
            if (strong || rhythm[j].second >= 1.5)
                p = nearest_chord_tone(ch, p, r.low, r.high);
            // A single octave fold pulls a stray pitch, such as one from scale_step, back toward
            // the range.
            if (p < r.low)
                p += 12;
            if (p > r.high)
                p -= 12;
            // Strong notes get 0.9; the others land between 0.72 and 0.82.
            const float vel = strong ? 0.9f : 0.72f + 0.1f * static_cast<float>(rng.uniform());
            out.push_back({base + on, rhythm[j].second, p, vel});
            prev = p;
        }
    }
    return out;
}

std::vector<int> voicing(const Chord& c, int centre, bool rootless, int max_notes)
{
    // rootless drops the first tone, the root, only for chords of four or more tones, so triads
    // keep it.
    std::vector<int> tones = c.tones;
    if (rootless && tones.size() >= 4)
        tones.erase(tones.begin());
    // Keep the colour: 3rd and 7th first, then the rest.
    std::vector<int> out;
    // Tones are taken in listed order up to max_notes, each folded into [centre - 6, centre + 6).
    // Cmaj7 at centre 60: 0 to 60, 4 to 64, 7 to 55, 11 to 59.
    for (int t : tones) {
        int p = c.root + t;
        while (p < centre - 6)
            p += 12;
        while (p >= centre + 6)
            p -= 12;
        out.push_back(p);
        if (static_cast<int>(out.size()) == max_notes)
            break;
    }
    // Sorted and deduplicated in case two tones fold onto one pitch; the Cmaj7 example becomes 55,
    // 59, 60, 64.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Same fold as voicing: G (7) at centre 40 climbs by octaves to 43, inside [34, 46).
int bass_note(const Chord& c, int centre, int interval)
{
    int p = c.root + interval;
    while (p < centre - 6)
        p += 12;
    while (p >= centre + 6)
        p -= 12;
    return p;
}

Song::Song(double bpm, int beats_per_bar, double swing, std::uint64_t seed)
    : bpm_(bpm), beats_(beats_per_bar), swing_(swing), rng_(seed)
{}

// Swing stretches the first half of each beat to a swing fraction of it and squeezes the second;
// 0.5 or less is straight. With swing 0.66 at 120 bpm, beat 1.5 maps to 1.66 beats, 0.83 s.
double Song::seconds(double beat) const
{
    double whole = std::floor(beat), x = beat - whole;
    if (swing_ > 0.5) {
        x = x < 0.5 ? x * 2 * swing_ : swing_ + (x - 0.5) * 2 * (1 - swing_);
    }
    return (whole + x) * 60.0 / bpm_;
}

void Song::put(const Mono& v, double beat, float gain, float pan, float send, double loose)
{
    // Start time is the swung beat plus a fixed 0.35 s lead-in and a random offset of up to ±loose
    // seconds, clamped at 0. rng_ is drawn on every call, even with loose 0, so the order of put
    // calls fixes all later timings.
    const double t = std::max(0.0, seconds(beat) + 0.35 + rng_.range(-loose, loose));
    const std::size_t at = samples(t);
    mix(dry_, v, at, gain, pan);
    // The send bus gets the same note at gain * send and is heard only through the reverb in
    // master.
    if (send > 0)
        mix(send_, v, at, gain * send, pan);
}

Stereo Song::master(double room, double wet, double fade_in, double fade_out)
{
    // reverb returns the wet signal only, up to 3 s longer than send_, so out is grown before the
    // wet signal is added at level wet.
    Stereo w = reverb(send_, room, 0.5, 0.9);
    Stereo out = dry_;
    out.ensure(w.size());
    for (std::size_t i = 0; i < w.size(); ++i) {
        out.l[i] += static_cast<float>(wet) * w.l[i];
        out.r[i] += static_cast<float>(wet) * w.r[i];
    }
    // Trim the silent tail, keep a second of air.
    std::size_t end = out.size();
    // Trailing samples below 1e-4 on both channels are dropped, then up to one second of them is
    // kept back.
    while (end > 0 && std::abs(out.l[end - 1]) < 1e-4f && std::abs(out.r[end - 1]) < 1e-4f)
        --end;
    end = std::min(out.size(), end + samples(1.0));
    out.l.resize(end);
    out.r.resize(end);
    // Level by loudness, then round off the rare peaks instead of turning everything down.
    const double level = 0.13 / std::max(1e-9, rms(out));
    for (Mono* ch : {&out.l, &out.r})
        for (float& s : *ch) {
            double x = s * level;
            const double knee = 0.55, room_left = 0.89 - knee;
            if (std::abs(x) > knee)
                x = std::copysign(knee + room_left * std::tanh((std::abs(x) - knee) / room_left), x);
            s = static_cast<float>(x);
        }
    fade(out, fade_in, fade_out);
    return out;
}

namespace voice {

namespace {
double hz(int p)
{
    return midi_hz(p);
}
// Lower notes ring longer, as on real strings and bars.
double ring_time(int p, double at60)
{
    // Ring time halves every two octaves above note 60 and doubles below: at60 = 2.2 gives 1.1 s
    // at note 84 and 4.4 s at 36.
    return at60 * std::pow(2.0, -(p - 60) / 24.0);
}
} // namespace

Mono vibes(int p, double len, float vel)
{
    const double d = ring_time(p, 1.8);
    // The note lasts len + 0.6 s but never more than twice the ring time; the 4x and 10x partials,
    // louder with vel, decay far faster than the fundamental.
    Mono v = additive(hz(p), std::min(len + 0.6, d * 2),
                      {{1, 1, d}, {4.0, 0.18 * vel, d * 0.12}, {10.0, 0.04 * vel, 0.05}}, {0.002, 0.25});
    // A slow motor tremolo.
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] *= static_cast<float>(0.85 + 0.15 * sine(5.2 * i / kRate));
    scale(v, vel);
    return v;
}

Mono rhodes(int p, double len, float vel)
{
    const double d = ring_time(p, 2.2);
    // The index falls from 0.9 + 1.4 * vel toward 0.15 with a 0.35 s time constant, so harder
    // notes start brighter; amplitude decays over the ring time. A short blip at seven times the
    // pitch adds a click.
    Mono v = fm(hz(p), len, 1.0, 0.9 + 1.4 * vel, 0.15, 0.35, d, {0.003, 0.18});
    mix(v, additive(hz(p) * 7.0, 0.1, {{1, 1, 0.02}}, {0.001, 0.02}), 0, 0.08f * vel);
    scale(v, vel);
    return v;
}

Mono piano(int p, double len, float vel)
{
    const double d = ring_time(p, 2.6);
    std::vector<Partial> parts;
    const double inharm = 0.0003;
    // Nine partials stretched by n * sqrt(1 + 0.0003 n²), so the ninth sits near 9.11 rather than
    // 9; levels fall as n^-1.4, the upper ones shaded by vel, and higher partials decay faster.
    for (int n = 1; n <= 9; ++n) {
        const double level = std::pow(n, -1.4) * (n == 1 ? 1 : 0.4 + 0.6 * vel);
        parts.push_back({n * std::sqrt(1 + inharm * n * n), level, d / (1 + 0.45 * (n - 1))});
    }
    Mono v = additive(hz(p), len, parts, {0.002, 0.25});
    scale(v, vel);
    return v;
}

Mono strings(int p, double len, float vel)
{
    std::vector<Partial> parts;
    // Seven sustaining harmonics at 1/n, those above the third cut by a further 1.8.
    for (int n = 1; n <= 7; ++n)
        parts.push_back({static_cast<double>(n), 1.0 / (n * (n > 3 ? 1.8 : 1.0)), 0});
    Mono v = additive(hz(p), len, parts, {0.35, 0.6}, 5.0, 0.08, 0.1);
    // A second layer about 7 cents sharp, with its own vibrato rate, delay and slower attack,
    // mixed under the first.
    Mono w = additive(hz(p) * 1.004, len, parts, {0.4, 0.6}, 5.6, 0.08, 0.2);
    mix(v, w, 0, 0.8f);
    Biquad lp(Biquad::LowPass, 3500, 0.7);
    lp.run(v);
    scale(v, 0.5f * vel);
    return v;
}

Mono flute(int p, double len, float vel, Rand& rng)
{
    Mono v = additive(hz(p), len, {{1, 1, 0}, {2, 0.22, 0}, {3, 0.07, 0}, {4, 0.03, 0}}, {0.05, 0.1}, 5.0, 0.18, 0.18);
    // Breath noise band-passed at the second harmonic, decaying over most of the note.
    Mono breath = noise(len + 0.1, 0.03, len * 0.6 + 0.05, Biquad::BandPass, hz(p) * 2, 2.0, rng);
    mix(v, breath, 0, 0.12f);
    scale(v, vel);
    return v;
}

Mono clarinet(int p, double len, float vel)
{
    // Odd harmonics 3, 5, 7 and 9 outweigh the even ones.
    Mono v = additive(hz(p), len,
                      {{1, 1, 0}, {2, 0.06, 0}, {3, 0.38, 0}, {4, 0.04, 0}, {5, 0.16, 0}, {7, 0.06, 0}, {9, 0.02, 0}},
                      {0.045, 0.14}, 4.6, 0.12, 0.3);
    Biquad lp(Biquad::LowPass, 2800, 0.7);
    lp.run(v);
    scale(v, vel);
    return v;
}

// The FM index falls from 2.2 * vel toward 1.0 * vel with a 0.12 s time constant, then a 3 kHz
// low-pass.
Mono horn(int p, double len, float vel)
{
    // Soft muted brass: the brightness follows the attack and settles.
    Mono v = fm(hz(p), len, 1.0, 2.2 * vel, 1.0 * vel, 0.12, 0, {0.03, 0.09});
    Biquad lp(Biquad::LowPass, 3000, 0.7);
    lp.run(v);
    scale(v, vel);
    return v;
}

Mono bandoneon(int p, double len, float vel)
{
    std::vector<Partial> parts;
    // Ten harmonics falling as n^-0.9, the even ones further cut to 0.7.
    for (int n = 1; n <= 10; ++n)
        parts.push_back({static_cast<double>(n), std::pow(n, -0.9) * (n % 2 ? 1.0 : 0.7), 0});
    // Two reeds a few cents apart give the bellows its shimmer.
    Mono v = additive(hz(p) * 0.9985, len, parts, {0.04, 0.08});
    // The two layers sit at 0.9985 and 1.0015 of the pitch, about 5 cents apart.
    Mono w = additive(hz(p) * 1.0015, len, parts, {0.05, 0.08});
    mix(v, w, 0, 1.f);
    Biquad lp(Biquad::LowPass, 3200, 0.6);
    lp.run(v);
    scale(v, 0.5f * vel);
    return v;
}

Mono guitar(int p, double len, float vel, Rand& rng)
{
    // Brightness rises with vel from 0.35 to 0.6; the extra 0.25 s lets the string ring past the
    // note under a 0.2 s fade.
    Mono v = pluck(hz(p), len + 0.25, ring_time(p, 2.2), 0.35 + 0.25 * vel, 0.17, rng);
    fade(v, 0, 0.2);
    scale(v, vel);
    return v;
}

Mono mandolin(int p, double len, float vel, Rand& rng)
{
    // Two strings, the second 0.2% sharp and plucked at a different point; both draw from the same
    // rng in turn.
    Mono v = pluck(hz(p), len + 0.15, ring_time(p, 1.0), 0.7, 0.12, rng);
    Mono w = pluck(hz(p) * 1.002, len + 0.15, ring_time(p, 1.0), 0.7, 0.14, rng);
    mix(v, w, 0, 0.8f);
    fade(v, 0, 0.12);
    scale(v, 0.6f * vel);
    return v;
}

Mono upright(int p, double len, float vel, Rand& rng)
{
    // A dark pluck plus a sine body with a decaying second harmonic, low-passed at 1200 Hz.
    Mono v = pluck(hz(p), len + 0.1, 1.6, 0.2, 0.22, rng);
    mix(v, additive(hz(p), len, {{1, 1, 0.6}, {2, 0.3, 0.3}}, {0.008, 0.1}), 0, 0.6f);
    Biquad lp(Biquad::LowPass, 1200, 0.7);
    lp.run(v);
    fade(v, 0, 0.08);
    scale(v, vel);
    return v;
}

Mono electric_bass(int p, double len, float vel)
{
    std::vector<Partial> parts{{1, 1, 0},      {2, 0.5, 0.25},  {3, 0.3, 0.12},
                               {4, 0.2, 0.07}, {5, 0.12, 0.05}, {6, 0.08, 0.04}};
    Mono v = additive(hz(p), len, parts, {0.004, 0.04});
    scale(v, vel);
    return v;
}

Mono clav(int p, double len, float vel, Rand& rng)
{
    // A bright, short pluck; the 200 Hz high-pass takes away its low end.
    Mono v = pluck(hz(p), len + 0.03, 0.6, 0.85, 0.1, rng);
    fade(v, 0, 0.03);
    Biquad hp(Biquad::HighPass, 200, 0.7);
    hp.run(v);
    scale(v, vel);
    return v;
}

Mono kick(float vel)
{
    // Pitch falls from 130 to 48 Hz with a 30 ms glide while the level decays with a 0.13 s time
    // constant.
    Mono v = sweep(130, 48, 0.03, 0.35, 0.13);
    scale(v, vel);
    return v;
}

Mono snare(float vel, Rand& rng)
{
    // Band-passed noise plus a short tone gliding from 220 to 180 Hz.
    Mono v = noise(0.2, 0.001, 0.05, Biquad::BandPass, 2600, 0.6, rng);
    mix(v, sweep(220, 180, 0.02, 0.1, 0.04), 0, 0.6f);
    scale(v, vel);
    return v;
}

Mono brush(float vel, double len, Rand& rng)
{
    // Attack and decay scale with len, so a longer stroke swells and fades more slowly.
    Mono v = noise(len, len * 0.4, len * 0.35, Biquad::BandPass, 4500, 0.5, rng);
    scale(v, vel);
    return v;
}

Mono hat(float vel, bool open, Rand& rng)
{
    // open lengthens both the burst and its decay.
    Mono v = noise(open ? 0.3 : 0.06, 0.0008, open ? 0.09 : 0.018, Biquad::HighPass, 7500, 0.7, rng);
    scale(v, vel);
    return v;
}

Mono ride(float vel, Rand& rng)
{
    Mono v = noise(0.6, 0.001, 0.25, Biquad::BandPass, 6500, 0.9, rng);
    // Inharmonic partials over 420 Hz ring under the noise.
    mix(v, additive(420, 0.6, {{1, 0.2, 0.3}, {2.41, 0.25, 0.25}, {3.73, 0.2, 0.2}, {5.9, 0.15, 0.15}}, {0.001, 0.1}),
        0, 0.5f);
    scale(v, vel);
    return v;
}

Mono shaker(float vel, Rand& rng)
{
    Mono v = noise(0.07, 0.015, 0.02, Biquad::BandPass, 6000, 1.2, rng);
    scale(v, vel);
    return v;
}

Mono rim(float vel)
{
    // Two short tones, at 1700 Hz and 0.47 times that, each decaying within milliseconds.
    Mono v = additive(1700, 0.03, {{1, 1, 0.008}, {0.47, 0.6, 0.012}}, {0.0005, 0.01});
    scale(v, vel);
    return v;
}

Mono frame_drum(float vel, Rand& rng)
{
    // A falling pitch from 110 to 75 Hz plus a 50 ms low-passed noise thump.
    Mono v = sweep(110, 75, 0.04, 0.4, 0.12);
    mix(v, noise(0.05, 0.001, 0.01, Biquad::LowPass, 1500, 0.7, rng), 0, 0.3f);
    scale(v, vel);
    return v;
}

} // namespace voice

} // namespace synth
