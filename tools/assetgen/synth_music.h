#pragma once
// Composition helpers on top of the synthesiser: chords and their scales, a song
// timeline with swing, instrument voices, and a melody writer that builds phrases
// from repeated motifs so that a tune sounds composed rather than random.
#include <functional>
#include <string>
#include <vector>

#include "synth.h"

namespace synth {

struct Chord {
    int root = 0;           // pitch class
    std::vector<int> tones; // intervals above the root, root first
    std::vector<int> scale; // the chord's scale, intervals above the root
    bool has_pc(int pc, const std::vector<int>& set) const;
};

// "Dm7", "Bbmaj7", "F#m7b5", "A7b9", "G", "Em" ...
Chord chord(const std::string& symbol);

// One bar: the chords with the beat each starts on.
struct Bar {
    std::vector<std::pair<double, Chord>> chords;
    const Chord& at(double beat) const;
};
// "Fmaj7 | Dm7 | Gm7 C7 | ..." -> bars; chords within a bar share it evenly.
std::vector<Bar> bars(const std::string& text, int beats_per_bar);

struct Note {
    double beat, length; // in beats, from the start of its section
    int pitch;
    float velocity;
};

struct MelodyRules {
    // Rhythms of one bar: (onset, length) in beats.
    std::vector<std::vector<std::pair<double, double>>> rhythms;
    std::vector<std::pair<double, double>> cadence; // the bar that ends a phrase
    int low, high;                                  // range, MIDI
    int beats_per_bar;
    int strong_every;   // beats between strong beats
    int tonic;          // pitch class the tune ends on
    double leap = 0.15; // chance of a leap to a chord tone
};
// Eight-bar periods: motif, answer, motif again, half cadence; motif, answer,
// new bar, full cadence. Longer sections repeat the plan.
std::vector<Note> melody(const std::vector<Bar>& bars, const MelodyRules& rules, std::uint64_t seed);

// Chord tones placed in the octave nearest `centre`; without the root when `rootless`.
std::vector<int> voicing(const Chord& c, int centre, bool rootless, int max_notes = 4);
// The bass note of a chord nearest `centre`.
int bass_note(const Chord& c, int centre, int interval = 0);

class Song {
public:
    Song(double bpm, int beats_per_bar, double swing, std::uint64_t seed);
    // Seconds of a beat position; `swing` moves the off-beat eighths late.
    double seconds(double beat) const;
    double beat_seconds() const { return 60.0 / bpm_; }
    int beats_per_bar() const { return beats_; }
    // Places a voice at `beat` with a few milliseconds of human looseness.
    void put(const Mono& v, double beat, float gain, float pan, float send, double loose = 0.006);
    Rand& rng() { return rng_; }
    // Dry mix plus reverb, levelled, faded, ready to encode.
    Stereo master(double room, double wet, double fade_in, double fade_out);

private:
    double bpm_;
    int beats_;
    double swing_;
    Rand rng_;
    Stereo dry_, send_;
};

// Voices: pitch in MIDI, length in seconds, velocity 0..1.
namespace voice {
Mono vibes(int p, double len, float vel);
Mono rhodes(int p, double len, float vel);
Mono piano(int p, double len, float vel);
Mono strings(int p, double len, float vel);
Mono flute(int p, double len, float vel, Rand& rng);
Mono clarinet(int p, double len, float vel);
Mono horn(int p, double len, float vel);
Mono bandoneon(int p, double len, float vel);
Mono guitar(int p, double len, float vel, Rand& rng);
Mono mandolin(int p, double len, float vel, Rand& rng);
Mono upright(int p, double len, float vel, Rand& rng);
Mono electric_bass(int p, double len, float vel);
Mono clav(int p, double len, float vel, Rand& rng);
Mono kick(float vel);
Mono snare(float vel, Rand& rng);
Mono brush(float vel, double len, Rand& rng);
Mono hat(float vel, bool open, Rand& rng);
Mono ride(float vel, Rand& rng);
Mono shaker(float vel, Rand& rng);
Mono rim(float vel);
Mono frame_drum(float vel, Rand& rng);
} // namespace voice

} // namespace synth
