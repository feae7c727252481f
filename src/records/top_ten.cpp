#include "records/top_ten.h"

#include <memory>

#include "core/record_dates.h"
#include "core/record_place.h"
#include "core/records_file.h"
#include "records/internet_transfer.h"
#include "records/network.h"
#include "records/record_outbox.h"
#include "ui/texts.h"

namespace fortaklya {

namespace {

// The ten a reply holds, with the dates of its rows when the server sent them.
std::optional<RecordsTable> ten_of(const TransferResult& result)
{
    std::optional<RecordsTable> ten = read_records(result.body.toStdU16String());
    if (!ten)
        return std::nullopt;
    if (const auto dates = read_record_dates(result.record_dates.toStdString()))
        for (std::size_t i = 0; i < kTopCount; ++i)
            ten->rows[i].date = (*dates)[i];
    return ten;
}

} // namespace

TopTen::TopTen(InternetTransfer& transfer, QString server, RecordOutbox& outbox, QObject* parent)
    : QObject(parent), transfer_(transfer), server_(std::move(server)), outbox_(outbox)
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

void TopTen::set_own_records(const OwnRecords& records)
{
    own_records_ = records;
}

Period TopTen::opening_period() const
{
    for (Period period : kPeriodsBestFirst)
        if (own_records_[index_of(period)] && keeps(period))
            return period;
    return Period::all_time;
}

double TopTen::lowest_score() const
{
    const RecordsTable* lowest = lowest_ten(tables_);
    return lowest ? lowest->lowest_score() : 0;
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

void TopTen::wait_for_server()
{
    server_pending_ = true;
    server_.clear();
}

void TopTen::set_server(const QString& server)
{
    server_pending_ = false;
    server_ = server;
    start_download();
}

void TopTen::start_download()
{
    if ((!refreshing_ && !wanted_by_outbox_) || downloading_ > 0 || outbox_.busy() || server_pending_)
        return;
    if (server_.isEmpty()) {
        // No server could be had: the download fails as one that nothing answered.
        show_records({});
        return;
    }
    if (request_check_ && !request_check_())
        return;
    // The three files at once; the rows follow once all have come.
    downloading_ = static_cast<int>(kPeriodCount);
    auto results = std::make_shared<std::array<TransferResult, kPeriodCount>>();
    for (Period period : kPeriodsBestFirst) {
        const std::string_view path = records_path(period);
        const QString address = server_ + QString::fromLatin1(path.data(), static_cast<qsizetype>(path.size()));
        transfer_.get(address, this, [this, results, period](const TransferResult& result) {
            (*results)[index_of(period)] = result;
            if (--downloading_ == 0)
                show_records(*results);
        });
    }
}

void TopTen::show_records(const std::array<TransferResult, kPeriodCount>& results)
{
    const bool for_player = refreshing_;
    wanted_by_outbox_ = false;
    if (for_player)
        set_refreshing(false);
    const TransferResult& all_time = results[index_of(Period::all_time)];
    last_body_ = all_time.body;
    const std::optional<RecordsTable> ten = ten_of(all_time);
    if (!ten) {
        emit not_read();
        if (!for_player)
            return;
        // A reply that is no records file tells the player as little as no reply. Rows
        // downloaded earlier in this run stay, saying when they were downloaded.
        if (tables_[index_of(Period::all_time)]) {
            mark_own_rows();
            set_stale_note(QString(texts::kTopTenStale).arg(tables_at_.toString(QStringLiteral("HH:mm"))));
        } else {
            mark_own_rows();
        }
        emit failed(network() ? texts::kDownloadFailed : texts::kNoNetworkModule);
        emit shown();
        return;
    }
    tables_[index_of(Period::all_time)] = ten;
    for (Period period : {Period::week, Period::today}) {
        const TransferResult& result = results[index_of(period)];
        // An older server keeps no tens of a period: all time's is shown alone, as it was.
        // Any other failure keeps what was read before.
        if (std::optional<RecordsTable> read = ten_of(result)) {
            tables_[index_of(period)] = std::move(read);
            keeps_[index_of(period)] = true;
        } else if (result.status == 404) {
            tables_[index_of(period)].reset();
            keeps_[index_of(period)] = false;
        }
    }
    tables_at_ = QDateTime::currentDateTime();
    set_stale_note(QString());
    mark_own_rows();
    emit lowest_score_changed(lowest_score());
    emit read(*lowest_ten(tables_));
    if (for_player)
        emit shown();
}

void TopTen::mark_own_rows()
{
    for (std::size_t i = 0; i < kPeriodCount; ++i) {
        const std::optional<std::size_t> mine =
            own_records_[i] && tables_[i] ? own_row(*tables_[i], *own_records_[i]) : std::nullopt;
        marked_rows_[i] = mine ? static_cast<int>(*mine) : -1;
    }
    emit rows_changed();
}

} // namespace fortaklya
