/*
 * Keeps the unsent records in one file that several games share. Each write is merged under a lock
 * with what the file and its spare already hold. merge() locks the path, reads the main file and
 * the spare through read_part(), joins their records by id, lays this game's held copies over them
 * and writes the result back: to the main file, or to the spare while the main file cannot be
 * read. read() runs the same merge with nothing held and takes every record, while write() keeps
 * only what this game still holds. new_record_id() also supplies the ids that old-format records
 * are given during a merge.
 */
#include "records/outbox_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include "core/cp1251.h"
#include "files/shared_file.h"
#include "ui/logging.h"

namespace fortaklya {

namespace {

// A thousand records take about 110 KB; a file far bigger is no outbox of ours.
constexpr qint64 kLargestFile = 4 * 1024 * 1024;

// Writes one UTF-8 line per record, each ending in a newline. With no records the file is removed
// instead, and the result is true when the file is gone or never existed.
bool write_records(const QString& path, const QList<OutboxRecord>& records)
{
    if (records.isEmpty())
        return !QFile::exists(path) || QFile::remove(path);
    QByteArray bytes;
    for (const OutboxRecord& record : records)
        bytes += QString::fromStdU16String(outbox_file_line(record)).toUtf8() + '\n';
    return write_shared_file(path, bytes);
}

} // namespace

QString new_record_id()
{
    // Each 32-bit word gives four bytes, lowest first: for example, byte 5 is bits 8 to 15 of
    // words[1].
    std::array<std::uint8_t, 16> bytes{};
    std::array<quint32, 4> words{};
    // The system's source, never the game's seeded generator: a seed replays a game, not its ids.
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(words[i / 4] >> (8 * (i % 4)));
    return QString::fromStdString(record_id_from_bytes(bytes));
}

OutboxFile::OutboxFile(QString path) : path_(std::move(path)) {}

QString OutboxFile::spare_path() const
{
    // For dir/outbox.txt this gives dir/outbox-2.txt; completeBaseName keeps every dot but the
    // last, so a.b.txt becomes a.b-2.txt.
    const QFileInfo info(path_);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral("-2.") + info.suffix());
}

OutboxFile::Part OutboxFile::read_part(const QString& path)
{
    Part part;
    // A file larger than kLargestFile comes back flagged too_large, and that counts as damage
    // below.
    const SharedFileBytes read = read_shared_file(path, kLargestFile);
    // An unreadable file yields no records and readable false, which tells merge() to write to the
    // spare instead.
    if (!read.readable) {
        part.readable = false;
        return part;
    }
    const QByteArray& bytes = read.bytes;
    bool damaged = read.too_large;
    const QList<QByteArray> rows = bytes.split('\n');
    for (const QByteArray& row : rows) {
        // Blank rows, such as the one after the final newline, are skipped without counting as
        // damage.
        if (row.isEmpty())
            continue;
        const auto text = decode_utf8(std::string_view(row.constData(), static_cast<std::size_t>(row.size())));
        std::optional<OutboxRecord> record = text ? read_outbox_file_line(*text) : std::nullopt;
        // A row that is not valid UTF-8, or is not a record line, is dropped and marks the file as
        // damaged; the good rows are still kept.
        if (!record) {
            damaged = true;
            continue;
        }
        part.records << *record;
    }
    if (damaged) {
        qCWarning(records_log, "the unsent records file %s was damaged; kept %lld record(s) of it", qPrintable(path),
                  static_cast<long long>(part.records.size()));
        // The damaged file is set aside here, and merge() then writes the records kept from it to
        // the target.
        set_aside_damaged_file(path);
    }
    return part;
}

QList<OutboxRecord> OutboxFile::read()
{
    QList<OutboxRecord> held;
    // With no path there is no file, so nothing is held.
    if (path_.isEmpty())
        return held;
    // Written back at once when it held records of the old format, so every game that
    // reads the file next sees the same ids.
    merge(held, {}, {}, 2'000, true);
    return held;
}

bool OutboxFile::write(QList<OutboxRecord>& held, const QSet<QString>& own, const QSet<QString>& settled,
                       int lock_wait_ms)
{
    return merge(held, own, settled, lock_wait_ms, false);
}

bool OutboxFile::merge(QList<OutboxRecord>& held, const QSet<QString>& own, const QSet<QString>& settled,
                       int lock_wait_ms, bool take_all)
{
    if (path_.isEmpty())
        return true;
    // The folder is created first so that the first write can make the file.
    if (!QDir().mkpath(QFileInfo(path_).absolutePath())) {
        qCWarning(records_log, "cannot write the unsent records to %s", qPrintable(path_));
        return false;
    }
    // The lock lasts until merge() returns, so reading, merging and writing happen as one step
    // against the other games.
    const SharedFileLock lock(path_, lock_wait_ms);
    if (!lock.locked()) {
        qCWarning(records_log, "cannot lock the unsent records file %s; trying again later", qPrintable(path_));
        return false;
    }

    const Part main = read_part(path_);
    const Part spare = read_part(spare_path());
    // Told once per OutboxFile, not on every write while the file stays unreadable.
    if (!main.readable && !told_unreadable_) {
        told_unreadable_ = true;
        qCWarning(records_log, "cannot read the unsent records file %s; new records go to %s meanwhile",
                  qPrintable(path_), qPrintable(spare_path()));
    }

    QList<OutboxRecord> merged;
    QSet<QString> in_file;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // The main file comes first, then the spare, so for an id found in both the main file's copy
    // is kept. Settled ids are dropped from either part.
    for (const QList<OutboxRecord>* part : {&main.records, &spare.records}) {
        for (OutboxRecord record : *part) {
            if (record.record.record_id.empty()) {
                // Written by an earlier version of the game, without an id.
                record.record.record_id = new_record_id().toStdString();
                record.made_at = now;
            }
            const QString id = QString::fromStdString(record.record.record_id);
            if (settled.contains(id) || in_file.contains(id))
                continue;
            in_file.insert(id);
            merged << record;
        }
    }
    // The file's records in their order, with this game's word on the ones it holds.
    for (OutboxRecord& record : merged) {
        // The loop does not stop at a match, so if held has two records with one id, the later one
        // wins.
        for (const OutboxRecord& mine : held)
            if (mine.record.record_id == record.record.record_id)
                record = mine;
    }
    QList<OutboxRecord> still_held;
    for (const OutboxRecord& mine : held) {
        const QString id = QString::fromStdString(mine.record.record_id);
        if (in_file.contains(id)) {
            still_held << mine;
        } else if (own.contains(id)) {
            merged << mine;
            still_held << mine;
        }
        // Otherwise another game has settled it.
    }
    // Read at the start: everything in the file is this game's to send.
    held = take_all ? merged : still_held;

    // While the main file cannot be read the merge goes to the spare, so the unreadable file is
    // never overwritten.
    const QString target = main.readable ? path_ : spare_path();
    if (!write_records(target, merged)) {
        qCWarning(records_log, "cannot write the unsent records to %s", qPrintable(target));
        return false;
    }
    // Once the main file has been written it holds the spare's records too, so the spare is
    // removed.
    if (main.readable && QFileInfo::exists(spare_path()))
        QFile::remove(spare_path());
    return true;
}

} // namespace fortaklya
