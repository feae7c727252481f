#include "audio/sound.h"

#include <QAction>
#include <QFileInfo>

#include "audio/effect_player.h"

namespace fortaklya {

Sound::Sound(EffectPlayer* player, QObject* parent) : QObject(parent), player_(player) {}

void Sound::play_sound(const QString& path)
{
    const bool on = switch_ && switch_->isChecked();
    const bool present = on && QFileInfo(path).isFile();
    if (on && present && player_)
        player_->play(path);
    emit requested(path, on && present);
}

} // namespace fortaklya
