#pragma once
#include <QList>
#include <QSet>
#include <QString>

#include "core/record_delivery.h"

namespace fortaklya {

// The file that keeps unsent records across runs, shared by every game running under one
// home. Each write merges under a lock with what the other games wrote: a game adds its
// own records, updates the ones it holds and removes the ones it settled, never the rest.
// Damage costs only the damaged lines; the damaged file itself is set aside, never deleted.
// 128 bits from the system's random source as 32 lowercase hex digits.
QString new_record_id();

class OutboxFile {
public:
    // An empty path keeps nothing on disc.
    explicit OutboxFile(QString path);

    // What the file holds now, both its parts (see spare_path()). Records of the old
    // format get an id and the present time here.
    QList<OutboxRecord> read();

    // Writes `held` (this game's unsent records, in order) merged with the file: records
    // in the file that `settled` names are removed; records of `held` that the file lacks
    // are added when `own` names them, else they were settled by another game and are
    // dropped from `held`. False when the file could not be locked or written; the caller
    // keeps its records and tries again later.
    bool write(QList<OutboxRecord>& held, const QSet<QString>& own, const QSet<QString>& settled, int lock_wait_ms);

    QString path() const { return path_; }
    // Where records go while the file itself cannot be read.
    QString spare_path() const;

private:
    struct Part {
        QList<OutboxRecord> records;
        bool readable = true;
    };
    bool merge(QList<OutboxRecord>& held, const QSet<QString>& own, const QSet<QString>& settled, int lock_wait_ms,
               bool take_all);
    Part read_part(const QString& path);

    QString path_;
    bool told_unreadable_ = false;
};

} // namespace fortaklya
