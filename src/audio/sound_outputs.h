#pragma once
// What makes the sound lives in a module of its own (fortaklya-sound), loaded when the
// first sound is asked for. Qt Multimedia, the sound server's client and the MP3 decoder
// it needs took the start window a sixth of a bare Qt window's start time just to be
// linked; the start window plays nothing, so it no longer waits for them.
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>

namespace fortaklya {

// Plays short WAV effects (8- or 16-bit PCM) and returns at once; a new effect cuts off
// the one still playing. Without an output device it stays silent.
class EffectOutput {
public:
    virtual ~EffectOutput() = default;
    virtual void play(const QString& path) = 0;
    virtual void stop() = 0;
};

// Decodes one MP3 track at a time and plays it.
class MusicOutput {
public:
    virtual ~MusicOutput() = default;
    // Opens `path` as track number `track`, closing the one before: its length in ms (-1 if
    // the file does not tell), or nullopt when it cannot be decoded or nobody would hear it.
    virtual std::optional<qint64> open(const QString& path, unsigned track) = 0;
    virtual void play() = 0;
    // Stops the sound, keeping the position for the next play().
    virtual void pause() = 0;
    virtual void close() = 0;
    // How much of the open track has been heard so far.
    virtual qint64 heard_ms() const = 0;
};

// The module's offer.
class SoundOutputs {
public:
    virtual ~SoundOutputs() = default;
    virtual std::unique_ptr<EffectOutput> make_effect_output() = 0;
    // `heard(track)` runs from the event loop of the thread that made the output once a
    // track has been heard to its end; never after the output is gone.
    virtual std::unique_ptr<MusicOutput> make_music_output(std::function<void(unsigned track)> heard) = 0;
};

// The module's entry point, `SoundOutputs* fortaklya_sound_outputs_1()`. Its number goes up
// whenever these interfaces change, so a module left from another build is refused, not
// misread.
inline constexpr char kSoundModuleEntry[] = "fortaklya_sound_outputs_1";

// The module, loaded at the first call from beside the executable, else from wherever the
// system finds libraries (the tests link it). Null when it cannot be loaded: the game then
// plays on in silence.
SoundOutputs* sound_outputs();

} // namespace fortaklya
