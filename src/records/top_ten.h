#pragma once
#include <QDateTime>
#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <optional>

#include "core/record_line.h"
#include "core/record_place.h"
#include "core/records_file.h"

namespace fortaklya {

class InternetTransfer;
class RecordOutbox;
struct TransferResult;

// The online tens as the game knows them, and their one owner: the ten of each period (today,
// this week, all time) of the last download, the rows of this game's best records, the note
// that says when they were downloaded after a refresh failed. The outbox decides its records
// against the ten whose tenth place scores least (read()); a download goes when the outbox
// asks for one (fetch_for_outbox). A server that keeps no tens of a period (an older one,
// 404) has all time's alone. Nothing here waits for the network, and nothing here is a
// widget: the top ten's window follows the signals and formats the rows, and the program
// tells the player of a failure.
class TopTen : public QObject {
    Q_OBJECT
public:
    static constexpr int kRows = static_cast<int>(kTopCount);

    // `server` is "http://host[:port]", empty for none. A download waits while `outbox` sends
    // a record, and goes once that has ended, so it shows the record.
    TopTen(InternetTransfer& transfer, QString server, RecordOutbox& outbox, QObject* parent = nullptr);

    // Starts downloading the records files; when it ends, the rows follow them, or the
    // failure is reported with failed(). While a download runs, or the outbox is busy,
    // it only lets that finish first.
    void download();
    // The server is not known yet (the game's own server is being found): downloads wait
    // for set_server().
    void wait_for_server();
    // The server found; empty when none could be had: a download then fails at once.
    void set_server(const QString& server);
    // Asked right before each download: false when the server is no longer to be used, and
    // then whoever answers has made the download wait for a new one (wait_for_server).
    void set_request_check(std::function<bool()> check) { request_check_ = std::move(check); }

    // The outbox has records to decide: a download that tells the player nothing of a
    // failure (the outbox retries by itself) and ends in read() or not_read().
    void fetch_for_outbox();

    // The ten of `period` last downloaded in this run; nullopt while none has arrived (or,
    // after a failed first download, none could be read), and for a period the server keeps
    // no ten of.
    const std::optional<RecordsTable>& table(Period period = Period::all_time) const
    {
        return tables_[index_of(period)];
    }
    // Whether the server keeps a ten of `period`: all time always; the others once one was
    // read, until the server answers that it has none.
    bool keeps(Period period) const { return period == Period::all_time || keeps_[index_of(period)]; }
    // The row of this game's best record in the ten of `period`, -1 for none.
    int marked_row(Period period = Period::all_time) const { return marked_rows_[index_of(period)]; }
    // The best period whose ten this game has entered, else all time: the window opens on it.
    Period opening_period() const;
    // Says when the rows were downloaded, after a refresh failed; empty otherwise.
    const QString& stale_note() const { return stale_note_; }
    // True from download() until its rows are in.
    bool refreshing() const { return refreshing_; }
    // The lowest score a record must beat to enter one of the tens last downloaded in this
    // run; 0 while none has arrived.
    double lowest_score() const;
    // The body of the last download of all time's ten, whatever it held.
    const QString& last_body() const { return last_body_; }

    // This game's best records that entered the tens, whose rows the next rows mark.
    void set_own_records(const OwnRecords& records);

signals:
    // A download() has ended and its outcome is in the rows.
    void shown();
    // Tens were read, for the player or the outbox: `ten` is the one whose tenth scores least.
    void read(const RecordsTable& ten);
    // A download the outbox asked for could not read the tens.
    void not_read();
    // The rows or their marked rows have changed.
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
    void show_records(const std::array<TransferResult, kPeriodCount>& results);
    void mark_own_rows();
    void set_refreshing(bool on);
    void set_stale_note(const QString& text);

    InternetTransfer& transfer_;
    QString server_;
    RecordOutbox& outbox_;
    std::array<int, kPeriodCount> marked_rows_{-1, -1, -1};
    QString stale_note_;
    bool refreshing_ = false;
    // The files of the download under way still to come.
    int downloading_ = 0;
    bool server_pending_ = false;
    bool wanted_by_outbox_ = false;
    std::function<bool()> request_check_;
    QString last_body_;
    OwnRecords own_records_;
    // The tens last downloaded in this run, and when.
    std::array<std::optional<RecordsTable>, kPeriodCount> tables_;
    std::array<bool, kPeriodCount> keeps_{false, false, true};
    QDateTime tables_at_;
};

} // namespace fortaklya
