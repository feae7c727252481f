#pragma once
#include <QObject>
#include <QString>
#include <functional>

namespace fortaklya {

class InternetTransfer;
class RecordOutbox;
class RecordSubmissions;
class RecordsServerLauncher;
class TopTen;

// The records online, for one records server, and their wiring: the outbox that keeps and
// sends records, the top ten it decides them against, the submissions, the home's own
// records server when the game uses one, and the words a failure of theirs is told in.
// Where the player is told is the program's business.
class OnlineRecords : public QObject {
    Q_OBJECT
public:
    // `outbox_file` keeps unsent records across runs; empty keeps them in memory only.
    OnlineRecords(InternetTransfer& transfer, const QString& host, const QString& outbox_file = {},
                  QObject* parent = nullptr);
    ~OnlineRecords() override;

    TopTen& top_ten() const { return *top_ten_; }
    RecordSubmissions& submissions() const { return *submissions_; }
    RecordOutbox& outbox() const { return *outbox_; }

    // With the build's default host (`default_host`) on this machine and the machine-wide
    // service not enabled, the records go to the home's own server, found (or started) from
    // `program_folder` at the first download and again whenever its keeper is gone. Without
    // a home (`has_home` false) there is no home's server: the records have nowhere to go,
    // and a failure says why.
    void use_home_server(const QString& default_host, const QString& program_folder, bool has_home = true);
    // The home's own server, when the game uses one (else null).
    RecordsServerLauncher* home_server() const { return home_server_; }

    // Downloads the top ten, finding the home's own server first when the game uses one.
    void download();

    // The host is not known yet (the game's own server is being found): downloads and the
    // outbox wait for set_host().
    void wait_for_host();
    // The host found; empty when none could be had: downloads then fail at once and the
    // outbox keeps its records for the next start.
    void set_host(const QString& host);
    // Asked with the host right before each download and save: whether it is still the
    // one to use. When it is not, the records wait for a new host and host_lost() says so.
    void set_host_check(std::function<bool(const QString& host)> check) { host_check_ = std::move(check); }

    // Where the records files are read ("http://host") and records are saved, on `host`;
    // empty for no host.
    static QString server_address(const QString& host);
    static QString save_address(const QString& host);

signals:
    // A download of the top ten failed: `text` says what failed, for the player.
    void failed(const QString& text);
    // The host failed its check: downloads and saves wait for set_host().
    void host_lost();

private:
    void word_failure(const QString& text);
    bool host_still_held();
    // Has the home's keeper find (or start) the home's server, and takes its address.
    void find_home_server();

    // The records host as configured, which a failure names.
    QString configured_host_;
    // The host in use; empty while none is.
    QString host_;
    std::function<bool(const QString&)> host_check_;
    RecordOutbox* outbox_;
    TopTen* top_ten_;
    RecordSubmissions* submissions_;
    RecordsServerLauncher* home_server_ = nullptr;
    // The home's own server could not be started: it gave no address.
    bool home_server_failed_ = false;
    // The home's own server was wanted, but there is no home.
    bool no_home_ = false;
};

} // namespace fortaklya
