// The network module: Qt Network behind the small interface of records/network.h.
#include <QHostAddress>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include "records/network.h"

namespace fortaklya {

namespace {

// The desktop's and the environment's proxy (http_proxy, no_proxy), as users behind a
// proxy expect; a server on this machine is always reached directly.
class SystemProxyButLoopback : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override
    {
        const QString host = query.peerHostName();
        const QHostAddress address(host);
        if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
            || host.endsWith(QLatin1String(".localhost"), Qt::CaseInsensitive)
            || (!address.isNull() && address.isLoopback()))
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        return systemProxyForQuery(query);
    }
};

// The slots of one reply share this through a shared_ptr: the body read so far and whether it
// broke the limit.
struct Transfer {
    QByteArray body;
    bool too_big = false;
};

class QtHttpClient : public QObject, public HttpClient {
public:
    QtHttpClient() : manager_(new QNetworkAccessManager(this))
    {
        manager_->setProxyFactory(new SystemProxyButLoopback);
    }
    ~QtHttpClient() override { cancel_all(); }

    void cancel_all() override
    {
        // running_ is emptied before aborting. Each reply is disconnected first, so its finished
        // slot and its done never run, and QPointer skips replies already deleted.
        const auto replies = running_;
        running_.clear();
        for (const QPointer<QNetworkReply>& reply : replies) {
            if (!reply)
                continue;
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
        }
    }

    void get(const QUrl& url, int timeout_ms, qint64 max_body, std::function<void(const HttpReply&)> done) override
    {
        QNetworkRequest request(url);
        // The transfer time-out catches a silent server; the deadline below also ends a
        // server that keeps trickling bytes.
        request.setTransferTimeout(timeout_ms);
        // A redirect may move within the records host, never to another one.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
        // HTTP/1.1 only, at most five redirects, and nothing served from the cache.
        request.setMaximumRedirectsAllowed(5);
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);

        QNetworkReply* reply = manager_->get(request);
        // Kept for cancel_all; the QPointer turns null once the reply is deleted.
        running_.append(reply);
        auto state = std::make_shared<Transfer>();

        connect(reply, &QNetworkReply::metaDataChanged, this, [reply, state, max_body] {
            bool known = false;
            const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
            // An announced Content-Length over the limit ends the transfer before any body is
            // read; without that header, readyRead does the counting.
            if (known && length > max_body) {
                state->too_big = true;
                reply->abort();
            }
        });
        connect(reply, &QNetworkReply::readyRead, this, [reply, state, max_body] {
            // Never more than one byte past the limit is kept, which is enough to know.
            state->body += reply->read(max_body + 1 - state->body.size());
            // The read above takes at most max_body + 1 minus what is kept: with a limit of
            // 1048576 and 1048000 bytes kept, that is 577 bytes. Reaching 1048577 marks the body
            // too big.
            if (state->body.size() > max_body) {
                state->too_big = true;
                reply->abort();
            }
        });

        // Parented to the reply, so it dies with it. It aborts after timeout_ms however steadily
        // bytes arrive, and the abort ends in finished with an error.
        auto* deadline = new QTimer(reply);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
        deadline->start(timeout_ms);

        connect(reply, &QNetworkReply::finished, this, [this, reply, state, max_body, done = std::move(done)] {
            // A copy first: disconnecting releases this very slot once it returns.
            const auto callback = done;
            running_.removeAll(reply);
            reply->disconnect(this);
            reply->deleteLater();

            // Picks up bytes still buffered when finished fires; after an abort the reply is no
            // longer open.
            if (!state->too_big && reply->isOpen()) {
                state->body += reply->read(max_body + 1 - state->body.size());
                state->too_big = state->body.size() > max_body;
            }
            HttpReply result;
            // 0 when no HTTP response came, since the attribute is then empty.
            result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            result.whole = !state->too_big && reply->error() == QNetworkReply::NoError;
            // Read even for a failed transfer, so the caller learns that the records server
            // answered.
            result.from_records_server = reply->rawHeader(kRecordsServerHeader).trimmed() == "1";
            if (result.whole) {
                result.body = std::move(state->body);
                result.content_type = reply->rawHeader("Content-Type");
                result.headers = reply->rawHeaderPairs();
            }
            if (callback)
                callback(result);
        });
    }

private:
    QNetworkAccessManager* manager_;
    QList<QPointer<QNetworkReply>> running_;
};

class NetworkOnQt : public Network {
public:
    std::unique_ptr<HttpClient> make_http_client() override { return std::make_unique<QtHttpClient>(); }
    bool is_loopback(const QString& address) override
    {
        const QHostAddress parsed(address);
        // A string that is no IP address parses as null and counts as not loopback.
        return !parsed.isNull() && parsed.isLoopback();
    }
    bool is_ipv6(const QString& address) override
    {
        return QHostAddress(address).protocol() == QAbstractSocket::IPv6Protocol;
    }
};

} // namespace

} // namespace fortaklya

// Unmangled and exported, so the loader finds it by the name in kNetworkModuleEntry; the
// function-local object gives every call the same pointer.
extern "C" Q_DECL_EXPORT fortaklya::Network* fortaklya_network_4()
{
    static fortaklya::NetworkOnQt network;
    return &network;
}
