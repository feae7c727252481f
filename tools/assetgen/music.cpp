// The eight background tracks: our own tunes, composed and played by code, each with
// its own key, tempo and band, encoded to MP3. Every random choice is seeded, so a
// build always writes the same music.
#include <QDir>
#include <QTextStream>
#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

#include "assetgen.h"
#include "synth_music.h"

namespace assetgen {

namespace {

using namespace synth;
using Rhythm = std::vector<std::pair<double, double>>;

// One stretch of a track: its bars and, optionally, a tune laid over them. A null tune marks a
// part with accompaniment only. The tune is borrowed, not owned, so the vector it points to must
// outlive arrange; each track keeps its tunes as locals of the same function.
struct Part {
    std::vector<Bar> chords;
    const std::vector<Note>* tune = nullptr;
    int lead = 0; // which of the track's lead voices plays the tune
};

// What arrange hands the accompaniment for one bar; bar and next refer into the plan and are valid
// only during that call.
struct Ctx {
    const Bar& bar;
    // The bar after this one, even across a part boundary; on the track's final bar it is the same
    // bar again.
    const Bar& next;
    double at;  // beat where the bar starts
    // Restarts at 0 in every part. In the tracks that choose figures by index parity, every part
    // has an even number of bars, so the alternation carries on unbroken across parts.
    int index;  // bar number within its part
    bool intro; // no tune over it
    bool last;  // the very last bar of the track
};

using Accompany = std::function<void(Song&, const Ctx&)>;
using Lead = std::function<void(Song&, const Note&, double at, int lead)>;

// Walks the plan in order, with at as the beat where the current part starts. Each bar goes to acc
// with its start beat at + b * beats_per_bar(). Afterwards, each tune note goes to lead with the
// part's start, so note beats count from the part's first bar. Example: with 3 beats to a bar, the
// waltz's four-bar opening covers beats 0 to 11, and its first tune part starts at beat 12.
void arrange(Song& s, const std::vector<Part>& plan, const Accompany& acc, const Lead& lead)
{
    double at = 0;
    for (std::size_t p = 0; p < plan.size(); ++p) {
        const Part& part = plan[p];
        for (std::size_t b = 0; b < part.chords.size(); ++b) {
            // Every part needs at least one bar, because the next part's front() is read when this
            // part ends.
            const bool last_bar = b + 1 == part.chords.size();
            const Bar& next = !last_bar             ? part.chords[b + 1]
                              : p + 1 < plan.size() ? plan[p + 1].chords.front()
                                                    : part.chords[b];
            // intro is true for any part without a tune, so the closing bars count as intro as
            // well as the opening ones.
            acc(s, {part.chords[b], next, at + b * s.beats_per_bar(), static_cast<int>(b), part.tune == nullptr,
                    p + 1 == plan.size() && last_bar});
        }
        // Tune notes go in after all of the part's bars, each at the part's start plus its own
        // beat.
        if (part.tune)
            for (const Note& n : *part.tune)
                lead(s, n, at, part.lead);
        // Parts are laid end to end by bar count alone; the tune has no say in a part's length.
        at += static_cast<double>(part.chords.size()) * s.beats_per_bar();
    }
}

// Returns the first n bars, used for openings that play part of a section without a tune; n must
// not exceed b.size().
std::vector<Bar> first(const std::vector<Bar>& b, std::size_t n)
{
    return {b.begin(), b.begin() + n};
}

// Strums a chord: the strings sound a few milliseconds apart.
void strum(Song& s, const std::vector<int>& notes, double beat, double len, float vel, float pan, float send,
           const std::function<Mono(int, double, float)>& v, double spread = 0.012)
{
    // Note i starts spread * i seconds late, converted to beats by dividing by beat_seconds().
    // With spread 0.012 and a 0.5 s beat, the third note (i = 2) lands 0.048 beats after the
    // first. The 0.3f and 0.002 arguments are the same for every note, while vel, pan and send
    // come from the caller.
    for (std::size_t i = 0; i < notes.size(); ++i)
        s.put(v(notes[i], len, vel), beat + spread * i / s.beat_seconds(), 0.3f, pan, send, 0.002);
}

// 01: a lounge jazz waltz in F: vibraphone over electric piano, upright bass and brushes.
Stereo waltz()
{
    Song s(126, 3, 0.62, 101);
    // bs turns beat counts into the lengths passed to the voices, while start positions given to
    // put stay in beats.
    const double bs = s.beat_seconds();
    // Bars are separated by | and the chords within a bar by a space; the 3 matches the beats per
    // bar given to Song.
    auto A = bars("Fmaj7|Dm7|Gm7|C7|Am7|D7|Gm7 C7|Fmaj7", 3);
    auto B = bars("Bbmaj7|Bbm6|Am7|D7|Gm7|C7|Am7 D7|Gm7 C7", 3);
    MelodyRules r{{{{0, 2}, {2, 1}},
                   {{0, 1}, {1, 1}, {2, 1}},
                   {{0, 1.5}, {1.5, 0.5}, {2, 1}},
                   {{0, 0.5}, {0.5, 0.5}, {1, 2}},
                   {{1, 1}, {2, 1}}},
                  {{0, 3}},
                  65,
                  84,
                  3,
                  3,
                  5,
                  0.12};
    // A copy of r with only the rhythms replaced by busier figures, so the solo keeps every other
    // setting of r.
    MelodyRules solo = r;
    solo.rhythms = {{{0, 0.5}, {0.5, 0.5}, {1, 0.5}, {1.5, 0.5}, {2, 1}},
                    {{0, 1}, {1, 0.5}, {1.5, 0.5}, {2, 1}},
                    {{0.5, 0.5}, {1, 0.5}, {1.5, 0.5}, {2, 0.5}, {2.5, 0.5}},
                    {{0, 1.5}, {1.5, 0.5}, {2, 1}}};
    // Each tune is generated once; parts that repeat a section point to the same vector, so every
    // A part with &ta replays the identical melody.
    const auto ta = melody(A, r, 11), tb = melody(B, r, 12), sa = melody(A, solo, 13), sb = melody(B, solo, 14);
    // Four bars of A without a tune open the track, lead 1 takes the solo choruses over A and B,
    // and two tonic bars close it.
    std::vector<Part> plan{{first(A, 4)}, {A, &ta}, {A, &ta},
                           {B, &tb},      {A, &ta}, {A, &sa, 1},
                           {B, &sb, 1},   {A, &ta}, {bars("Fmaj7|Fmaj7", 3)}};
    // A reference to the Song's own generator. Every voice call that draws from it advances one
    // shared sequence, so the order of the calls below decides which values each sound gets.
    Rand& rng = s.rng();
    arrange(
        s, plan,
        [&](Song& s, const Ctx& c) {
            const Chord& ch = c.bar.at(0);
            // The final bar replaces the comping with one rolled chord, a held bass note and a
            // single ride stroke, then returns.
            if (c.last) {
                // 3 * bs * 2 gives six beats of sound over a three-beat bar, so the chord rings on
                // past the end, and the wider 0.03 spread rolls it slowly.
                strum(
                    s, voicing(ch, 62, true), c.at, 3 * bs * 2, 0.7f, -0.3f, 0.4f,
                    [](int p, double l, float v) { return voice::rhodes(p, l, v); }, 0.03);
                s.put(voice::upright(bass_note(ch, 41), 3 * bs, 0.9f, rng), c.at, 0.6f, 0, 0.1f);
                s.put(voice::ride(0.5f, rng), c.at, 0.18f, 0.4f, 0.3f);
                return;
            }
            // The electric piano comps on the second and third beats and leaves the downbeat to
            // the bass; each hit takes the chord looked up at its own beat.
            for (double b : {1.0, 2.0}) {
                const Chord& cb = c.bar.at(b);
                strum(
                    s, voicing(cb, 62, true), c.at + b, 0.8 * bs, b == 1 ? 0.6f : 0.5f, -0.3f, 0.35f,
                    [](int p, double l, float v) { return voice::rhodes(p, l, v); }, 0.004);
            }
            s.put(voice::upright(bass_note(ch, 41), 2 * bs, 0.9f, rng), c.at, 0.6f, 0, 0.1f);
            const Chord& c2 = c.bar.at(2);
            // A second, one-beat bass note on beat 2, taken from the chord looked up at that beat.
            s.put(voice::upright(bass_note(c2, 45, 7), bs, 0.75f, rng), c.at + 2, 0.6f, 0, 0.1f);
            // The ride's downbeat stroke is louder than the rest, and the brush beneath it lasts
            // 2.6 beats.
            for (double b : {0.0, 1.0, 1.5, 2.0})
                s.put(voice::ride(b == 0 ? 0.55f : 0.4f, rng), c.at + b, 0.14f, 0.4f, 0.3f);
            s.put(voice::brush(0.5f, 2.6 * bs, rng), c.at, 0.12f, -0.5f, 0.2f);
        },
        [&](Song& s, const Note& n, double at, int lead) {
            // Both lead values use the vibraphone; lead 1 changes only one level argument, from
            // 0.5 to 0.45.
            s.put(voice::vibes(n.pitch, n.length * bs, n.velocity), at + n.beat, lead ? 0.45f : 0.5f, 0.2f, 0.45f);
        });
    return s.master(0.6, 0.9, 1.0, 3.0);
}

// 02: a bossa nova in D: nylon guitar, flute, soft bass, shaker and rim.
Stereo bossa()
{
    Song s(134, 4, 0, 202);
    const double bs = s.beat_seconds();
    auto A = bars("Dmaj7|Dmaj7|E9|E9|Em7|A7|Dmaj7|Em7 A7", 4);
    auto B = bars("Gmaj7|Gm6|F#m7|B7|Em7|A7|Dmaj7|Dmaj7", 4);
    MelodyRules r{{{{0, 1.5}, {1.5, 1}, {2.5, 1.5}},
                   {{0, 0.5}, {0.5, 0.5}, {1, 1}, {2, 0.5}, {2.5, 1.5}},
                   {{0.5, 1}, {1.5, 1}, {2.5, 0.5}, {3, 1}},
                   {{0, 3}, {3, 1}},
                   {{1, 1}, {2, 1}, {3, 1}}},
                  {{0, 4}},
                  66,
                  86,
                  4,
                  2,
                  2,
                  0.12};
    MelodyRules solo = r;
    solo.low = 59;
    solo.high = 79;
    solo.rhythms = {{{0, 0.5}, {0.5, 0.5}, {1, 0.5}, {1.5, 1}, {2.5, 0.5}, {3, 1}},
                    {{0.5, 0.5}, {1, 0.5}, {1.5, 0.5}, {2, 1}, {3, 0.5}, {3.5, 0.5}},
                    {{0, 1}, {1, 0.5}, {1.5, 0.5}, {2, 2}}};
    const auto ta = melody(A, r, 21), tb = melody(B, r, 22), sa = melody(A, solo, 23);
    std::vector<Part> plan{{first(A, 2)}, {A, &ta}, {B, &tb}, {A, &ta},
                           {A, &sa, 1},   {B, &tb}, {A, &ta}, {bars("Dmaj7|Dmaj7", 4)}};
    Rand& rng = s.rng();
    // gtr captures the Song's generator by reference, so the comping, the strums and the solo
    // guitar all draw from one sequence.
    auto gtr = [&rng](int p, double l, float v) { return voice::guitar(p, l, v, rng); };
    arrange(
        s, plan,
        [&](Song& s, const Ctx& c) {
            const Chord& ch = c.bar.at(0);
            // The closing bar is one strummed chord held for four beats over a bass note, with no
            // percussion.
            if (c.last) {
                strum(s, voicing(ch, 57, false, 5), c.at, 4 * bs, 0.7f, -0.25f, 0.3f, gtr, 0.035);
                s.put(voice::upright(bass_note(ch, 40), 3 * bs, 0.8f, rng), c.at, 0.55f, 0, 0.05f);
                return;
            }
            // Thumb on one and three, fingers in the syncopated bossa figure.
            s.put(gtr(bass_note(ch, 45), 1.8 * bs, 0.75f), c.at, 0.35f, -0.25f, 0.2f);
            s.put(gtr(bass_note(c.bar.at(2), 45, 7), 1.8 * bs, 0.7f), c.at + 2, 0.35f, -0.25f, 0.2f);
            // The bar's parity within its part picks one of two figures, giving a two-bar cycle;
            // every bossa part has an even bar count, so the cycle never restarts mid-pair.
            const bool odd = c.index % 2;
            const std::vector<double> hits = odd ? std::vector<double>{0.5, 2, 3.5} : std::vector<double>{0, 1.5, 3};
            for (double h : hits)
                strum(s, voicing(c.bar.at(h), 60, true), c.at + h, 0.9 * bs, 0.55f, -0.25f, 0.25f, gtr, 0.006);
            s.put(voice::upright(bass_note(ch, 40), 1.4 * bs, 0.8f, rng), c.at, 0.55f, 0, 0.05f);
            s.put(voice::upright(bass_note(c.bar.at(2), 40, 7), 1.4 * bs, 0.75f, rng), c.at + 2, 0.55f, 0, 0.05f);
            // Eight shaker strokes on the eighths of the bar; the offbeats (odd e) are louder.
            for (int e = 0; e < 8; ++e)
                s.put(voice::shaker(e % 2 ? 0.6f : 0.35f, rng), c.at + e * 0.5, 0.12f, 0.45f, 0.15f);
            // The rim pattern follows the same parity: three strokes in even bars and two in odd
            // ones.
            const std::vector<double> clave = odd ? std::vector<double>{1, 2.5} : std::vector<double>{0, 1.5, 3};
            for (double h : clave)
                s.put(voice::rim(0.6f), c.at + h, 0.1f, -0.1f, 0.2f);
            s.put(voice::kick(0.5f), c.at, 0.18f, 0, 0);
            s.put(voice::kick(0.4f), c.at + 2, 0.15f, 0, 0);
        },
        [&](Song& s, const Note& n, double at, int lead) {
            // lead 1, the solo over A, gives the tune to the guitar; every other tune goes to the
            // flute, shortened to 0.95 of the written length.
            if (lead)
                s.put(voice::guitar(n.pitch, n.length * bs, n.velocity, rng), at + n.beat, 0.45f, 0.2f, 0.3f);
            else
                s.put(voice::flute(n.pitch, n.length * bs * 0.95, n.velocity, rng), at + n.beat, 0.42f, 0.2f, 0.4f);
        });
    return s.master(0.55, 0.8, 1.0, 3.0);
}

// 03: a slow ballad in E flat: clarinet over strings, electric piano arpeggios and bass.
Stereo ballad()
{
    Song s(66, 4, 0, 303);
    const double bs = s.beat_seconds();
    auto A = bars("Ebmaj7|Cm7|Fm7|Bb7|Gm7|C7|Fm7 Bb7|Ebmaj7", 4);
    auto B = bars("Abmaj7|Abm6|Gm7|C7|Fm7|Bb7|Gm7 C7|Fm7 Bb7", 4);
    MelodyRules r{{{{0, 2}, {2, 1}, {3, 1}},
                   {{0, 1}, {1, 1}, {2, 2}},
                   {{0, 1.5}, {1.5, 0.5}, {2, 1}, {3, 1}},
                   {{0.5, 0.5}, {1, 1}, {2, 2}}},
                  {{0, 4}},
                  63,
                  82,
                  4,
                  2,
                  3,
                  0.15};
    const auto ta = melody(A, r, 31), tb = melody(B, r, 32);
    std::vector<Part> plan{{first(A, 2)}, {A, &ta}, {B, &tb}, {A, &ta}, {bars("Ebmaj7|Ebmaj7", 4)}};
    Rand& rng = s.rng();
    arrange(
        s, plan,
        [&](Song& s, const Ctx& c) {
            // Strings and bass start at each chord's own beat. len gives a lone chord the whole
            // four-beat bar, and any bar with more chords two beats per chord, which fits these
            // bars because none holds more than two.
            for (const auto& [b, ch] : c.bar.chords) {
                const double len = (c.bar.chords.size() > 1 ? 2 : 4) * bs;
                for (int p : voicing(ch, 55, false))
                    s.put(voice::strings(p, len + (c.last ? 3 * bs : 0), 0.5f), c.at + b, 0.22f, -0.1f, 0.6f, 0);
                s.put(voice::upright(bass_note(ch, 41), len * 0.9, 0.8f, rng), c.at + b, 0.55f, 0, 0.1f);
            }
            // The final bar adds a slow rolled chord and returns before the arpeggio and brushes.
            if (c.last) {
                strum(
                    s, voicing(c.bar.at(0), 64, false), c.at, 8 * bs, 0.5f, 0.3f, 0.5f,
                    [](int p, double l, float v) { return voice::rhodes(p, l, v); }, 0.08);
                return;
            }
            // Rising eighth-note arpeggios.
            for (int e = 0; e < 8; ++e) {
                // Each eighth looks up the chord at its own beat, e * 0.5.
                const Chord& ch = c.bar.at(e * 0.5);
                std::vector<int> v = voicing(ch, 64, false);
                // (e % 4) cycles through the first four voicing notes twice per bar. The extra %
                // v.size() keeps the index in range when fewer notes come back; for example, with
                // three notes, e = 3 plays note 0. v must not be empty.
                const int p = v[(e % 4) % v.size()];
                s.put(voice::rhodes(p, 0.9 * bs, e % 4 ? 0.35f : 0.45f), c.at + e * 0.5, 0.22f, 0.3f, 0.5f, 0.008);
            }
            for (double b : {1.0, 3.0})
                s.put(voice::brush(0.4f, 0.5 * bs, rng), c.at + b, 0.06f, -0.4f, 0.3f);
        },
        [&](Song& s, const Note& n, double at, int) {
            // The clarinet plays every tune; the lead index is ignored, since no ballad part sets
            // it.
            s.put(voice::clarinet(n.pitch, n.length * bs * 0.97, n.velocity), at + n.beat, 0.4f, 0.1f, 0.5f);
        });
    return s.master(0.75, 1.0, 1.5, 4.0);
}

// 04: a medium swing in B flat: muted horn, piano comping, walking bass, ride cymbal.
Stereo swing()
{
    Song s(160, 4, 0.66, 404);
    const double bs = s.beat_seconds();
    auto A = bars("Bb6 G7|Cm7 F7|Dm7 G7|Cm7 F7|Fm7 Bb7|Ebmaj7 Ab7|Cm7 F7|Bb6", 4);
    auto B = bars("D7|D7|G7|G7|C7|C7|Cm7|F7", 4);
    MelodyRules r{{{{0, 1.5}, {1.5, 0.5}, {2, 1}, {3, 1}},
                   {{0.5, 0.5}, {1, 1}, {2.5, 1.5}},
                   {{0, 0.5}, {0.5, 0.5}, {1, 0.5}, {1.5, 1.5}, {3, 1}},
                   {{0, 2}, {2.5, 0.5}, {3, 1}},
                   {{1, 0.5}, {1.5, 0.5}, {2, 0.5}, {2.5, 1.5}}},
                  {{0, 3}},
                  62,
                  82,
                  4,
                  2,
                  10,
                  0.12};
    MelodyRules solo = r;
    solo.rhythms = {{{0, 0.5}, {0.5, 0.5}, {1, 0.5}, {1.5, 0.5}, {2, 0.5}, {2.5, 0.5}, {3, 1}},
                    {{0.5, 0.5}, {1, 0.5}, {1.5, 0.5}, {2, 1}, {3, 0.5}, {3.5, 0.5}},
                    {{0, 1}, {1, 0.5}, {1.5, 0.5}, {2, 0.5}, {2.5, 1.5}}};
    const auto ta = melody(A, r, 41), tb = melody(B, r, 42), sa = melody(A, solo, 43), sb = melody(B, solo, 44);
    std::vector<Part> plan{{first(A, 4)}, {A, &ta}, {A, &ta},
                           {B, &tb},      {A, &ta}, {A, &sa, 1},
                           {B, &sb, 1},   {A, &ta}, {bars("Bb6|Bb6", 4)}};
    Rand& rng = s.rng();
    auto pno = [](int p, double l, float v) { return voice::piano(p, l, v); };
    arrange(
        s, plan,
        [&](Song& s, const Ctx& c) {
            if (c.last) {
                strum(s, voicing(c.bar.at(0), 62, false, 5), c.at, 4 * bs, 0.6f, -0.3f, 0.3f, pno, 0.02);
                s.put(voice::upright(bass_note(c.bar.at(0), 36), 3 * bs, 0.9f, rng), c.at, 0.6f, 0, 0.05f);
                s.put(voice::ride(0.6f, rng), c.at, 0.2f, 0.4f, 0.3f);
                return;
            }
            // Walking bass: root, chord tones, then a half step into the next root.
            for (int b = 0; b < 4; ++b) {
                const Chord& ch = c.bar.at(b);
                const bool two = c.bar.chords.size() > 1;
                int p;
                const bool approach = b == 3 || (two && b == 1);
                if (b == 0 || (two && b == 2)) {
                    p = bass_note(ch, 40);
                } else if (approach) {
                    // c.next crosses into the next part, so a part's last bar leads into the
                    // following part's first chord; the track's very last bar never reaches this
                    // point, because it returned above.
                    const Chord& to = b == 3 ? c.next.at(0) : c.bar.at(2);
                    p = bass_note(to, 40) + (rng.chance(0.5) ? 1 : -1);
                } else {
                    // The index 1 + rng.below(2) must stay inside ch.tones for every chord that
                    // reaches this branch.
                    p = bass_note(ch, 40, ch.tones[1 + rng.below(2)]);
                }
                // Beats 0 and 2 are played a little harder than beats 1 and 3.
                s.put(voice::upright(p, 0.95 * bs, b % 2 ? 0.75f : 0.85f, rng), c.at + b, 0.6f, 0, 0.05f);
            }
            // Charleston comping, lightly varied.
            const std::vector<double> hits = c.index % 2 ? std::vector<double>{0, 1.5} : std::vector<double>{0.5, 2.5};
            for (double h : hits)
                strum(s, voicing(c.bar.at(h), 62, true), c.at + h, 0.45 * bs, 0.5f, -0.3f, 0.3f, pno, 0.003);
            // std::floor(b) == b tests for a whole beat, so the strokes on beats get 0.5 and the
            // offbeats 1.5 and 3.5 get 0.35.
            for (double b : {0.0, 1.0, 1.5, 2.0, 3.0, 3.5})
                s.put(voice::ride(std::floor(b) == b ? 0.5f : 0.35f, rng), c.at + b, 0.13f, 0.4f, 0.25f);
            for (double b : {1.0, 3.0})
                s.put(voice::hat(0.5f, false, rng), c.at + b, 0.12f, -0.4f, 0.1f);
            for (int b = 0; b < 4; ++b)
                s.put(voice::kick(0.3f), c.at + b, 0.08f, 0, 0);
        },
        [&](Song& s, const Note& n, double at, int lead) {
            // lead 1 plays the solo choruses on piano an octave up (+12); every other tune goes to
            // the horn at 0.9 of its length.
            if (lead)
                s.put(voice::piano(n.pitch + 12, n.length * bs, n.velocity), at + n.beat, 0.4f, 0.15f, 0.3f);
            else
                s.put(voice::horn(n.pitch, n.length * bs * 0.9, n.velocity), at + n.beat, 0.42f, 0.15f, 0.35f);
        });
    return s.master(0.5, 0.7, 1.0, 3.0);
}

// 05: a folk jig in G, 6/8: tin whistle, mandolin, guitar, bass and frame drum.
Stereo folk()
{
    Song s(264, 6, 0, 505); // eighth notes: six to a bar
    const double bs = s.beat_seconds();
    auto A = bars("G|C|G|D|G|C|D|G", 6);
    auto B = bars("Em|C|G|D|Em|C|D|G", 6);
    MelodyRules r{{{{0, 1}, {1, 1}, {2, 1}, {3, 2}, {5, 1}},
                   {{0, 2}, {2, 1}, {3, 1}, {4, 1}, {5, 1}},
                   {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}},
                   {{0, 3}, {3, 2}, {5, 1}}},
                  {{0, 3}, {3, 3}},
                  67,
                  88,
                  6,
                  3,
                  7,
                  0.1};
    const auto ta = melody(A, r, 51), tb = melody(B, r, 52);
    MelodyRules low = r;
    low.low = 55;
    low.high = 76;
    const auto tc = melody(A, low, 53);
    // A and B are each played twice in a row, and the A variant tc, made with the changed range in
    // low, goes to lead 1.
    std::vector<Part> plan{{first(A, 4)}, {A, &ta}, {A, &ta}, {B, &tb}, {B, &tb},
                           {A, &tc, 1},   {A, &ta}, {B, &tb}, {A, &ta}, {bars("G|G", 6)}};
    Rand& rng = s.rng();
    auto gtr = [&rng](int p, double l, float v) { return voice::guitar(p, l, v, rng); };
    arrange(
        s, plan,
        [&](Song& s, const Ctx& c) {
            const Chord& ch = c.bar.at(0);
            if (c.last) {
                // The last bar is one strummed chord lasting 12 beats, two six-beat bars, under a
                // held bass note and a single drum stroke.
                strum(s, voicing(ch, 57, false, 5), c.at, 12 * bs, 0.8f, -0.3f, 0.3f, gtr, 0.025);
                s.put(voice::upright(bass_note(ch, 40), 8 * bs, 0.8f, rng), c.at, 0.5f, 0, 0.05f);
                s.put(voice::frame_drum(0.8f, rng), c.at, 0.3f, 0, 0.2f);
                return;
            }
            // Beats 0 and 3 are the two pulses of the six-beat bar. Each gets a strum, a bass note
            // and a frame drum, with the second softer, and b ? 7 : 0 changes only the bass call
            // on the second pulse.
            for (double b : {0.0, 3.0}) {
                strum(s, voicing(ch, 57, false, 4), c.at + b, 2.5 * bs, b ? 0.45f : 0.6f, -0.3f, 0.2f, gtr, 0.01);
                s.put(voice::upright(bass_note(ch, 40, b ? 7 : 0), 2.8 * bs, 0.8f, rng), c.at + b, 0.5f, 0, 0.05f);
                s.put(voice::frame_drum(b ? 0.6f : 0.8f, rng), c.at + b, 0.25f, 0.1f, 0.2f);
            }
            for (double b : {2.0, 5.0})
                s.put(voice::frame_drum(0.3f, rng), c.at + b, 0.15f, 0.1f, 0.2f);
            // Mandolin arpeggio on every eighth once the tune is going.
            if (!c.intro || c.index >= 2) {
                std::vector<int> v = voicing(ch, 69, false, 3);
                // order walks up and back through the chord within each half bar. % v.size() keeps
                // the index valid if the voicing has fewer than three notes, and e % 3 accents
                // eighths 0 and 3.
                const int order[6] = {0, 1, 2, 1, 2, 1};
                for (int e = 0; e < 6; ++e)
                    s.put(voice::mandolin(v[order[e] % v.size()], 0.9 * bs, e % 3 ? 0.35f : 0.5f, rng), c.at + e, 0.18f,
                          0.35f, 0.25f);
            }
        },
        [&](Song& s, const Note& n, double at, int lead) {
            // lead 1, the low A variant, goes to the mandolin; every other tune goes to the flute
            // at 0.9 of its length.
            if (lead)
                s.put(voice::mandolin(n.pitch, n.length * bs, n.velocity, rng), at + n.beat, 0.5f, 0.1f, 0.3f);
            else
                s.put(voice::flute(n.pitch, n.length * bs * 0.9, n.velocity, rng), at + n.beat, 0.38f, 0.1f, 0.35f);
        });
    return s.master(0.5, 0.7, 1.0, 3.0);
}

// 06: a calm piano piece in E: broken chords in the left hand, a song in the right.
Stereo piano_piece()
{
    Song s(72, 4, 0, 606);
    const double bs = s.beat_seconds();
    auto A = bars("E|C#m|A|B|E|G#m|A B|E", 4);
    auto B = bars("A|B|G#m|C#m|F#m7|B|C#m A|B7", 4);
    MelodyRules r{
        {{{0, 1}, {1, 1}, {2, 2}}, {{0, 1.5}, {1.5, 0.5}, {2, 1}, {3, 1}}, {{0, 2}, {2, 1}, {3, 1}}, {{0, 3}, {3, 1}}},
        {{0, 4}},
        64,
        83,
        4,
        2,
        4,
        0.15};
    const auto ta = melody(A, r, 61), tb = melody(B, r, 62);
    // The closing part "E|A|E" has three bars, and only the final one is last, so the first two
    // still play the rolling figure, without a tune.
    std::vector<Part> plan{{first(A, 2)}, {A, &ta}, {B, &tb}, {A, &ta}, {bars("E|A|E", 4)}};
    arrange(
        s, plan,
        [&](Song& s, const Ctx& c) {
            for (const auto& [b, ch] : c.bar.chords) {
                // span is the number of beats the chord covers: 4 for a lone chord, 2 for each
                // chord of a split bar, which gives 8 or 4 eighths below.
                const double span = c.bar.chords.size() > 1 ? 2 : 4;
                // In the last bar each chord and a low bass note are held for six beats, and
                // continue skips the rolling figure.
                if (c.last) {
                    for (int p : voicing(ch, 52, false))
                        s.put(voice::piano(p, 6 * bs, 0.5f), c.at + b, 0.3f, -0.2f, 0.5f, 0.01);
                    s.put(voice::piano(bass_note(ch, 36), 6 * bs, 0.6f), c.at + b, 0.35f, -0.2f, 0.5f);
                    continue;
                }
                // Root, fifth, tenth, fifth: the hand rolls over the chord.
                const int root = bass_note(ch, 42);
                const int shape[4] = {root, root + 7, root + ch.tones[1] + 12, root + 7};
                for (int e = 0; e < span * 2; ++e) {
                    int p = shape[e % 4];
                    // Folds the note down by octaves until it is no higher than 64. For example,
                    // root 50 with tones[1] of 4 gives 66 for the tenth, which is played as 54.
                    while (p > 64)
                        p -= 12;
                    // The first note of each group of four lasts two beats and is louder, so the
                    // root sounds under the three notes that follow.
                    s.put(voice::piano(p, (e % 4 == 0 ? 2.0 : 1.0) * bs, e % 4 == 0 ? 0.5f : 0.35f), c.at + b + e * 0.5,
                          0.28f, -0.2f, 0.5f, 0.01);
                }
            }
        },
        [&](Song& s, const Note& n, double at, int) {
            // The tune is played at 0.8 of its velocity over the left hand.
            s.put(voice::piano(n.pitch, n.length * bs, n.velocity * 0.8f), at + n.beat, 0.5f, 0.15f, 0.5f, 0.015);
        });
    return s.master(0.85, 1.1, 1.5, 4.0);
}

// 07: a tango in D minor: bandoneon, piano marcato, pizzicato bass, strings in the bridge.
Stereo tango()
{
    Song s(112, 4, 0, 707);
    const double bs = s.beat_seconds();
    auto A = bars("Dmh|Gm6|A7b9|Dmh|Bb|Gm|Em7b5 A7b9|Dmh", 4);
    auto B = bars("F|C7|F|A7b9|Dmh|Gm|A7b9|Dmh", 4);
    MelodyRules r{{{{0, 0.5}, {0.5, 0.5}, {1, 0.5}, {1.5, 0.5}, {2, 2}},
                   {{0, 1.5}, {1.5, 0.5}, {2, 1}, {3, 1}},
                   {{0, 0.75}, {0.75, 0.75}, {1.5, 0.5}, {2, 1.5}, {3.5, 0.5}},
                   {{0, 1}, {1, 1}, {2, 1}, {3, 0.5}, {3.5, 0.5}}},
                  {{0, 1}, {1, 3}},
                  62,
                  84,
                  4,
                  2,
                  2,
                  0.15};
    MelodyRules var = r;
    var.low = 69;
    var.high = 88;
    const auto ta = melody(A, r, 71), tb = melody(B, r, 72), tv = melody(B, var, 73);
    std::vector<Part> plan{{first(A, 2)}, {A, &ta}, {B, &tb}, {A, &ta}, {B, &tv, 1}, {A, &ta}, {bars("Dmh|Dmh", 4)}};
    Rand& rng = s.rng();
    auto pno = [](int p, double l, float v) { return voice::piano(p, l, v); };
    arrange(
        s, plan,
        [&](Song& s, const Ctx& c) {
            const Chord& ch = c.bar.at(0);
            if (c.last) {
                // The tango's "chan-chan": a chord on one, a dry tonic on four.
                strum(s, voicing(ch, 60, false), c.at, 0.5 * bs, 0.8f, -0.25f, 0.3f, pno, 0.002);
                s.put(voice::upright(bass_note(ch, 38), 0.5 * bs, 0.9f, rng), c.at, 0.7f, 0, 0.1f);
                s.put(voice::piano(bass_note(ch, 50), 0.4 * bs, 0.8f), c.at + 3, 0.4f, -0.25f, 0.3f);
                s.put(voice::upright(bass_note(ch, 38), 0.4 * bs, 0.9f, rng), c.at + 3, 0.7f, 0, 0.1f);
                return;
            }
            // Every fourth bar of a part (index 3 or 7) is syncopated: hits on 0, 1.5 and 3, all
            // accented. Other bars hit all four beats, with accents on 0 and 2.
            const bool syncopa = c.index % 4 == 3;
            const std::vector<double> hits = syncopa ? std::vector<double>{0, 1.5, 3} : std::vector<double>{0, 1, 2, 3};
            for (double h : hits) {
                const bool accent = h == 0 || h == 2 || syncopa;
                strum(s, voicing(c.bar.at(h), 60, false), c.at + h, 0.35 * bs, accent ? 0.7f : 0.45f, -0.25f, 0.2f, pno,
                      0.002);
                s.put(voice::upright(bass_note(c.bar.at(h), 38, h == 2 || h == 1.5 ? 7 : 0), 0.5 * bs,
                                     accent ? 0.9f : 0.6f, rng),
                      c.at + h, 0.65f, 0, 0.1f);
            }
            // The drag into the next bar: a quick chromatic climb to its root.
            if (c.index % 2 == 1 && !syncopa) {
                const int to = bass_note(c.next.at(0), 38);
                for (int k = 0; k < 3; ++k)
                    s.put(voice::upright(to - 3 + k, 0.2 * bs, 0.6f, rng), c.at + 3.25 + k * 0.25, 0.45f, 0, 0.1f);
            }
        },
        [&](Song& s, const Note& n, double at, int lead) {
            // lead 1 is the higher variant tv over B, played by the strings; every other tune goes
            // to the bandoneon at 0.85 of its length.
            if (lead)
                s.put(voice::strings(n.pitch, n.length * bs, n.velocity), at + n.beat, 0.6f, 0.2f, 0.5f);
            else
                s.put(voice::bandoneon(n.pitch, n.length * bs * 0.85, n.velocity), at + n.beat, 0.45f, 0.2f, 0.35f);
        });
    return s.master(0.55, 0.75, 1.0, 2.0);
}

// 08: a light funk in A dorian: clavinet, electric bass, electric piano, brass line, drums.
Stereo funk()
{
    Song s(100, 4, 0, 808);
    const double bs = s.beat_seconds();
    auto A = bars("Am9|D9|Am9|D9|Am9|D9|Fmaj7 G9|Am9", 4);
    auto B = bars("Fmaj7|G9|Em7|Am9|Dm9|G9|Fmaj7|E7b9", 4);
    MelodyRules r{{{{0, 0.5}, {0.75, 0.25}, {1, 1}, {2.5, 0.5}, {3, 1}},
                   {{0, 0.25}, {0.25, 0.25}, {0.5, 1}, {2, 0.5}, {2.5, 1.5}},
                   {{0.5, 0.5}, {1, 0.5}, {1.5, 1}, {3, 0.5}, {3.5, 0.5}},
                   {{0, 2}, {2.5, 0.5}, {3, 1}}},
                  {{0, 3}},
                  64,
                  84,
                  4,
                  2,
                  9,
                  0.12};
    MelodyRules solo = r;
    solo.rhythms = {{{0, 0.25}, {0.25, 0.25}, {0.5, 0.5}, {1, 0.5}, {1.75, 0.25}, {2, 1}, {3.5, 0.5}},
                    {{0.5, 0.25}, {0.75, 0.25}, {1, 0.5}, {1.5, 0.5}, {2, 0.5}, {2.5, 1.5}}};
    const auto ta = melody(A, r, 81), tb = melody(B, r, 82), sa = melody(A, solo, 83);
    std::vector<Part> plan{{first(A, 2)}, {A, &ta}, {B, &tb}, {A, &ta},
                           {A, &sa, 1},   {B, &tb}, {A, &ta}, {bars("Am9|Am9", 4)}};
    Rand& rng = s.rng();
    arrange(
        s, plan,
        [&](Song& s, const Ctx& c) {
            const Chord& ch = c.bar.at(0);
            if (c.last) {
                for (int p : voicing(ch, 60, true))
                    s.put(voice::rhodes(p, 4 * bs, 0.6f), c.at, 0.3f, -0.3f, 0.4f);
                s.put(voice::electric_bass(bass_note(ch, 36), 2 * bs, 0.9f), c.at, 0.5f, 0, 0);
                s.put(voice::kick(0.9f), c.at, 0.35f, 0, 0);
                s.put(voice::hat(0.6f, true, rng), c.at, 0.15f, -0.35f, 0.2f);
                return;
            }
            // The groove: kick, backbeat, sixteenth hats with the upbeats leaning.
            for (double k : {0.0, 0.75, 2.5})
                s.put(voice::kick(0.9f), c.at + k, 0.35f, 0, 0, 0.002);
            for (double sn : {1.0, 3.0})
                s.put(voice::snare(0.8f, rng), c.at + sn, 0.25f, 0.05f, 0.25f, 0.002);
            // A soft ghost stroke at 2.75, just before the backbeat on 3.
            s.put(voice::snare(0.25f, rng), c.at + 2.75, 0.2f, 0.05f, 0.2f, 0.002);
            // h counts sixteenths: h % 4 == 2 falls on the eighth offbeats at 0.55, other odd h
            // get 0.25, and the beats get 0.4. Only h == 14, at beat 3.5, passes true to hat.
            for (int h = 0; h < 16; ++h)
                s.put(voice::hat(h % 4 == 2 ? 0.55f
                                 : h % 2    ? 0.25f
                                            : 0.4f,
                                 h == 14, rng),
                      c.at + h * 0.25, 0.12f, -0.35f, 0.1f, 0.003);
            // Bass: the root on one, octave pops and the seventh in between.
            const struct {
                double at, len;
                int interval;
            } line[] = {{0, 0.5, 0},     {0.75, 0.25, 12}, {1.5, 0.25, 10}, {2, 0.5, 0},
                        {2.75, 0.25, 7}, {3.25, 0.25, 12}, {3.5, 0.5, 10}};
            for (const auto& l : line) {
                const Chord& cl = c.bar.at(l.at);
                // Root notes (interval 0) are accented at 0.9 and the others get 0.7; every length
                // is cut to 90 percent.
                s.put(voice::electric_bass(bass_note(cl, 36) + l.interval, l.len * bs * 0.9, l.interval ? 0.7f : 0.9f),
                      c.at + l.at, 0.5f, 0, 0, 0.003);
            }
            // The first bar of any part without a tune keeps only drums and bass: the opening's
            // first bar and the closing part's first bar, since the final bar has already
            // returned.
            if (c.intro && c.index == 0)
                return;
            // Short clav stabs at six off-beat positions, each voicing the chord looked up at its
            // own beat.
            for (double h : {0.5, 1.25, 1.75, 2.5, 3.25, 3.75}) {
                for (int p : voicing(c.bar.at(h), 64, true, 3))
                    s.put(voice::clav(p, 0.15 * bs, 0.5f, rng), c.at + h, 0.12f, -0.4f, 0.15f, 0.002);
            }
            // Rhodes chords hold each chord of the bar: 3.8 beats for a lone chord, 1.9 for each
            // of two.
            for (const auto& [b, cb] : c.bar.chords)
                for (int p : voicing(cb, 57, true))
                    s.put(voice::rhodes(p, (c.bar.chords.size() > 1 ? 1.9 : 3.8) * bs, 0.35f), c.at + b, 0.12f, 0.35f,
                          0.4f);
        },
        [&](Song& s, const Note& n, double at, int lead) {
            // lead 1, the solo over A, is played on the electric piano; every other tune goes to
            // the horn at 0.9 of its length.
            if (lead)
                s.put(voice::rhodes(n.pitch, n.length * bs, n.velocity), at + n.beat, 0.5f, 0.25f, 0.35f);
            else
                s.put(voice::horn(n.pitch, n.length * bs * 0.9, n.velocity), at + n.beat, 0.42f, 0.2f, 0.35f);
        });
    return s.master(0.45, 0.6, 1.0, 2.5);
}

} // namespace

int make_music(const QString& out)
{
    const QString dir = out + QStringLiteral("/music");
    QDir().mkpath(dir);
    // The array order fixes the file names: tracks[i] is written as i + 1 padded to two digits, so
    // waltz becomes 01.mp3 and funk 08.mp3.
    const std::function<Stereo()> tracks[] = {waltz, bossa, ballad, swing, folk, piano_piece, tango, funk};
    // count must equal the number of entries in tracks.
    constexpr int count = 8;
    // Two workers: the build machine has two cores and the tracks do not depend on each other.
    std::atomic<int> next{0}, failed{0};
    auto work = [&] {
        // next++ returns each index to exactly one worker; once it returns 8 or more, both loops
        // end.
        for (int i; (i = next++) < count;) {
            // Each track function builds its own Song; what the workers share here is next, failed
            // and the const tracks array, and the file name depends only on i, so which worker
            // runs a track does not change where it is written.
            const Stereo v = tracks[i]();
            if (!write_mp3(QStringLiteral("%1/%2.mp3").arg(dir).arg(i + 1, 2, 10, QLatin1Char('0')), v))
                ++failed;
        }
    };
    // The helper thread and the calling thread run the same loop, and join waits for the helper
    // before failed is read.
    std::thread helper(work);
    work();
    helper.join();
    // Any failed write fails the whole step, but only after every track has been attempted.
    if (failed) {
        QTextStream(stderr) << "assetgen: could not write the music\n";
        return 1;
    }
    return 0;
}

} // namespace assetgen
