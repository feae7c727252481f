#pragma once
#include <QObject>
#include <QString>
#include <functional>

namespace fortaklya {

class InternetTransfer;
class RecordOutbox;
class RecordSubmissions;
class TopTen;
struct ProgramState;

// The records online, for one records server: the outbox that keeps and sends records,
// the top ten and the submissions, wired to one another (the submissions hear the lowest
// score of each top ten read; the top ten marks the game's best record).
class OnlineRecords : public QObject {
    Q_OBJECT
public:
    // `outbox_file` keeps unsent records across runs; empty keeps them in memory only.
    OnlineRecords(ProgramState& main, InternetTransfer& transfer, const QString& host, const QString& outbox_file = {},
                  QObject* parent = nullptr);
    ~OnlineRecords() override;

    TopTen& top_ten() const { return *top_ten_; }
    RecordSubmissions& submissions() const { return *submissions_; }
    RecordOutbox& outbox() const { return *outbox_; }

    // The host is not known yet (the game's own server is being found): downloads and the
    // outbox wait for set_host().
    void wait_for_host();
    // The host found; empty when none could be had: downloads then fail at once and the
    // outbox keeps its records for the next start.
    void set_host(const QString& host);
    // Asked with the host right before each download and save: whether it is still the
    // one to use. When it is not, the records wait for a new host and host_lost() says so.
    void set_host_check(std::function<bool(const QString& host)> check) { host_check_ = std::move(check); }

    // Where the records file is read and records are saved, on `host`; empty for no host.
    static QString records_address(const QString& host);
    static QString save_address(const QString& host);

signals:
    // The host failed its check: downloads and saves wait for set_host().
    void host_lost();

private:
    bool host_still_held();

    QString host_;
    std::function<bool(const QString&)> host_check_;
    RecordOutbox* outbox_;
    TopTen* top_ten_;
    RecordSubmissions* submissions_;
};

} // namespace fortaklya
