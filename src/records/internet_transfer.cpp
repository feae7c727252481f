#include "records/internet_transfer.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>
#include <memory>
#include <string_view>

#include "core/cp1251.h"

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

struct Transfer {
    QByteArray body;
    bool too_big = false;
};

QByteArray charset_of(const QByteArray& content_type)
{
    for (const QByteArray& part : content_type.split(';')) {
        const QByteArray item = part.trimmed();
        if (item.toLower().startsWith("charset=")) {
            QByteArray name = item.mid(8).trimmed();
            if (name.size() >= 2 && name.startsWith('"') && name.endsWith('"'))
                name = name.mid(1, name.size() - 2);
            return name.trimmed().toLower();
        }
    }
    return {};
}

QString without_bom(QString text)
{
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

} // namespace

InternetTransfer::InternetTransfer(QObject* parent)
    : QObject(parent), manager_(new QNetworkAccessManager(this))
{
    manager_->setProxyFactory(new SystemProxyButLoopback);
}

InternetTransfer::~InternetTransfer()
{
    cancel_all();
}

void InternetTransfer::cancel_all()
{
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

void InternetTransfer::get(const QString& url, QObject* context, Done done)
{
    get(QUrl(url), context, std::move(done));
}

void InternetTransfer::get(const QUrl& url, QObject* context, Done done)
{
    const QPointer<QObject> still_there(context);
    if (!url.isValid() || url.scheme() != QLatin1String("http")) {
        // Later, like every other result, so a caller never sees it from inside its own call.
        QTimer::singleShot(0, this, [still_there, done = std::move(done)] {
            if (still_there && done)
                done(TransferResult{});
        });
        return;
    }

    QNetworkRequest request(url);
    // The transfer time-out catches a silent server; the deadline below also ends a
    // server that keeps trickling bytes.
    request.setTransferTimeout(timeout_ms_);
    // A redirect may move within the records host, never to another one.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::SameOriginRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);

    QNetworkReply* reply = manager_->get(request);
    running_.append(reply);
    auto state = std::make_shared<Transfer>();

    connect(reply, &QNetworkReply::metaDataChanged, this, [reply, state] {
        bool known = false;
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && length > kMaxBody) {
            state->too_big = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::readyRead, this, [reply, state] {
        // Never more than one byte past the limit is kept, which is enough to know.
        state->body += reply->read(kMaxBody + 1 - state->body.size());
        if (state->body.size() > kMaxBody) {
            state->too_big = true;
            reply->abort();
        }
    });

    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    deadline->start(timeout_ms_);

    connect(reply, &QNetworkReply::finished, this, [this, reply, state, still_there, done = std::move(done)] {
        // Copies first: disconnecting releases this very slot once it returns.
        const Done callback = done;
        const QPointer<QObject> context_alive = still_there;
        running_.removeAll(reply);
        reply->disconnect(this);
        reply->deleteLater();

        if (!state->too_big && reply->isOpen()) {
            state->body += reply->read(kMaxBody + 1 - state->body.size());
            state->too_big = state->body.size() > kMaxBody;
        }
        TransferResult result;
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.ok = !state->too_big && reply->error() == QNetworkReply::NoError && result.status >= 200
                    && result.status <= 299;
        if (result.ok)
            result.body = decode_body(state->body, reply->rawHeader("Content-Type"));
        if (context_alive && callback)
            callback(result);
    });
}

QString decode_body(const QByteArray& body, const QByteArray& content_type)
{
    const QByteArray charset = charset_of(content_type);
    std::string_view bytes(body.constData(), static_cast<std::size_t>(body.size()));
    if (charset == "windows-1251" || charset == "cp1251" || charset == "x-cp1251")
        return QString::fromStdU16String(decode_cp1251(bytes));
    if (charset == "utf-8" || charset == "utf8")
        return without_bom(QString::fromUtf8(body));
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return without_bom(decoder.decode(body));
    }
    if (auto text = decode_utf8(bytes))
        return without_bom(QString::fromStdU16String(*text));
    return QString::fromStdU16String(decode_cp1251(bytes));
}

} // namespace fortaklya
