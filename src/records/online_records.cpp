#include "records/online_records.h"

#include "core/record_line.h"
#include "records/record_outbox.h"
#include "records/record_submissions.h"
#include "records/records_server_launcher.h"
#include "records/top_ten.h"
#include "ui/logging.h"
#include "ui/texts.h"

namespace fortaklya {

namespace {

QString from_view(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

OnlineRecords::OnlineRecords(InternetTransfer& transfer, const QString& host, const QString& outbox_file,
                             QObject* parent)
    : QObject(parent), configured_host_(host), host_(host),
      outbox_(new RecordOutbox(transfer, save_address(host), outbox_file, this)),
      top_ten_(new TopTen(transfer, server_address(host), *outbox_, this)),
      submissions_(new RecordSubmissions(*outbox_, *top_ten_, this))
{
    // The outbox decides against the ten the top ten holds, and asks it for a fresh one.
    connect(outbox_, &RecordOutbox::ten_wanted, top_ten_, &TopTen::fetch_for_outbox);
    connect(top_ten_, &TopTen::read, outbox_, &RecordOutbox::decide);
    connect(top_ten_, &TopTen::not_read, outbox_, &RecordOutbox::ten_not_read);
    connect(top_ten_, &TopTen::lowest_score_changed, submissions_, &RecordSubmissions::set_lowest_known);
    connect(submissions_, &RecordSubmissions::own_records_changed, top_ten_, &TopTen::set_own_records);
    connect(top_ten_, &TopTen::failed, this, &OnlineRecords::word_failure);
    outbox_->set_request_check([this] { return host_still_held(); });
    top_ten_->set_request_check([this] { return host_still_held(); });
}

OnlineRecords::~OnlineRecords() = default;

QString OnlineRecords::server_address(const QString& host)
{
    return host.isEmpty() ? QString() : QStringLiteral("http://") + host;
}

QString OnlineRecords::save_address(const QString& host)
{
    return host.isEmpty() ? QString() : server_address(host) + from_view(kSavePath);
}

void OnlineRecords::use_home_server(const QString& default_host, const QString& program_folder, bool has_home)
{
    const auto host = RecordsServerLauncher::local_host(configured_host_, default_host);
    if (!host || RecordsServerLauncher::machine_service_enabled())
        return;
    if (!has_home) {
        no_home_ = true;
        set_host({});
        return;
    }
    if (const auto setup = RecordsServerLauncher::find(*host, program_folder)) {
        home_server_ = new RecordsServerLauncher(*setup, this);
        wait_for_host();
        // Before each download and save: a server whose keeper is gone has left its port to
        // anyone, so the home's server is started again and used instead.
        set_host_check([this](const QString& address) { return home_server_->still_holds(address); });
        connect(this, &OnlineRecords::host_lost, this, &OnlineRecords::find_home_server, Qt::QueuedConnection);
    }
}

void OnlineRecords::download()
{
    // The game may have to start its own records server first, in the background.
    top_ten_->download();
    if (home_server_)
        find_home_server();
}

void OnlineRecords::find_home_server()
{
    home_server_->ensure([this](const std::optional<QString>& address) {
        home_server_failed_ = !address;
        set_host(address.value_or(QString()));
    });
}

void OnlineRecords::wait_for_host()
{
    host_.clear();
    top_ten_->wait_for_server();
    outbox_->set_save_address({});
}

void OnlineRecords::set_host(const QString& host)
{
    host_ = host;
    outbox_->set_save_address(save_address(host));
    top_ten_->set_server(server_address(host));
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

void OnlineRecords::word_failure(const QString& text)
{
    // Without the network module the top ten's own words say it all; otherwise the player
    // learns which server failed.
    if (text == QString(texts::kNoNetworkModule))
        emit failed(text);
    else if (no_home_)
        emit failed(texts::kNoHomeFolder.tr());
    else if (home_server_)
        emit failed(home_server_failed_ ? texts::kOwnServerNotStarted.tr() : texts::kOwnServerNotAnswering.tr());
    else
        emit failed(texts::kRecordsHostUnreachable.tr().arg(configured_host_));
}

} // namespace fortaklya
