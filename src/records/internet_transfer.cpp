#include "records/internet_transfer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <string_view>

#include "core/cp1251.h"

namespace fortaklya {

namespace {

// Drops clicks and typing while a transfer waits. Unlike an event loop that excludes
// user input, it lets close requests and menu shortcuts through, so the player can
// still quit while the records server is slow to answer.
class InputBlocker : public QObject {
public:
    InputBlocker() { QCoreApplication::instance()->installEventFilter(this); }
    ~InputBlocker() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::ContextMenu:
            return true;
        default:
            return false;
        }
    }
};

} // namespace

InternetTransfer::InternetTransfer(QObject* parent)
    : QObject(parent), manager_(new QNetworkAccessManager(this))
{
    // The records host is always reached directly.
    manager_->setProxy(QNetworkProxy::NoProxy);
}

InternetTransfer::~InternetTransfer()
{
    Cancel();
}

void InternetTransfer::Cancel()
{
    if (reply_ && reply_->isRunning())
        reply_->abort();
}

bool InternetTransfer::StillExecuting() const
{
    return reply_ && reply_->isRunning();
}

QString InternetTransfer::OpenURL(const QString& url)
{
    return OpenURL(QUrl(url));
}

QString InternetTransfer::OpenURL(const QUrl& url)
{
    if (!url.isValid() || url.scheme() != QLatin1String("http"))
        return {};

    QNetworkRequest request(url);
    // The transfer time-out catches a silent server; the deadline below also ends a
    // server that keeps trickling bytes, so no transfer holds the game up for longer.
    request.setTransferTimeout(timeout_ms_);
    // A redirect may move within the records host, never to another one.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::SameOriginRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);

    QNetworkReply* reply = manager_->get(request);
    // A nested call (from a timer while another transfer waits) takes over the
    // component and hands it back when it ends.
    const QPointer<QNetworkReply> outer = reply_;
    reply_ = reply;

    QEventLoop loop;
    QByteArray body;
    bool too_big = false;
    connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        bool known = false;
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && length > kMaxBody) {
            too_big = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        // Never more than one byte past the limit is kept, which is enough to know.
        body += reply->read(kMaxBody + 1 - body.size());
        if (body.size() > kMaxBody) {
            too_big = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);

    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    deadline.start(timeout_ms_);

    if (!reply->isFinished()) {
        InputBlocker no_clicks_or_typing;
        loop.exec();
    }
    deadline.stop();

    if (!too_big && reply->isOpen()) {
        body += reply->read(kMaxBody + 1 - body.size());
        too_big = body.size() > kMaxBody;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool ok = !too_big && reply->error() == QNetworkReply::NoError && status >= 200
                    && status <= 299;

    if (reply_ == reply)
        reply_ = outer;
    reply->disconnect(&loop);
    reply->deleteLater();
    return ok ? decode_body(body) : QString();
}

QString decode_body(const QByteArray& body)
{
    std::string_view bytes(body.constData(), static_cast<std::size_t>(body.size()));
    if (auto text = decode_utf8(bytes)) {
        // A byte-order mark would otherwise stand in front of the first separator.
        if (!text->empty() && text->front() == u'\uFEFF')
            text->erase(0, 1);
        return QString::fromStdU16String(*text);
    }
    return QString::fromStdU16String(decode_cp1251(bytes));
}

} // namespace fortaklya
