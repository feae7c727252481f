#pragma once
#include <QDateTime>
#include <QHash>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

#include "core/record_place.h"
#include "core/records_file.h"

namespace fortaklya {

class InternetTransfer;
class RecordOutbox;
class TopTenWindow;
struct ProgramState;

// The online top ten: download and display, and the submission of a won bank. Nothing
// here waits for the network: each step starts a transfer and goes on when it ends.
class OnlineRecords : public QObject {
    Q_OBJECT
public:
    static constexpr int kRows = 10;

    // `outbox_file` keeps unsent records across runs; empty keeps them in memory only.
    OnlineRecords(ProgramState& main, InternetTransfer& transfer, const QString& host, const QString& outbox_file = {},
                  QObject* parent = nullptr);
    ~OnlineRecords() override;

    // Starts downloading the records file; when it ends, fills the top ten's rows and sets
    // record_min, or reports the failure in a message box. While a download runs, or the
    // outbox reads the top ten or sends a record, it only lets that finish first.
    void download_top_ten();
    // After a won bet, with the bank it left: a bank that may enter the top ten goes to
    // the outbox, which keeps it at once and sends it when a fresh top ten shows that it
    // enters.
    void submit_if_record(std::int64_t bank);
    // Lays out the record line for `bank` and hands it to the outbox to be sent as it is.
    void send_record(std::int64_t bank);
    // A game begins (the first table, every new game): its records share a new game id,
    // so the server keeps one row for the game, its best bank.
    void start_game();
    QString game_id() const { return game_id_; }
    // The menu item "Горячая десятка": the window shown with show_in() opens at once and
    // fills in later.
    void show_top_ten();
    // Fills `window` with the rows as they are and keeps it following them; it may be made
    // long after the download it shows.
    void show_in(TopTenWindow& window);

    // The rows as the window shows them: «Нет данных...» until a download has told them.
    const QString& row_name(int i) const { return names_.at(static_cast<std::size_t>(i)); }
    const QString& row_score(int i) const { return scores_.at(static_cast<std::size_t>(i)); }
    // The row of this game's best record, -1 for none.
    int marked_row() const { return marked_row_; }
    // Says when the rows were downloaded, after a refresh failed; empty otherwise.
    const QString& stale_note() const { return stale_note_; }
    // True from download_top_ten() until its rows are in.
    bool refreshing() const { return refreshing_; }
    RecordOutbox& outbox() const { return *outbox_; }

    QString records_address() const;
    QString save_address() const;
    // The host is not known yet (the game's own server is being found): downloads and the
    // outbox wait for set_host().
    void wait_for_host();
    // The host found; empty when none could be had: downloads then fail at once and the
    // outbox keeps its records for the next start.
    void set_host(const QString& host);

    // Shows a failure box without waiting for it, one at a time, over whichever window is
    // active: what the program does with failed().
    void show_failure_box(QMessageBox::Icon icon, const QString& title, const QString& text);
    // This game's best record that entered the top ten: its row is marked in the window.
    const std::optional<RecordEntry>& best_record() const { return game_records_.best(); }

    // The lowest score of the last downloaded top ten; 0 while none has arrived.
    double record_min = 0;

    QString records_data; // the records file as last downloaded for the window
    QString record_line;  // the 62-character line last laid out

signals:
    // A download_top_ten() download has ended and its outcome is in the rows.
    void records_shown();
    // The rows or their marked row have changed; the window shown with show_in() follows.
    void rows_changed();
    // The stale note and the refreshing state, as they change.
    void stale_note_changed(const QString& text);
    void refreshing_changed(bool on);
    // The outbox has compared its waiting records with a fresh top ten, or found that it
    // could not be read (they wait then).
    void save_decided();
    // A download of the top ten failed: the player is to be told.
    void failed(QMessageBox::Icon icon, const QString& title, const QString& text);
    // A bank of this game has entered the top ten at `place` (1 to 10), as soon as it was
    // decided: the table tells the player.
    void record_place(int place);

private:
    void start_records_download();
    void show_records(const QString& body);
    void set_refreshing(bool on);
    std::optional<QString> line_of(const QString& name, std::int64_t bank);
    void fill_rows(const RecordsTable& table);
    void set_stale_note(const QString& text);
    void show_rows_in(TopTenWindow& window) const;
    void record_decided(const QString& id, bool enters);
    void decision_failed();

    ProgramState& main_;
    InternetTransfer& transfer_;
    QString host_;
    bool host_pending_ = false;
    QPointer<TopTenWindow> window_;
    std::array<QString, kRows> names_;
    std::array<QString, kRows> scores_;
    int marked_row_ = -1;
    QString stale_note_;
    RecordOutbox* outbox_;
    bool refreshing_ = false;
    bool downloading_ = false;
    QString game_id_;
    // This game's records that entered the top ten, and the best of them.
    GameRecords game_records_;
    // Records won in this run, until they are decided.
    struct Candidate {
        QString game;
        RecordEntry entry;
        bool first = true; // not yet through a decision that could not read the top ten
    };
    QHash<QString, Candidate> candidates_;
    // The top ten last downloaded for the window in this run, and when.
    std::optional<RecordsTable> shown_table_;
    QDateTime shown_at_;
    QPointer<QMessageBox> failure_box_;
};

} // namespace fortaklya
