#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace fortaklya {

class InternetTransfer;

// Record lines on their way to the records server. A line stays here until the server
// answers 2xx (stored) or 4xx (it will never take that line); any other outcome (no answer,
// a time-out, 5xx) keeps it and sends it again later, waiting longer after each failure.
// Whatever is unsent is mirrored in a file, so a line survives the end of the game (or a
// crash) and goes out at the next start.
class RecordOutbox : public QObject {
    Q_OBJECT
public:
    static constexpr int kFirstRetryMs = 5'000;
    static constexpr int kLongestRetryMs = 300'000;
    // More unsent lines than this and the oldest goes: the file stays small.
    static constexpr int kMostLines = 100;

    // `save_address` is "http://host/path"; an empty `file_path` keeps lines in memory only.
    RecordOutbox(InternetTransfer& transfer, QString save_address, QString file_path,
                 QObject* parent = nullptr);

    // Takes what an earlier run left unsent and starts sending it. A damaged file is
    // ignored and replaced by what could be read of it.
    void load();
    // Keeps a 62-character record line and sends it as soon as nothing else is on the way.
    void add(const QString& line);
    // Writes what is unsent, or removes the file when nothing is.
    void write_file() const;

    QStringList pending() const { return pending_; }
    // True while a line is on the wire.
    bool sending() const { return sending_; }
    QString file_path() const { return file_path_; }

    // Tests make the waits short.
    void set_retry_delays(int first_ms, int longest_ms);

signals:
    // One attempt has ended: the line was stored, refused, or kept for a retry.
    void attempt_ended();

private:
    void send_next();

    InternetTransfer& transfer_;
    QString save_address_;
    QString file_path_;
    QStringList pending_;
    bool sending_ = false;
    QTimer retry_;
    int first_retry_ms_ = kFirstRetryMs;
    int longest_retry_ms_ = kLongestRetryMs;
    int next_retry_ms_ = kFirstRetryMs;
};

} // namespace fortaklya
