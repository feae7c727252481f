/*
 * Sends a request to the player only while effects are on and the path names an existing file, and
 * reports every request through requested().
 */
#include "audio/sound.h"

#include <QFileInfo>

#include "audio/effect_player.h"

namespace fortaklya {

Sound::Sound(EffectPlayer* player, QObject* parent) : QObject(parent), player_(player) {}

void Sound::play_sound(const QString& path)
{
    const bool played = on_ && QFileInfo(path).isFile();
    if (played && player_)
        player_->play(path);
    emit requested(path, played);
}

} // namespace fortaklya
