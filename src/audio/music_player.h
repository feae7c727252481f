#pragma once
#include <QObject>
#include <QString>

namespace fortaklya {

// The music control: plays one MP3 file at a time by command, as the game drives it.
class MusicPlayer : public QObject {
    Q_OBJECT
public:
    explicit MusicPlayer(QObject* parent = nullptr);
    ~MusicPlayer() override;

    void setFileName(const QString& path);
    QString fileName() const { return file_name_; }
    // "Open", "Play", "Stop", "Close", in any letter case; a failed command fails quietly.
    void command(const QString& command);
    // Position and length of the open media, in milliseconds.
    qint64 position() const;
    qint64 length() const;

signals:
    // About once a second while a file is open.
    void StatusUpdate();

private:
    QString file_name_;
};

} // namespace fortaklya
