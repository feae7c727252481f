#pragma once
#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "core/record_line.h"
#include "core/records_file.h"

namespace fortaklya {

class InternetTransfer;
class RecordOutbox;

// The online top ten as the game knows it, and its one owner: the ten of the last download,
// the row of this game's best record, the note that says when it was downloaded after a
// refresh failed. The outbox decides its records against this ten (read()); it downloads
// one when the outbox asks (fetch_for_outbox). Nothing here waits for the network, and
// nothing here is a widget: the top ten's window follows the signals and formats the rows,
// and the program tells the player of a failure.
class TopTen : public QObject {
    Q_OBJECT
public:
    static constexpr int kRows = static_cast<int>(kTopCount);

    // A download waits while `outbox` reads the top ten or sends a record, and goes once
    // that has ended, so it shows the record.
    TopTen(InternetTransfer& transfer, QString records_address, RecordOutbox& outbox, QObject* parent = nullptr);

    // Starts downloading the records file; when it ends, the rows follow it, or the
    // failure is reported with failed(). While a download runs, or the outbox is busy,
    // it only lets that finish first.
    void download();
    // The records file's address is not known yet (the game's own server is being found):
    // downloads wait for set_address().
    void wait_for_address();
    // The address found; empty when no server could be had: a download then fails at once.
    void set_address(const QString& records_address);
    // Asked right before each download: false when the address is no longer to be used,
    // and then whoever answers has made the download wait for a new one (wait_for_address).
    void set_request_check(std::function<bool()> check) { request_check_ = std::move(check); }

    // The outbox has records to decide: a download that tells the player nothing of a
    // failure (the outbox retries by itself) and ends in read() or not_read().
    void fetch_for_outbox();

    // The ten last downloaded in this run; nullopt while none has arrived (or, after a failed
    // first download, none could be read).
    const std::optional<RecordsTable>& table() const { return table_; }
    // The row of this game's best record, -1 for none.
    int marked_row() const { return marked_row_; }
    // Says when the rows were downloaded, after a refresh failed; empty otherwise.
    const QString& stale_note() const { return stale_note_; }
    // True from download() until its rows are in.
    bool refreshing() const { return refreshing_; }
    // The lowest score of the last top ten downloaded in this run; 0 while none has arrived.
    double lowest_score() const { return table_ ? table_->lowest_score() : 0; }
    // The body of the last download, whatever it held.
    const QString& last_body() const { return last_body_; }

    // This game's best record that entered the top ten, whose row the next rows mark.
    void set_own_record(const std::optional<Record>& record);

signals:
    // A download() has ended and its outcome is in the rows.
    void shown();
    // A ten was read, for the player or the outbox.
    void read(const RecordsTable& ten);
    // A download the outbox asked for could not read the ten.
    void not_read();
    // The rows or their marked row have changed.
    void rows_changed();
    // The stale note and the refreshing state, as they change.
    void stale_note_changed(const QString& text);
    void refreshing_changed(bool on);
    // A top ten was read: the lowest score a record must beat.
    void lowest_score_changed(double score);
    // A download failed: the player is to be told `text`.
    void failed(const QString& text);

private:
    void start_download();
    void show_records(const QString& body);
    void set_refreshing(bool on);
    void mark_own_row();
    void set_stale_note(const QString& text);

    InternetTransfer& transfer_;
    QString records_address_;
    RecordOutbox& outbox_;
    int marked_row_ = -1;
    QString stale_note_;
    bool refreshing_ = false;
    bool downloading_ = false;
    bool address_pending_ = false;
    std::function<bool()> request_check_;
    bool wanted_by_outbox_ = false;
    QString last_body_;
    std::optional<Record> own_record_;
    // The top ten last downloaded in this run, and when.
    std::optional<RecordsTable> table_;
    QDateTime table_at_;
};

} // namespace fortaklya
