#pragma once
#include <QHash>
#include <QObject>
#include <QString>

class QSoundEffect;

namespace fortaklya {

// Plays short WAV effects asynchronously; a new effect cuts off the one still playing.
// One QSoundEffect per file, loaded once, so an effect starts without decoding delay.
class EffectPlayer : public QObject {
    Q_OBJECT
public:
    explicit EffectPlayer(QObject* parent = nullptr);
    ~EffectPlayer() override;
    // Returns at once.
    void play(const QString& path);
    void stop();

private:
    QSoundEffect* effect_for(const QString& path);

    QHash<QString, QSoundEffect*> effects_;
    QSoundEffect* current_ = nullptr;
    bool told_no_device_ = false;
};

} // namespace fortaklya
