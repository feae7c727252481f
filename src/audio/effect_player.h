#pragma once
#include <QHash>
#include <QObject>
#include <QString>
#include <memory>

namespace fortaklya {

class EffectStream;
struct EffectSound;

// Plays short WAV effects asynchronously; a new effect cuts off the one still playing.
// Each file is read once and kept as samples; one sink on a thread of its own plays
// them, its stream open only while an effect sounds.
class EffectPlayer : public QObject {
    Q_OBJECT
public:
    explicit EffectPlayer(QObject* parent = nullptr);
    ~EffectPlayer() override;
    // Returns at once. A file that is no 8- or 16-bit PCM WAV stays silent.
    void play(const QString& path);
    void stop();

private:
    std::shared_ptr<const EffectSound> sound_for(const QString& path);

    QHash<QString, std::shared_ptr<const EffectSound>> sounds_;
    std::unique_ptr<EffectStream> stream_; // made at the first effect
    bool told_no_device_ = false;
};

} // namespace fortaklya
