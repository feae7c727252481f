#pragma once
#include <QObject>
#include <QString>

namespace fortaklya {

// Plays short WAV effects asynchronously; a new effect cuts off the one still playing.
class EffectPlayer : public QObject {
    Q_OBJECT
public:
    explicit EffectPlayer(QObject* parent = nullptr);
    ~EffectPlayer() override;
    // Returns at once.
    void play(const QString& path);
    void stop();
};

} // namespace fortaklya
