#include "audio/music.h"

#include <QAction>
#include <algorithm>
#include <bitset>

#include "audio/music_player.h"
#include "audio/sound.h"
#include "core/random.h"
#include "table/state.h"

namespace fortaklya {

namespace {
constexpr int kTracks = 8;
}

Music::Music(MainGlobals& main, Rng& rng, MusicPlayer& mmc, Sound& sound, QObject* parent)
    : QObject(parent), main_(main), rng_(rng), mmc_(mmc), sound_(sound)
{
    connect(&mmc_, &MusicPlayer::StatusUpdate, this, &Music::MMC1_StatusUpdate);
}

void Music::Music_change()
{
    if (!switch_ || !switch_->isChecked())
        return;
    // A missing or undecodable track is passed over for another that has not been tried
    // yet; the one just heard never comes again at once. Once every other track has
    // failed, the music rests.
    std::bitset<kTracks + 1> tried;
    tried.set(static_cast<std::size_t>(std::clamp<int>(main_.track_prev, 0, kTracks)));
    while (tried.count() - tried.test(0) < static_cast<std::size_t>(kTracks)) {
        // Both numbers start at 1, so the first track is never 01; no track follows itself.
        while (main_.track_cur == main_.track_prev || tried.test(static_cast<std::size_t>(main_.track_cur)))
            main_.track_cur = static_cast<std::int16_t>(rng_.next() * kTracks + 1);
        tried.set(static_cast<std::size_t>(main_.track_cur));
        mmc_.setFileName(main_.resource(QStringLiteral("music/%1.mp3").arg(main_.track_cur, 2, 10, QLatin1Char('0'))));
        main_.track_prev = main_.track_cur;
        mmc_.command(QStringLiteral("Open"));
        if (mmc_.isOpen()) {
            mmc_.command(QStringLiteral("Play"));
            return;
        }
    }
}

void Music::MMC1_StatusUpdate()
{
    if (mmc_.position() != mmc_.length())
        return;
    // Played to its end: on to the next track (none when music is off).
    mmc_.command(QStringLiteral("Stop"));
    mmc_.command(QStringLiteral("Close"));
    Music_change();
}

void Music::music_Click()
{
    sound_.play_sound(main_.resource(QStringLiteral("sounds/button.wav")));
    if (!switch_)
        return;
    switch_->setChecked(!switch_->isChecked());
    // Switching on carries on with the open track rather than choosing a new one.
    mmc_.command(switch_->isChecked() ? QStringLiteral("play") : QStringLiteral("stop"));
}

} // namespace fortaklya
