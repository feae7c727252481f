#include "audio/music_player.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>

namespace fortaklya {

MusicPlayer::MusicPlayer(QObject* parent) : QObject(parent)
{
    timer_ = new QTimer(this);
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &MusicPlayer::StatusUpdate);
}

MusicPlayer::~MusicPlayer()
{
    if (player_)
        player_->stop();
}

void MusicPlayer::setFileName(const QString& path) { file_name_ = path; }

void MusicPlayer::ensure_player()
{
    if (player_)
        return;
    player_ = new QMediaPlayer(this);
    output_ = new QAudioOutput(this);
    player_->setAudioOutput(output_);
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (!open_)
            return;
        if (status == QMediaPlayer::EndOfMedia) {
            // The game watches for position == length; make that true now and say so
            // at once, so the next track follows without waiting for the timer.
            ended_ = true;
            QTimer::singleShot(0, this, [this] {
                if (open_ && ended_)
                    emit StatusUpdate();
            });
        } else if (status == QMediaPlayer::InvalidMedia) {
            close();
        }
    });
    // A broken file or a lost device: close quietly; the game goes on without music.
    connect(player_, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error, const QString&) {
        if (error != QMediaPlayer::NoError)
            close();
    });
}

void MusicPlayer::open()
{
    close();
    // A missing track opens nothing: no status ticks, no dialog. Without an output
    // device nobody would hear it, and decoding it would only cost processor time.
    if (file_name_.isEmpty() || !QFileInfo(file_name_).isFile() || QMediaDevices::defaultAudioOutput().isNull())
        return;
    ensure_player();
    open_ = true;
    ended_ = false;
    player_->setSource(QUrl::fromLocalFile(QFileInfo(file_name_).absoluteFilePath()));
    timer_->start();
}

void MusicPlayer::close()
{
    timer_->stop();
    const bool was_open = open_;
    open_ = false;
    ended_ = false;
    if (player_ && was_open) {
        player_->stop();
        player_->setSource(QUrl());
    }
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
        if (!ended_)
            player_->play();
    } else if (c == QLatin1String("stop")) {
        // Stop keeps the position: a later "play" carries on where the music was.
        player_->pause();
    }
}

qint64 MusicPlayer::position() const
{
    if (!open_)
        return 0;
    if (ended_)
        return length();
    return player_->position();
}

qint64 MusicPlayer::length() const
{
    if (!open_)
        return -1;
    const qint64 duration = player_->duration();
    return duration > 0 ? duration : -1;
}

} // namespace fortaklya
