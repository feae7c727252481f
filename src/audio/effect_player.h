#pragma once
#include <QObject>
#include <QString>
#include <memory>

namespace fortaklya {

class EffectOutput;

// Plays short WAV effects asynchronously; a new effect cuts off the one still playing.
// The sound module is loaded at the first effect (see audio/sound_outputs.h).
class EffectPlayer : public QObject {
    Q_OBJECT
public:
    explicit EffectPlayer(QObject* parent = nullptr);
    ~EffectPlayer() override;
    // Returns at once. A file that is no 8- or 16-bit PCM WAV stays silent.
    void play(const QString& path);
    void stop();

private:
    std::unique_ptr<EffectOutput> output_; // made at the first effect
    bool tried_ = false;
};

} // namespace fortaklya
