#include "audio/music.h"

#include <QAction>

#include "audio/music_player.h"
#include "audio/sound.h"
#include "core/random.h"
#include "table/state.h"

namespace fortaklya {

Music::Music(MainGlobals& main, Rng& rng, MusicPlayer& mmc, Sound& sound, QObject* parent)
    : QObject(parent), main_(main), rng_(rng), mmc_(mmc), sound_(sound)
{
    connect(&mmc_, &MusicPlayer::StatusUpdate, this, &Music::MMC1_StatusUpdate);
}

void Music::Music_change() {}
void Music::MMC1_StatusUpdate() {}

void Music::music_Click()
{
    sound_.play_sound(main_.resource(QStringLiteral("sounds/button.wav")));
    if (switch_)
        switch_->setChecked(!switch_->isChecked());
}

} // namespace fortaklya
