#pragma once
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

#include "core/record_delivery.h"
#include "records/outbox_file.h"

namespace fortaklya {

class InternetTransfer;

// Records on their way to the records server. A won bank that may be a record is kept at
// once, still to be decided: when the top ten can be read, the waiting banks are compared
// with it in order and those that enter it are sent. A record stays until the records
// server acknowledges it, or refuses it for good; any other outcome (no answer, a proxy's
// page, 5xx) keeps it and tries again later, waiting longer after each failure. Whatever is
// unsent is in the outbox file at every moment, so it survives the end of the game, a
// crash or a kill, and goes out at the next start.
class RecordOutbox : public QObject {
    Q_OBJECT
public:
    static constexpr int kFirstRetryMs = 5'000;
    static constexpr int kLongestRetryMs = 300'000;
    // More records than this and the oldest goes, with a word in the log.
    static constexpr int kMostRecords = 1000;
    // A record the server has not taken in this long is given up, with a word in the log.
    static constexpr qint64 kLongestKeptSeconds = 30LL * 24 * 3600;

    // Addresses are "http://host/path"; an empty `file_path` keeps records in memory only.
    RecordOutbox(InternetTransfer& transfer, QString records_address, QString save_address, QString file_path,
                 QObject* parent = nullptr);

    // Takes what earlier runs (or other games) left unsent and starts on it.
    void load();
    // A won bank that may be a record: kept at once, decided against a fresh top ten.
    // `game` is the id of the game it was won in, or empty. Returns the record's id; empty
    // when the line is malformed (it is not kept).
    QString add_undecided(const QString& line, const QString& game = {});
    // A record line known to enter the top ten: kept and sent.
    QString add(const QString& line, const QString& game = {});
    // Writes what is unsent, merged with what other games keep in the same file. A write
    // that fails (a full disk, a file that cannot be locked) is tried again every
    // kWriteRetryMs while the game runs, and once more at quit. False when it failed.
    bool write_file(int lock_wait_ms = 2'000);
    // False from a failed write until one succeeds: the records are held in memory only.
    bool kept_on_disk() const { return kept_on_disk_; }
    static constexpr int kWriteRetryMs = 10'000;

    QList<OutboxRecord> records() const { return records_; }
    // The record lines still to be delivered, oldest first.
    QStringList pending() const;
    // True while the top ten is read for a decision or a record is on the wire.
    bool busy() const { return busy_; }
    QString file_path() const { return file_.path(); }
    // The top ten the last decision was made against.
    const std::optional<RecordsTable>& decided_against() const { return decided_against_; }

    // Where the top ten is read and records are sent; while empty, records wait.
    void set_addresses(const QString& records_address, const QString& save_address);
    // Asked right before each download or save: false when the addresses are no longer to
    // be used, and then whoever answers has emptied them (set_addresses) until new ones come.
    void set_request_check(std::function<bool()> check) { request_check_ = std::move(check); }

    // Tests make the waits short.
    void set_retry_delays(int first_ms, int longest_ms);
    void set_write_retry_ms(int ms) { write_retry_ms_ = ms; }

signals:
    // One attempt has ended: a decision, a delivery, a refusal, or a failure kept for later.
    void attempt_ended();
    // Waiting records were compared with the top ten just read (`table_read`), or could not
    // be because it could not be read.
    void decision_ended(bool table_read);
    // One record was compared with the top ten: whether it enters it and is sent.
    void decided(const QString& id, bool enters);
    // The records server has this record.
    void delivered(const QString& id);
    // Records could not be written to disk: said once when it first happens (the player
    // is told, texts::kRecordNotOnDisk), and again only after a write has succeeded since.
    void not_kept_on_disk();
    // A write has succeeded after failing: every record is on disk again.
    void kept_on_disk_again();

private:
    QString keep(const QString& line, const QString& game, bool decided);
    void next_step();
    void decide_waiting();
    void send_first();
    void settle(const QString& id);
    void try_later();
    void drop_expired();
    void trim_to_capacity();

    InternetTransfer& transfer_;
    QString records_address_;
    QString save_address_;
    OutboxFile file_;
    QList<OutboxRecord> records_;
    std::optional<RecordsTable> decided_against_;
    QSet<QString> own_;     // made by this game, so another game cannot have settled them
    QSet<QString> settled_; // delivered or dropped by this game
    QSet<QString> bare_;    // sent without the id fields: the server does not know them
    bool busy_ = false;
    std::function<bool()> request_check_;
    QTimer retry_;
    QTimer write_retry_;
    bool kept_on_disk_ = true;
    int write_retry_ms_ = kWriteRetryMs;
    int first_retry_ms_ = kFirstRetryMs;
    int longest_retry_ms_ = kLongestRetryMs;
    int next_retry_ms_ = kFirstRetryMs;
};

} // namespace fortaklya
