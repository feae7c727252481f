/*
 * Holds records bound for the records server in memory and in the outbox file, and moves each one
 * through a decision and a send. keep() adds a record and writes the file; next_step() is the one
 * gate that either asks for a top ten, while any record is undecided, or sends the first record.
 * decide() and the reply handler in send_first() both end in next_step(), so work goes on until
 * the list is empty or a timer waits. busy_, ten_wanted_ and an active retry_ each stop
 * next_step(), so only one request is out at a time.
 */
#include "records/record_outbox.h"

#include <utility>

#include <QDateTime>
#include <QUrl>
#include <algorithm>
#include <variant>

#include "core/record_line.h"
#include "core/save_request.h"
#include "records/internet_transfer.h"
#include "ui/logging.h"

namespace fortaklya {

RecordOutbox::RecordOutbox(InternetTransfer& transfer, QString save_address, QString file_path, QObject* parent)
    : QObject(parent), transfer_(transfer), save_address_(std::move(save_address)), file_(std::move(file_path))
{
    // Single shot: try_later() arms it once per failure, and its timeout re-enters next_step().
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &RecordOutbox::next_step);
    write_retry_.setSingleShot(true);
    // A retried write waits only 200 ms for the file lock, not the default 2000, so the event loop
    // is not held up.
    connect(&write_retry_, &QTimer::timeout, this, [this] { write_file(200); });
}

void RecordOutbox::set_retry_delays(int first_ms, int longest_ms)
{
    first_retry_ms_ = first_ms;
    longest_retry_ms_ = longest_ms;
    // Resetting the next delay as well makes the new first delay apply to the very next failure.
    next_retry_ms_ = first_ms;
}

QList<Record> RecordOutbox::pending() const
{
    QList<Record> records;
    for (const OutboxRecord& record : records_)
        records << record.record;
    return records;
}

void RecordOutbox::load()
{
    // Records read from the file come first, then those already kept in memory whose id the file
    // lacks. For example, file [A,B] and memory [B,C] give [A,B,C].
    QList<OutboxRecord> stored = file_.read();
    // Records this game made before the file was read stay, after the older ones.
    for (const OutboxRecord& record : std::as_const(records_)) {
        const bool known = std::any_of(stored.begin(), stored.end(), [&](const OutboxRecord& other) {
            return other.record.record_id == record.record.record_id;
        });
        if (!known)
            stored << record;
    }
    const qsizetype before = stored.size();
    records_ = stored;
    trim_to_capacity();
    // Only trimming can change the count, so the file is rewritten only when records were dropped.
    if (records_.size() != before)
        write_file();
    next_step();
}

QString RecordOutbox::add_undecided(Record record)
{
    return keep(std::move(record), false);
}

QString RecordOutbox::add(Record record)
{
    return keep(std::move(record), true);
}

QString RecordOutbox::keep(Record record, bool decided)
{
    // The server refuses a record no line carries whatever happens; it is not worth keeping.
    std::optional<Record> kept = won_record(record.name, record.score);
    if (!kept) {
        qCWarning(records_log, "record not kept, no record line carries it: \"%s\" %lld",
                  qPrintable(QString::fromStdU16String(record.name)), static_cast<long long>(record.score));
        return {};
    }
    // A fresh id always replaces any record_id the caller set; the game id is copied only when it
    // is itself a valid record id.
    const QString id = new_record_id();
    kept->record_id = id.toStdString();
    if (is_record_id(record.game_id))
        kept->game_id = record.game_id;
    // made_at, in seconds, is what drop_expired() measures against.
    records_ << OutboxRecord{decided, QDateTime::currentSecsSinceEpoch(), std::move(*kept)};
    own_.insert(id);
    trim_to_capacity();
    write_file(200);
    // A new record is worth trying at once, even while an older one waits for its retry.
    if (retry_.isActive()) {
        retry_.stop();
        // The backoff starts again from the first delay, since the retry being stopped no longer
        // counts.
        next_retry_ms_ = first_retry_ms_;
    }
    next_step();
    return id;
}

bool RecordOutbox::write_file(int lock_wait_ms)
{
    const bool written = file_.write(records_, own_, settled_, lock_wait_ms);
    if (written) {
        write_retry_.stop();
        // std::exchange makes both signals fire only on a change of state, not on every write.
        if (!std::exchange(kept_on_disk_, true))
            emit kept_on_disk_again();
        return true;
    }
    // The records stay in memory meanwhile; a record won now must not be lost at quit.
    write_retry_.start(write_retry_ms_);
    if (std::exchange(kept_on_disk_, false))
        emit not_kept_on_disk();
    return false;
}

void RecordOutbox::set_save_address(const QString& save_address)
{
    save_address_ = save_address;
    next_step();
}

void RecordOutbox::next_step()
{
    // No address yet, or none to be had: the records wait, on disk.
    if (busy_ || ten_wanted_ || retry_.isActive() || save_address_.isEmpty())
        return;
    drop_expired();
    if (records_.isEmpty())
        return;
    // A record never goes to an address that is no longer the one to use.
    if (request_check_ && !request_check_())
        return;
    // While any record is undecided, a top ten is asked for first, and nothing is sent, even
    // decided records ahead of it.
    const bool waiting =
        std::any_of(records_.begin(), records_.end(), [](const OutboxRecord& r) { return !r.decided; });
    if (waiting) {
        ten_wanted_ = true;
        emit ten_wanted();
    } else {
        send_first();
    }
}

void RecordOutbox::ten_not_read()
{
    // A failure report with no top ten asked for is ignored.
    if (!std::exchange(ten_wanted_, false))
        return;
    // The top ten is not to be had now: the records wait, as they are.
    try_later();
    emit decision_ended(false);
    emit attempt_ended();
}

void RecordOutbox::decide(const RecordsTable& ten)
{
    ten_wanted_ = false;
    // ids and banks are built in list order, so enters[i] belongs to ids[i].
    QStringList ids;
    std::vector<std::int64_t> banks;
    for (const OutboxRecord& record : std::as_const(records_)) {
        if (record.decided)
            continue;
        ids << QString::fromStdString(record.record.record_id);
        banks.push_back(record.record.score);
    }
    if (ids.isEmpty())
        return;
    const std::vector<bool> enters = decide_records(ten, banks);
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const std::string id = ids[i].toStdString();
        if (enters[static_cast<std::size_t>(i)]) {
            for (OutboxRecord& record : records_)
                if (record.record.record_id == id)
                    record.decided = true;
        } else {
            // A record that does not enter is settled and removed at once; it is never sent.
            settled_.insert(ids[i]);
            records_.removeIf([&](const OutboxRecord& r) { return r.record.record_id == id; });
        }
    }
    write_file(200);
    // A successful decision resets the backoff, so the next failure waits the first delay again.
    next_retry_ms_ = first_retry_ms_;
    // A decision made while waiting for a retry goes out now.
    retry_.stop();
    for (qsizetype i = 0; i < ids.size(); ++i)
        emit decided(ids[i], enters[static_cast<std::size_t>(i)]);
    emit decision_ended(true);
    emit attempt_ended();
    next_step();
}

void RecordOutbox::send_first()
{
    // Always the oldest record: records go out one at a time, in the order they were kept.
    const Record record = records_.first().record;
    const QString id = QString::fromStdString(record.record_id);
    const bool with_id = !bare_.contains(id);
    // A server that refused the id fields gets the bare line. Every kept record fits its line.
    const std::string query = save_query(record, with_id).value_or(std::string());
    const QUrl url =
        QUrl::fromEncoded(save_address_.toUtf8() + '?' + QByteArray::fromStdString(query), QUrl::StrictMode);
    // busy_ blocks next_step() until the reply handler clears it.
    busy_ = true;
    transfer_.get(url, this, [this, id, with_id](const TransferResult& result) {
        busy_ = false;
        const QByteArray body = result.body.toUtf8();
        // The id is checked against the reply only when it was sent.
        const QByteArray id_sent = with_id ? id.toLatin1() : QByteArray();
        const SaveOutcome outcome =
            judge_save_reply(result.status, result.from_records_server,
                             std::string_view(body.constData(), static_cast<std::size_t>(body.size())),
                             std::string_view(id_sent.constData(), static_cast<std::size_t>(id_sent.size())));
        switch (outcome) {
        case SaveOutcome::delivered:
            settle(id);
            next_retry_ms_ = first_retry_ms_;
            emit delivered(id);
            break;
        case SaveOutcome::refused:
            qCWarning(records_log, "the records server refused a record (HTTP %d); it is dropped", result.status);
            settle(id);
            next_retry_ms_ = first_retry_ms_;
            break;
        case SaveOutcome::send_without_id:
            // A server that does not know ids reads them (and the game) as part of the line.
            bare_.insert(id);
            break;
        // No answer, a foreign page or a 5xx keeps the record and arms the growing retry.
        case SaveOutcome::later: try_later(); break;
        }
        emit attempt_ended();
        next_step();
    });
}

void RecordOutbox::settle(const QString& id)
{
    settled_.insert(id);
    records_.removeIf([&](const OutboxRecord& r) { return QString::fromStdString(r.record.record_id) == id; });
    write_file(200);
}

void RecordOutbox::try_later()
{
    retry_.start(next_retry_ms_);
    // With the defaults the waits run 5000, 10000, 20000 ms and so on, capped at 300000.
    next_retry_ms_ = std::min(next_retry_ms_ * 2, longest_retry_ms_);
}

void RecordOutbox::drop_expired()
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    bool dropped = false;
    for (qsizetype i = 0; i < records_.size();) {
        const OutboxRecord& record = records_[i];
        // A made_at of 0 or less never expires; otherwise 30 days is 2592000 seconds.
        if (record.made_at > 0 && now - record.made_at > kLongestKeptSeconds) {
            qCWarning(records_log, "a record unsent for 30 days is given up: \"%s\" %lld",
                      qPrintable(QString::fromStdU16String(record.record.name)),
                      static_cast<long long>(record.record.score));
            // Marked settled so the file write treats the given-up record as done.
            settled_.insert(QString::fromStdString(record.record.record_id));
            records_.removeAt(i);
            dropped = true;
        } else {
            ++i;
        }
    }
    if (dropped)
        write_file(200);
}

void RecordOutbox::trim_to_capacity()
{
    // The list is oldest first, so the front goes; a record still undecided is dropped just the
    // same.
    while (records_.size() > kMostRecords) {
        const OutboxRecord& oldest = records_.first();
        qCWarning(records_log, "too many unsent records: the oldest%s is dropped: \"%s\" %lld",
                  oldest.decided ? "" : ", still to be decided,",
                  qPrintable(QString::fromStdU16String(oldest.record.name)),
                  static_cast<long long>(oldest.record.score));
        settled_.insert(QString::fromStdString(oldest.record.record_id));
        records_.removeFirst();
    }
}

} // namespace fortaklya
