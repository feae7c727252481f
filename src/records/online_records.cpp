#include "records/online_records.h"

#include "core/record_line.h"
#include "records/record_outbox.h"
#include "records/record_submissions.h"
#include "records/top_ten.h"
#include "ui/logging.h"

namespace fortaklya {

namespace {

QString from_view(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

OnlineRecords::OnlineRecords(ProgramState& main, InternetTransfer& transfer, const QString& host,
                             const QString& outbox_file, QObject* parent)
    : QObject(parent), host_(host),
      outbox_(new RecordOutbox(transfer, records_address(host), save_address(host), outbox_file, this)),
      top_ten_(new TopTen(transfer, records_address(host), *outbox_, this)),
      submissions_(new RecordSubmissions(main, *outbox_, this))
{
    connect(top_ten_, &TopTen::lowest_score_changed, submissions_, &RecordSubmissions::set_lowest_known);
    connect(submissions_, &RecordSubmissions::best_record_changed, top_ten_, &TopTen::set_own_record);
    outbox_->set_request_check([this] { return host_still_held(); });
    top_ten_->set_request_check([this] { return host_still_held(); });
}

OnlineRecords::~OnlineRecords() = default;

QString OnlineRecords::records_address(const QString& host)
{
    return host.isEmpty() ? QString() : QStringLiteral("http://") + host + from_view(kRecordsPath);
}

QString OnlineRecords::save_address(const QString& host)
{
    return host.isEmpty() ? QString() : QStringLiteral("http://") + host + from_view(kSavePath);
}

void OnlineRecords::wait_for_host()
{
    host_.clear();
    top_ten_->wait_for_address();
    outbox_->set_addresses({}, {});
}

void OnlineRecords::set_host(const QString& host)
{
    host_ = host;
    outbox_->set_addresses(records_address(host), save_address(host));
    top_ten_->set_address(records_address(host));
}

bool OnlineRecords::host_still_held()
{
    if (!host_check_ || host_.isEmpty() || host_check_(host_))
        return true;
    qCWarning(records_log, "the records server at %s is no longer this home's; it is looked for again",
              qPrintable(host_));
    wait_for_host();
    emit host_lost();
    return false;
}

} // namespace fortaklya
