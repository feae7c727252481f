#pragma once
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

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
    OnlineRecords(ProgramState& main, InternetTransfer& transfer, TopTenWindow& top_ten_window, const QString& host,
                  const QString& outbox_file = {}, QObject* parent = nullptr);
    ~OnlineRecords() override;

    // Starts downloading the records file; when it ends, fills the top-ten window and sets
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
    // The menu item "Горячая десятка": the window opens at once and fills in later.
    void show_top_ten();

    // True from download_top_ten() until its rows are in the window.
    bool refreshing() const { return refreshing_; }
    RecordOutbox& outbox() const { return *outbox_; }

    QString records_address() const;
    QString save_address() const;

    // Shows a failure box without waiting for it, one at a time, over whichever window is
    // active: what the program does with failed().
    void show_failure_box(QMessageBox::Icon icon, const QString& title, const QString& text);
    // The lowest score of the last downloaded top ten; 0 while none has arrived.
    double record_min = 0;

    QString records_data; // the records file as last downloaded for the window
    QString record_line;  // the 62-character line last laid out

signals:
    // A download_top_ten() download has ended and its outcome is in the window.
    void records_shown();
    // The outbox has compared its waiting records with a fresh top ten, or found that it
    // could not be read (they wait then).
    void save_decided();
    // A download of the top ten failed: the player is to be told.
    void failed(QMessageBox::Icon icon, const QString& title, const QString& text);

private:
    void start_records_download();
    void show_records(const QString& body);
    void set_refreshing(bool on);
    std::optional<QString> line_of(const QString& name, std::int64_t bank);

    ProgramState& main_;
    InternetTransfer& transfer_;
    TopTenWindow& top_ten_window_;
    QString host_;
    RecordOutbox* outbox_;
    bool refreshing_ = false;
    bool downloading_ = false;
    QString game_id_;
    QPointer<QMessageBox> failure_box_;
};

} // namespace fortaklya
