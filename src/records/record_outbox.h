#pragma once
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <functional>

#include "core/record_delivery.h"
#include "records/outbox_file.h"

namespace fortaklya {

class InternetTransfer;

// Records on their way to the records server. A won bank that may be a record is kept at
// once, still to be decided: the outbox asks for the top ten (ten_wanted) and, when it is
// read (decide), compares the waiting banks with it in order and sends those that enter it.
// The top ten is TopTen's: the outbox keeps no copy of it and downloads none. A record stays until the records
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

    // The address is "http://host/path"; an empty `file_path` keeps records in memory only.
    RecordOutbox(InternetTransfer& transfer, QString save_address, QString file_path, QObject* parent = nullptr);

    // Takes what earlier runs (or other games) left unsent and starts on it.
    void load();
    // A won bank that may be a record: kept at once, decided against a fresh top ten. The
    // record gets its id here; a game id that is none is left out. Returns the id; empty
    // when no record line could carry it (it is not kept).
    QString add_undecided(Record record);
    // A record known to enter the top ten: kept and sent.
    QString add(Record record);
    // Writes what is unsent, merged with what other games keep in the same file. A write
    // that fails (a full disk, a file that cannot be locked) is tried again every
    // kWriteRetryMs while the game runs, and once more at quit. False when it failed.
    bool write_file(int lock_wait_ms = 2'000);
    // False from a failed write until one succeeds: the records are held in memory only.
    bool kept_on_disk() const { return kept_on_disk_; }
    static constexpr int kWriteRetryMs = 10'000;

    QList<OutboxRecord> records() const { return records_; }
    // The records still to be delivered, oldest first.
    QList<Record> pending() const;
    // True while a record is on the wire.
    bool busy() const { return busy_; }
    QString file_path() const { return file_.path(); }

    // Where records are sent; while empty, records wait.
    void set_save_address(const QString& save_address);
    // Asked right before each decision or save: false when the address is no longer to be
    // used, and then whoever answers has emptied it (set_save_address) until a new one comes.
    void set_request_check(std::function<bool()> check) { request_check_ = std::move(check); }

    // A fresh top ten was read: the waiting records are decided against it, in order.
    void decide(const RecordsTable& ten);
    // The top ten asked for could not be read: the waiting records wait for a retry.
    void ten_not_read();

    // Tests make the waits short.
    void set_retry_delays(int first_ms, int longest_ms);
    void set_write_retry_ms(int ms) { write_retry_ms_ = ms; }

signals:
    // Records wait for a decision: a fresh top ten is wanted (answered by decide() or
    // ten_not_read()).
    void ten_wanted();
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
    QString keep(Record record, bool decided);
    void next_step();
    void send_first();
    void settle(const QString& id);
    void try_later();
    void drop_expired();
    void trim_to_capacity();

    InternetTransfer& transfer_;
    QString save_address_;
    OutboxFile file_;
    QList<OutboxRecord> records_;
    QSet<QString> own_;     // made by this game, so another game cannot have settled them
    QSet<QString> settled_; // delivered or dropped by this game
    QSet<QString> bare_;    // sent without the id fields: the server does not know them
    bool busy_ = false;
    std::function<bool()> request_check_;
    // Asked for a top ten that has not come yet.
    bool ten_wanted_ = false;
    QTimer retry_;
    QTimer write_retry_;
    bool kept_on_disk_ = true;
    int write_retry_ms_ = kWriteRetryMs;
    int first_retry_ms_ = kFirstRetryMs;
    int longest_retry_ms_ = kLongestRetryMs;
    int next_retry_ms_ = kFirstRetryMs;
};

} // namespace fortaklya
