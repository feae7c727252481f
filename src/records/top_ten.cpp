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

void TopTen::set_own_record(const std::optional<Record>& record)
{
    own_record_ = record;
}

void TopTen::fetch_for_outbox()
{
    wanted_by_outbox_ = true;
    start_download();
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
    if ((!refreshing_ && !wanted_by_outbox_) || downloading_ || outbox_.busy() || address_pending_)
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
    const bool for_player = std::exchange(refreshing_, false);
    wanted_by_outbox_ = false;
    if (for_player)
        emit refreshing_changed(false);
    const std::optional<RecordsTable> ten = read_records(body.toStdU16String());
    if (!ten) {
        emit not_read();
        if (!for_player)
            return;
        // A reply that is no records file tells the player as little as no reply. Rows
        // downloaded earlier in this run stay, saying when they were downloaded.
        if (table_) {
            mark_own_row();
            set_stale_note(QString(texts::kTopTenStale).arg(table_at_.toString(QStringLiteral("HH:mm"))));
        } else {
            marked_row_ = -1;
            emit rows_changed();
        }
        emit failed(network() ? texts::kDownloadFailed : texts::kNoNetworkModule);
        emit shown();
        return;
    }
    table_ = ten;
    table_at_ = QDateTime::currentDateTime();
    set_stale_note(QString());
    mark_own_row();
    emit lowest_score_changed(lowest_score());
    emit read(*table_);
    if (for_player)
        emit shown();
}

void TopTen::mark_own_row()
{
    const std::optional<std::size_t> mine = own_record_ && table_ ? own_row(*table_, *own_record_) : std::nullopt;
    marked_row_ = mine ? static_cast<int>(*mine) : -1;
    emit rows_changed();
}

} // namespace fortaklya
