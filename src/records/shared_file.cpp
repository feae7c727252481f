/*
 * Helpers for files that several processes share. A lock file named after the file, path plus
 * ".lock", guards them. A read is capped at a byte limit and reports overflow. Writes go through
 * QSaveFile so the old content stays until commit. A damaged file is renamed aside with a UTC
 * timestamp rather than deleted.
 */
#include "records/shared_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "ui/logging.h"

namespace fortaklya {

namespace {

// Held only while a file is read and written again.
constexpr int kStaleLockMs = 10'000;

} // namespace

SharedFileLock::SharedFileLock(const QString& path, int wait_ms) : lock_(path + QStringLiteral(".lock"))
{
    // If the folder cannot be made, the lock is never tried.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return;
    // A lock file older than 10 s counts as stale under QLockFile's rules and may be taken over by
    // tryLock().
    lock_.setStaleLockTime(kStaleLockMs);
    locked_ = lock_.tryLock(wait_ms);
}

SharedFileBytes read_shared_file(const QString& path, qint64 largest)
{
    SharedFileBytes read;
    // A missing file gives the default result; only a file that exists but cannot be opened or
    // read is marked unreadable.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return read;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        read.readable = false;
        return read;
    }
    // One byte past the limit tells an over-long file from one of exactly the limit: with largest
    // 4, a 5-byte file reads 5, sets too_large, and keeps 4.
    read.bytes = file.read(largest + 1);
    if (file.error() != QFileDevice::NoError) {
        read.readable = false;
        read.bytes.clear();
        return read;
    }
    read.too_large = read.bytes.size() > largest;
    read.bytes.truncate(largest);
    return read;
}

bool write_shared_file(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    // A failed write makes commit() fail, and the old file is left in place.
    return file.commit();
}

void set_aside_damaged_file(const QString& path)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString aside = path + QStringLiteral(".damaged-") + stamp;
    // Two files set aside within the same second get suffixes "-2", "-3" and so on, so no earlier
    // copy is overwritten.
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = path + QStringLiteral(".damaged-") + stamp + u'-' + QString::number(n);
    if (QFile::rename(path, aside))
        qCWarning(records_log, "the damaged file is kept as %s", qPrintable(aside));
    else
        qCWarning(records_log, "the damaged file %s could not be set aside", qPrintable(path));
}

} // namespace fortaklya
