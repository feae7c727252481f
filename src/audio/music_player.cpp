#include "audio/music_player.h"

#include <QFileInfo>
#include <QTimer>

#include "audio/sound_outputs.h"

namespace fortaklya {

MusicPlayer::MusicPlayer(QObject* parent) : QObject(parent)
{
    status_timer_ = new QTimer(this);
    status_timer_->setInterval(1000);
    connect(status_timer_, &QTimer::timeout, this, &MusicPlayer::status_updated);
}

MusicPlayer::~MusicPlayer() = default;

void MusicPlayer::set_file_name(const QString& path)
{
    file_name_ = path;
}

void MusicPlayer::open()
{
    close();
    // A missing or undecodable track opens nothing: no status ticks, no dialog.
    if (file_name_.isEmpty() || !QFileInfo(file_name_).isFile())
        return;
    if (!tried_output_) {
        tried_output_ = true;
        if (SoundOutputs* outputs = sound_outputs())
            output_ = outputs->make_music_output([this](unsigned track) { track_heard(track); });
    }
    if (!output_)
        return;
    const std::optional<qint64> length = output_->open(file_name_, ++track_);
    if (!length)
        return;
    length_ms_ = *length;
    open_ = true;
    ended_ = playing_ = false;
    status_timer_->start();
}

void MusicPlayer::close()
{
    status_timer_->stop();
    if (open_)
        output_->close();
    open_ = playing_ = ended_ = false;
    length_ms_ = -1;
}

void MusicPlayer::track_heard(unsigned track)
{
    if (!open_ || track != track_ || ended_)
        return;
    // The game watches for position == length: make that true now and say so at once,
    // so the next track follows without waiting for the status timer.
    ended_ = true;
    playing_ = false;
    emit status_updated();
}

void MusicPlayer::command(const QString& command)
{
    const QString c = command.trimmed().toLower();
    if (c == QLatin1String("open")) {
        open();
    } else if (c == QLatin1String("close")) {
        close();
    } else if (!open_) {
        return;
    } else if (c == QLatin1String("play")) {
        if (!ended_ && !playing_) {
            playing_ = true;
            output_->play();
        }
    } else if (c == QLatin1String("stop")) {
        // Stop keeps the position: a later "play" carries on where the music was.
        if (playing_) {
            playing_ = false;
            output_->pause();
        }
    }
}

qint64 MusicPlayer::position() const
{
    if (!open_)
        return 0;
    if (ended_)
        return length();
    qint64 ms = output_->heard_ms();
    // Never equal to the length before the end, or the game would move on early.
    if (length_ms_ > 0 && ms >= length_ms_)
        ms = length_ms_ - 1;
    return ms;
}

qint64 MusicPlayer::length() const
{
    return open_ ? length_ms_ : -1;
}

} // namespace fortaklya
