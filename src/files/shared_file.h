#pragma once
// Small files that every game under one home shares (the unsent records, the player's own
// results): a change is made under the file's lock to what the file holds at that moment,
// and the result is written whole at once, so neither a second game nor a kill loses a part.
#include <QByteArray>
#include <QLockFile>
#include <QString>

namespace fortaklya {

// The lock of `path` ("path.lock" beside it), taken for as long as this object lives.
class SharedFileLock {
public:
    // Makes the file's folder and waits up to `wait_ms` for the lock.
    SharedFileLock(const QString& path, int wait_ms);
    bool locked() const { return locked_; }

private:
    QLockFile lock_;
    bool locked_ = false;
};

struct SharedFileBytes {
    QByteArray bytes;       // at most `largest` bytes, whole lines only when it was too large
    bool readable = true;   // false: the file is there but cannot be read
    bool too_large = false; // it held more than `largest` bytes
    bool regular = true;    // false: a pipe, a device, a socket stands in its place (a folder is unreadable)
};
// The first `largest` bytes of the file, opened without blocking: a named pipe or a device
// in the file's place is never waited for. An absent file reads as empty.
SharedFileBytes read_regular_file(const QString& path, qint64 largest);
// The same for a file of ours: anything but a regular file in its place is set aside like
// a damaged file and reads as empty; of a file too large, the lines within `largest` are
// kept.
SharedFileBytes read_shared_file(const QString& path, qint64 largest);
// Replaces the file with `bytes` at once (QSaveFile).
bool write_shared_file(const QString& path, const QByteArray& bytes);
// Moves a damaged file (or whatever stands in a file's place) out of the way beside itself (".damaged-<time>"), never
// deleting it.
void set_aside_damaged_file(const QString& path);

} // namespace fortaklya
