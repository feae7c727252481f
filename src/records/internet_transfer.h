#pragma once
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QUrl;

namespace fortaklya {

class HttpClient;

// How one transfer ended.
struct TransferResult {
    bool ok = false;                  // a 2xx reply whose body was read whole
    int status = 0;                   // the HTTP status; 0 when no reply arrived (refused, time-out...)
    QString body;                     // the decoded body; empty unless ok
    bool from_records_server = false; // the reply carries the records server's own header
    // The dates of a records file's rows, as its X-Fortaklya-Dates header has them (unless ok, none).
    QByteArray record_dates{};
};

// The one transfer component every records request goes through. Transfers run in the
// background: a request returns at once and its result arrives later, from the event loop,
// so the player can click, type, open windows and quit while the network is slow. The
// network module (records/network.h) is loaded when the component is made.
class InternetTransfer : public QObject {
    Q_OBJECT
public:
    // The longest a transfer may run, and the largest body read.
    static constexpr int kDefaultTimeoutMs = 60'000;
    static constexpr qint64 kMaxBody = 1024 * 1024;

    using Done = std::function<void(const TransferResult&)>;

    explicit InternetTransfer(QObject* parent = nullptr);
    ~InternetTransfer() override;

    // Starts a GET and returns at once. `done` runs once, later, unless `context` is gone by
    // then or the transfer was cancelled. An address that is not http fails the same way.
    void get(const QUrl& url, QObject* context, Done done);
    void get(const QString& url, QObject* context, Done done);

    // Stops every running transfer; their `done` never runs.
    void cancel_all();
    // True while a transfer runs.
    bool busy() const { return running_ > 0; }
    int running() const { return running_; }

    // Tests shorten it; the game keeps the default.
    void set_timeout_ms(int ms) { timeout_ms_ = ms; }
    int timeout_ms() const { return timeout_ms_; }

private:
    std::unique_ptr<HttpClient> client_; // none when the network module is missing
    int running_ = 0;
    int timeout_ms_ = kDefaultTimeoutMs;
};

// The body as text. The `charset` of `content_type` decides when it names one this program
// can read; otherwise valid UTF-8 is read as UTF-8 and anything else as windows-1251. A
// leading byte-order mark is dropped.
QString decode_body(const QByteArray& body, const QByteArray& content_type = {});

} // namespace fortaklya
