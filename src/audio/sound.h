#pragma once
#include <QObject>
#include <QPointer>
#include <QString>

class QAction;

namespace fortaklya {

class EffectPlayer;

// play_sound: the one way effects are played. It reads the effects switch (the
// check mark of the table's "Шорохи") afresh at every call.
class Sound : public QObject {
    Q_OBJECT
public:
    explicit Sound(EffectPlayer* player, QObject* parent = nullptr);

    void set_switch(QAction* sounds) { switch_ = sounds; }
    // Plays the WAV file at `path` when effects are on and the file exists.
    void play_sound(const QString& path);

signals:
    // Every request, in order; `played` tells whether it reached the player.
    void requested(const QString& path, bool played);

private:
    EffectPlayer* player_;
    QPointer<QAction> switch_;
};

} // namespace fortaklya
