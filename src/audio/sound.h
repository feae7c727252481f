#pragma once
#include <QObject>
#include <QString>

#include "audio/effect_files.h"

namespace fortaklya {

class EffectPlayer;

// play: the one way the game plays its effects, through play_sound, which plays them while
// the effects switch ("Шорохи", owned by the preferences and told through set_on) is on.
class Sound : public QObject {
    Q_OBJECT
public:
    explicit Sound(EffectPlayer* player, QObject* parent = nullptr);

    // The effects switch as its owner keeps it; off until told.
    void set_on(bool on) { on_ = on; }
    // Where the effects' files are: the program folder.
    void set_folder(const QString& program_folder) { folder_ = program_folder; }
    // Plays `effect`'s file from the program folder, as play_sound does.
    void play(Effect effect) { play_sound(folder_ + u'/' + effect_file(effect)); }
    // Plays the WAV file at `path` when effects are on and the file exists.
    void play_sound(const QString& path);

signals:
    // Every request, in order; `played` tells whether it reached the player.
    void requested(const QString& path, bool played);

private:
    EffectPlayer* player_;
    bool on_ = false;
    QString folder_;
};

} // namespace fortaklya
