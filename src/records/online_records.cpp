#include "records/online_records.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include "core/numtext.h"
#include "core/record_delivery.h"
#include "core/record_line.h"
#include "records/internet_transfer.h"
#include "records/network.h"
#include "records/record_outbox.h"
#include "records/top_ten_window.h"
#include "ui/state.h"
#include "ui/texts.h"

namespace fortaklya {

namespace {

QString from_view(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The window the player is looking at: the active one, else any of ours that shows.
QWidget* window_in_front()
{
    if (QWidget* active = QApplication::activeWindow())
        return active;
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && !qobject_cast<QMessageBox*>(window))
            return window;
    return nullptr;
}

} // namespace

OnlineRecords::OnlineRecords(ProgramState& main, InternetTransfer& transfer, const QString& host,
                             const QString& outbox_file, QObject* parent)
    : QObject(parent), main_(main), transfer_(transfer), host_(host),
      outbox_(new RecordOutbox(transfer, records_address(), save_address(), outbox_file, this))
{
    // Blank scores until a download has told them.
    names_.fill(texts::kNoData);
    // A top ten asked for while a record was on its way is fetched once that has ended,
    // so it shows the record.
    connect(outbox_, &RecordOutbox::attempt_ended, this, &OnlineRecords::start_records_download);
    connect(outbox_, &RecordOutbox::decided, this, &OnlineRecords::record_decided);
    connect(outbox_, &RecordOutbox::decision_ended, this, [this](bool table_read) {
        if (!table_read)
            decision_failed();
        emit save_decided();
    });
    start_game();
}

OnlineRecords::~OnlineRecords()
{
    if (failure_box_)
        delete failure_box_.data();
}

QString OnlineRecords::records_address() const
{
    return host_.isEmpty() ? QString() : QStringLiteral("http://") + host_ + from_view(kRecordsPath);
}

QString OnlineRecords::save_address() const
{
    return host_.isEmpty() ? QString() : QStringLiteral("http://") + host_ + from_view(kSavePath);
}

void OnlineRecords::wait_for_host()
{
    host_pending_ = true;
    host_.clear();
    outbox_->set_addresses({}, {});
}

void OnlineRecords::set_host(const QString& host)
{
    host_pending_ = false;
    host_ = host;
    outbox_->set_addresses(records_address(), save_address());
    start_records_download();
}

void OnlineRecords::show_failure_box(QMessageBox::Icon icon, const QString& title, const QString& text)
{
    // One box at a time: a second failure while the first is up tells nothing new.
    if (failure_box_)
        return;
    auto* box = new QMessageBox(icon, title, text, QMessageBox::Ok, window_in_front());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    failure_box_ = box;
    box->show();
}

void OnlineRecords::set_refreshing(bool on)
{
    refreshing_ = on;
    emit refreshing_changed(on);
}

void OnlineRecords::set_stale_note(const QString& text)
{
    stale_note_ = text;
    emit stale_note_changed(text);
}

void OnlineRecords::show_in(TopTenWindow& window)
{
    window_ = &window;
    show_rows_in(window);
    window.set_stale_note(stale_note_);
    window.set_refreshing(refreshing_);
    connect(this, &OnlineRecords::rows_changed, &window, [this, &window] { show_rows_in(window); });
    connect(this, &OnlineRecords::stale_note_changed, &window, &TopTenWindow::set_stale_note);
    connect(this, &OnlineRecords::refreshing_changed, &window, &TopTenWindow::set_refreshing);
}

void OnlineRecords::show_rows_in(TopTenWindow& window) const
{
    for (int i = 0; i < kRows; ++i) {
        window.name_label(i)->setText(row_name(i));
        window.score_label(i)->setText(row_score(i));
    }
    window.set_marked_row(marked_row_);
}

void OnlineRecords::download_top_ten()
{
    set_refreshing(true);
    start_records_download();
}

void OnlineRecords::start_records_download()
{
    if (!refreshing_ || downloading_ || outbox_->busy() || host_pending_)
        return;
    if (host_.isEmpty()) {
        // No server could be had: the download fails as one that nothing answered.
        records_data.clear();
        show_records(records_data);
        return;
    }
    downloading_ = true;
    transfer_.get(records_address(), this, [this](const TransferResult& result) {
        downloading_ = false;
        records_data = result.body;
        show_records(records_data);
    });
}

void OnlineRecords::show_records(const QString& body)
{
    set_refreshing(false);
    const std::optional<RecordsTable> table = read_records(body.toStdU16String());
    if (!table) {
        // A reply that is no records file tells the player as little as no reply. Rows
        // downloaded earlier in this run stay, saying when they were downloaded.
        if (shown_table_) {
            fill_rows(*shown_table_);
            set_stale_note(QString(texts::kTopTenStale).arg(shown_at_.toString(QStringLiteral("HH:mm"))));
        } else {
            names_.fill(texts::kNoData);
            scores_.fill(QStringLiteral(" "));
            marked_row_ = -1;
            emit rows_changed();
        }
        emit failed(QMessageBox::Critical, texts::kFailureTitle,
                    network() ? texts::kDownloadFailed : texts::kNoNetworkModule);
        emit records_shown();
        return;
    }
    shown_table_ = table;
    shown_at_ = QDateTime::currentDateTime();
    set_stale_note(QString());
    fill_rows(*table);
    record_min = table->scores[kRows - 1];
    emit records_shown();
}

void OnlineRecords::fill_rows(const RecordsTable& table)
{
    for (int i = 0; i < kRows; ++i) {
        const auto row = static_cast<std::size_t>(i);
        names_[row] = QString::fromStdString(number_text(i + 1)) + QStringLiteral(". ")
                      + QString::fromStdU16String(table.names[row]);
        scores_[row] = QString::fromStdString(score_text(table.scores[row]));
    }
    const std::optional<std::size_t> mine = game_records_.best() ? own_row(table, *game_records_.best()) : std::nullopt;
    marked_row_ = mine ? static_cast<int>(*mine) : -1;
    emit rows_changed();
}

void OnlineRecords::record_decided(const QString& id, bool enters)
{
    const auto it = candidates_.constFind(id);
    if (it == candidates_.cend())
        return;
    const Candidate candidate = *it;
    candidates_.erase(it);
    // Records of a game given up with «Заново» tell nothing any more.
    const std::optional<RecordsTable>& table = outbox_->decided_against();
    if (candidate.game != game_id_ || !table)
        return;
    if (const std::optional<int> place = game_records_.decided(*table, candidate.entry, enters, candidate.first))
        emit record_place(*place);
}

void OnlineRecords::decision_failed()
{
    // What is decided later, at a retry or the next start, is not told: the table has moved on.
    for (Candidate& candidate : candidates_)
        candidate.first = false;
}

void OnlineRecords::submit_if_record(std::int64_t bank)
{
    // The bank and the name as they are now: the next bet may change the bank before
    // the top ten is read.
    // Only a bank that could enter the last known top ten is worth a look.
    if (!may_enter_top_ten(bank, record_min))
        return;
    const std::optional<QString> line = line_of(main_.player_name, bank);
    if (!line)
        return;
    const QString id = outbox_->add_undecided(*line, game_id_);
    auto parsed = parse_record_line(line->toStdU16String());
    if (!id.isEmpty() && std::holds_alternative<RecordEntry>(parsed))
        candidates_.insert(id, Candidate{game_id_, std::get<RecordEntry>(parsed), true});
}

void OnlineRecords::start_game()
{
    game_id_ = new_record_id();
    game_records_.new_game();
}

void OnlineRecords::send_record(std::int64_t bank)
{
    if (const std::optional<QString> line = line_of(main_.player_name, bank))
        outbox_->add(*line, game_id_);
}

std::optional<QString> OnlineRecords::line_of(const QString& name, std::int64_t bank)
{
    // Every line the game sends starts with 1.
    const std::optional<std::u16string> line = fortaklya::record_line(1, name.toStdU16String(), bank);
    // A bank too wide for its columns would break the line; it is not submitted.
    if (!line)
        return std::nullopt;
    record_line = QString::fromStdU16String(*line);
    return record_line;
}

void OnlineRecords::show_top_ten()
{
    download_top_ten();
    if (window_) {
        window_->show();
        window_->activateWindow();
    }
}

} // namespace fortaklya
