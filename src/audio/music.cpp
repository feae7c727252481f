#include "audio/music.h"

#include <algorithm>
#include <bitset>

#include "audio/music_player.h"
#include "core/random.h"
#include "ui/state.h"

namespace fortaklya {

namespace {
constexpr int kTracks = 8;
}

Music::Music(ProgramState& main, Rng& rng, QObject* parent) : Music(main, rng, std::make_unique<MusicPlayer>(), parent)
{}

Music::Music(ProgramState& main, Rng& rng, std::unique_ptr<MusicPlayer> player, QObject* parent)
    : QObject(parent), main_(main), rng_(rng), player_(std::move(player))
{
    player_->setObjectName(QStringLiteral("MMC1"));
    connect(player_.get(), &MusicPlayer::status_updated, this, &Music::track_status_changed);
}

Music::~Music() = default;

void Music::play_next_track()
{
    if (!on_)
        return;
    // A missing or undecodable track is passed over for another that has not been tried
    // yet; the one just heard never comes again at once. Once every other track has
    // failed, the music rests.
    std::bitset<kTracks + 1> tried;
    tried.set(static_cast<std::size_t>(std::clamp<int>(previous_track_, 0, kTracks)));
    while (tried.count() - tried.test(0) < static_cast<std::size_t>(kTracks)) {
        // Both numbers start at 1, so the first track is never 01; no track follows itself.
        while (current_track_ == previous_track_ || tried.test(static_cast<std::size_t>(current_track_)))
            current_track_ = static_cast<int>(rng_.next() * kTracks + 1);
        tried.set(static_cast<std::size_t>(current_track_));
        player_->set_file_name(
            main_.resource(QStringLiteral("music/%1.mp3").arg(current_track_, 2, 10, QLatin1Char('0'))));
        previous_track_ = current_track_;
        player_->command(QStringLiteral("Open"));
        if (player_->is_open()) {
            player_->command(QStringLiteral("Play"));
            return;
        }
    }
}

void Music::track_status_changed()
{
    if (player_->position() != player_->length())
        return;
    // Played to its end: on to the next track (none when music is off).
    player_->command(QStringLiteral("Stop"));
    player_->command(QStringLiteral("Close"));
    play_next_track();
}

void Music::switched(bool on)
{
    on_ = on;
    if (!on)
        player_->command(QStringLiteral("stop"));
    else if (player_->is_open())
        player_->command(QStringLiteral("play"));
    else
        play_next_track();
}

void Music::stop()
{
    on_ = false;
    player_->command(QStringLiteral("stop"));
    player_->command(QStringLiteral("close"));
}

QString Music::open_track() const
{
    return player_->is_open() ? player_->file_name() : QString();
}

} // namespace fortaklya
