#include "records/top_ten.h"

#include "core/record_place.h"
#include "core/records_file.h"
#include "records/internet_transfer.h"
#include "records/network.h"
#include "records/record_outbox.h"
#include "ui/texts.h"

namespace fortaklya {

TopTen::TopTen(InternetTransfer& transfer, QString records_address, RecordOutbox& outbox, QObject* parent)
    : QObject(parent), transfer_(transfer), records_address_(std::move(records_address)), outbox_(outbox)
{
    // Blank scores until a download has told them.
    names_.fill(texts::kNoData);
    // A top ten asked for while a record was on its way is fetched once that has ended,
    // so it shows the record.
    connect(&outbox_, &RecordOutbox::attempt_ended, this, &TopTen::start_download);
}

void TopTen::set_refreshing(bool on)
{
    refreshing_ = on;
    emit refreshing_changed(on);
}

void TopTen::set_stale_note(const QString& text)
{
    stale_note_ = text;
    emit stale_note_changed(text);
}

void TopTen::set_own_record(const std::optional<RecordEntry>& record)
{
    own_record_ = record;
}

void TopTen::download()
{
    set_refreshing(true);
    start_download();
}

void TopTen::wait_for_address()
{
    address_pending_ = true;
    records_address_.clear();
}

void TopTen::set_address(const QString& records_address)
{
    address_pending_ = false;
    records_address_ = records_address;
    start_download();
}

void TopTen::start_download()
{
    if (!refreshing_ || downloading_ || outbox_.busy() || address_pending_)
        return;
    if (records_address_.isEmpty()) {
        // No server could be had: the download fails as one that nothing answered.
        last_body_.clear();
        show_records(last_body_);
        return;
    }
    if (request_check_ && !request_check_())
        return;
    downloading_ = true;
    transfer_.get(records_address_, this, [this](const TransferResult& result) {
        downloading_ = false;
        last_body_ = result.body;
        show_records(last_body_);
    });
}

void TopTen::show_records(const QString& body)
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
        emit failed(network() ? texts::kDownloadFailed : texts::kNoNetworkModule);
        emit shown();
        return;
    }
    shown_table_ = table;
    shown_at_ = QDateTime::currentDateTime();
    set_stale_note(QString());
    fill_rows(*table);
    emit lowest_score_changed(lowest_score());
    emit shown();
}

void TopTen::fill_rows(const RecordsTable& table)
{
    for (int i = 0; i < kRows; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const ShownRow row = shown_row(table, at);
        names_[at] = QString::fromStdU16String(row.name);
        scores_[at] = QString::fromStdString(row.score);
    }
    const std::optional<std::size_t> mine = own_record_ ? own_row(table, *own_record_) : std::nullopt;
    marked_row_ = mine ? static_cast<int>(*mine) : -1;
    emit rows_changed();
}

} // namespace fortaklya
