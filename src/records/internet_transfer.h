#pragma once
#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;
class QUrl;

namespace fortaklya {

// The one transfer component every records request goes through.
class InternetTransfer : public QObject {
    Q_OBJECT
public:
    // The longest a transfer may hold the game up, and the largest body read.
    static constexpr int kDefaultTimeoutMs = 60'000;
    static constexpr qint64 kMaxBody = 1024 * 1024;

    explicit InternetTransfer(QObject* parent = nullptr);
    ~InternetTransfer() override;

    // Stops the running transfer; harmless when none runs.
    void Cancel();
    bool StillExecuting() const;
    // GET `url`; waits and returns the body, or an empty text for every failure. While it
    // waits the windows repaint, the menus' shortcuts and the close boxes work, and clicks
    // and typing are dropped.
    QString OpenURL(const QString& url);
    // The same for an address that is already encoded as it must go on the wire.
    QString OpenURL(const QUrl& url);

    // Tests shorten it; the game keeps the default.
    void setTimeoutMs(int ms) { timeout_ms_ = ms; }
    int timeoutMs() const { return timeout_ms_; }

private:
    QNetworkAccessManager* manager_;
    QPointer<QNetworkReply> reply_;   // the running transfer, if any
    int timeout_ms_ = kDefaultTimeoutMs;
};

// The body as text: valid UTF-8 is read as UTF-8 (without a leading byte-order mark),
// anything else as windows-1251.
QString decode_body(const QByteArray& body);

} // namespace fortaklya
