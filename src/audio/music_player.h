#pragma once
#include <QObject>
#include <QString>

class QAudioOutput;
class QMediaPlayer;
class QTimer;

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
    // Virtual so that a test can see the commands the game sends.
    virtual void command(const QString& command);
    // Position and length of the open media, in milliseconds. The length is -1 while
    // unknown (nothing open, or not loaded yet) so that it never equals a position.
    // Once the media has played to its end the position reports the length.
    virtual qint64 position() const;
    virtual qint64 length() const;
    // Whether a file is open (an open of a missing or broken file leaves it closed).
    bool isOpen() const { return open_; }

signals:
    // About once a second while a file is open, and promptly when a track ends.
    void StatusUpdate();

private:
    void open();
    void close();
    void ensure_player();

    QString file_name_;
    QMediaPlayer* player_ = nullptr; // made at the first open: GStreamer starts only when needed
    QAudioOutput* output_ = nullptr;
    QTimer* timer_ = nullptr;
    bool open_ = false;
    bool ended_ = false;
};

} // namespace fortaklya
