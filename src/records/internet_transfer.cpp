/*
 * Runs the records' GET requests through the network module's HTTP client and turns each reply
 * into a TransferResult, delivered later from the event loop. get counts a transfer in running_
 * until its reply arrives, and cancel_all drops that count because cancelled replies never come
 * back. A callback is skipped once its context object has been destroyed. decode_body picks the
 * text encoding for a body.
 */
#include "records/internet_transfer.h"

#include <QPointer>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>
#include <string_view>

#include "core/cp1251.h"
#include "core/record_dates.h"
#include "records/network.h"

namespace fortaklya {

namespace {

// For `text/html; Charset="UTF-8"` this gives `utf-8`; with no charset parameter, an empty array.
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

InternetTransfer::InternetTransfer(QObject* parent) : QObject(parent)
{
    // client_ stays null when the module is missing, and every get then fails.
    if (Network* net = network())
        client_ = net->make_http_client();
}

InternetTransfer::~InternetTransfer()
{
    // Cancelling first keeps reply callbacks, which capture this, from running after it is gone.
    cancel_all();
}

void InternetTransfer::cancel_all()
{
    running_ = 0;
    if (client_)
        client_->cancel_all();
}

void InternetTransfer::get(const QString& url, QObject* context, Done done)
{
    get(QUrl(url), context, std::move(done));
}

void InternetTransfer::get(const QUrl& url, QObject* context, Done done)
{
    const QPointer<QObject> still_there(context);
    // Only plain http is taken; an https or malformed address gets the empty, failed result.
    if (!client_ || !url.isValid() || url.scheme() != QLatin1String("http")) {
        // Later, like every other result, so a caller never sees it from inside its own call.
        QTimer::singleShot(0, this, [still_there, done = std::move(done)] {
            if (still_there && done)
                done(TransferResult{});
        });
        return;
    }
    ++running_;
    client_->get(url, timeout_ms_, kMaxBody, [this, still_there, done = std::move(done)](const HttpReply& reply) {
        --running_;
        TransferResult result;
        result.status = reply.status;
        // A 404, or a 200 whose body went past kMaxBody, is not ok; status still carries the code.
        result.ok = reply.whole && result.status >= 200 && result.status <= 299;
        result.from_records_server = reply.from_records_server;
        if (result.ok) {
            result.body = decode_body(reply.body, reply.content_type);
            // Names match case-insensitively; if the header repeats, the last one wins.
            for (const auto& [name, value] : reply.headers)
                if (name.compare(QByteArray::fromStdString(std::string(kRecordDatesHeader)), Qt::CaseInsensitive) == 0)
                    result.record_dates = value.trimmed();
        }
        if (still_there && done)
            done(result);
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
    // A name Qt's decoder knows is used; one it does not know falls through to guessing, as if no
    // charset were given.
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
