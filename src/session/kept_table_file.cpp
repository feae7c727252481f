/*
 * Reads and writes the table kept across a quit, each under a shared file lock that is waited for
 * up to kLockWaitMs. A read that cannot get the lock returns nothing and leaves the file alone. A
 * read of an unreadable, oversize or damaged file sets the file aside but still returns whatever
 * table the reading yielded. A write with no table writes an empty file.
 */
#include "session/kept_table_file.h"

#include <QLoggingCategory>

#include "files/shared_file.h"

namespace fortaklya {

namespace {

Q_LOGGING_CATEGORY(session_log, "fortaklya.session")

// A kept table takes some 250 bytes; a file far bigger is no kept table of ours.
constexpr qint64 kLargestFile = 64 * 1024;
// Milliseconds to wait for the lock before a read gives the table up or a write reports failure.
constexpr int kLockWaitMs = 500;

} // namespace

std::optional<KeptTable> read_kept_table_file(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    // The lock lives until return, so the read and any setting aside both happen under it.
    const SharedFileLock lock(path, kLockWaitMs);
    if (!lock.locked()) {
        qCWarning(session_log, "the kept table %s is locked; starting afresh", qPrintable(path));
        return std::nullopt;
    }
    const SharedFileBytes read = read_shared_file(path, kLargestFile);
    // An unreadable file counts as damaged with no table, so it is set aside below just like text
    // that parsed badly.
    KeptTableReading reading =
        read.readable ? read_kept_table(std::string_view(read.bytes.constData(), std::size_t(read.bytes.size())))
                      : KeptTableReading{std::nullopt, true};
    if (!read.readable || read.too_large || reading.damaged) {
        qCWarning(session_log, "the kept table %s was damaged; set aside", qPrintable(path));
        set_aside_damaged_file(path);
    }
    return std::move(reading.table);
}

bool write_kept_table_file(const QString& path, const std::optional<KeptTable>& table)
{
    if (path.isEmpty())
        return false;
    const SharedFileLock lock(path, kLockWaitMs);
    // With no table the text is empty, so the file is emptied rather than removed.
    const std::string text = table ? kept_table_text(*table) : std::string();
    if (lock.locked() && write_shared_file(path, QByteArray(text.data(), qsizetype(text.size()))))
        return true;
    qCWarning(session_log, "the table could not be kept in %s", qPrintable(path));
    return false;
}

} // namespace fortaklya
