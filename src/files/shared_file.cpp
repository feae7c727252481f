#include "files/shared_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fortaklya {

namespace {

Q_LOGGING_CATEGORY(files_log, "fortaklya.files")

// Held only while a file is read and written again.
constexpr int kStaleLockMs = 10'000;

} // namespace

SharedFileLock::SharedFileLock(const QString& path, int wait_ms) : lock_(path + QStringLiteral(".lock"))
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return;
    // QLockFile reads a lock it finds, and would wait for ever on a pipe in its place.
    const QFileInfo lock_file(path + QStringLiteral(".lock"));
    if ((lock_file.exists() || lock_file.isSymLink()) && !lock_file.isFile())
        set_aside_damaged_file(lock_file.filePath());
    lock_.setStaleLockTime(kStaleLockMs);
    locked_ = lock_.tryLock(wait_ms);
}

SharedFileBytes read_regular_file(const QString& path, qint64 largest)
{
    SharedFileBytes read;
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // A dangling link reads as no file, as it always did.
        read.readable = errno == ENOENT;
        return read;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        // A folder cannot be read as a file, as it never could; each caller knows what
        // that means for its file.
        read.readable = false;
        ::close(fd);
        return read;
    }
    if (!S_ISREG(info.st_mode)) {
        read.regular = false;
        ::close(fd);
        return read;
    }
    read.bytes.resize(qsizetype(std::min<qint64>(info.st_size, largest) + 1));
    qsizetype got = 0;
    while (got < read.bytes.size()) {
        const ssize_t n = ::read(fd, read.bytes.data() + got, std::size_t(read.bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            read.readable = false;
            break;
        }
        if (n == 0)
            break;
        got += n;
    }
    ::close(fd);
    if (!read.readable) {
        read.bytes.clear();
        return read;
    }
    read.bytes.truncate(got);
    read.too_large = got > largest;
    if (read.too_large) {
        // Only whole lines: the one the limit cuts through is not kept.
        read.bytes.truncate(largest);
        read.bytes.truncate(read.bytes.lastIndexOf('\n') + 1);
    }
    return read;
}

SharedFileBytes read_shared_file(const QString& path, qint64 largest)
{
    SharedFileBytes read = read_regular_file(path, largest);
    if (!read.regular) {
        qCWarning(files_log, "%s is not a regular file", qPrintable(path));
        set_aside_damaged_file(path);
        read = SharedFileBytes();
    }
    return read;
}

bool write_shared_file(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    return file.commit();
}

void set_aside_damaged_file(const QString& path)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString aside = path + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = path + QStringLiteral(".damaged-") + stamp + u'-' + QString::number(n);
    if (QFile::rename(path, aside))
        qCWarning(files_log, "the damaged file is kept as %s", qPrintable(aside));
    else
        qCWarning(files_log, "the damaged file %s could not be set aside", qPrintable(path));
}

} // namespace fortaklya
