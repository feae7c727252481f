#pragma once
#include <QObject>
#include <QString>
#include <memory>

class QTimer;

namespace fortaklya {

class MusicOutput;

// The music control: plays one MP3 file at a time by command, as the game drives it.
// The sound module (see audio/sound_outputs.h), loaded at the first open, decodes a little
// ahead of the sound device on a thread that wakes a few times a second.
class MusicPlayer : public QObject {
    Q_OBJECT
public:
    explicit MusicPlayer(QObject* parent = nullptr);
    ~MusicPlayer() override;

    void set_file_name(const QString& path);
    QString file_name() const { return file_name_; }
    // "Open", "Play", "Stop", "Close", in any letter case; a failed command fails quietly.
    // Virtual so that a test can see the commands the game sends.
    virtual void command(const QString& command);
    // Position and length of the open media, in milliseconds. The length is -1 while
    // unknown (nothing open) so that it never equals a position. Once the media has
    // been heard to its end the position reports the length, and only then.
    virtual qint64 position() const;
    virtual qint64 length() const;
    // Whether a file is open (an open of a missing or undecodable file leaves it closed).
    virtual bool is_open() const { return open_; }

signals:
    // About once a second while a file is open, and at once when a track has been heard
    // to its end.
    void status_updated();

private:
    void open();
    void close();
    void track_heard(unsigned track);

    QString file_name_;
    std::unique_ptr<MusicOutput> output_; // made at the first open
    bool tried_output_ = false;
    QTimer* status_timer_ = nullptr;
    qint64 length_ms_ = -1;
    unsigned track_ = 0; // counts opens, so a late word about a closed track is ignored
    bool open_ = false;
    bool playing_ = false;
    bool ended_ = false;
};

} // namespace fortaklya
