#include "audio/music_player.h"

namespace fortaklya {

MusicPlayer::MusicPlayer(QObject* parent) : QObject(parent) {}
MusicPlayer::~MusicPlayer() = default;
void MusicPlayer::setFileName(const QString& path) { file_name_ = path; }
void MusicPlayer::command(const QString&) {}
qint64 MusicPlayer::position() const { return 0; }
qint64 MusicPlayer::length() const { return -1; }

} // namespace fortaklya
