// The transfer component against a real HTTP server on loopback: bodies and their
// decoding, every failure as an empty result, the time-outs, cancelling, redirects,
// proxies, and the windows working while a transfer runs.
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <QtTest>
#include <memory>
#include <optional>

#include "core/cp1251.h"
#include "records/http_stub.h"
#include "records/internet_transfer.h"

using namespace fortaklya;
using namespace fortaklya::testing;

namespace {

// The path every stub serves by default and that url_of appends; the proxy test also expects it
// inside the absolute request line the proxy receives.
const QByteArray kPath = "/games/tesmora/fortaklya/internet/one/records.dat";

// Goes through UTF-16 and encode_cp1251, so the bytes are what a windows-1251 server would send
// for the same text.
QByteArray cp1251(const QString& text)
{
    return QByteArray::fromStdString(encode_cp1251(text.toStdU16String()));
}

// stub.host() is used as the whole authority part of the URL. A different path lets one stub
// answer several addresses, as the side-by-side and redirect tests do.
QString url_of(const HttpStub& stub, const QByteArray& path = kPath)
{
    return QStringLiteral("http://") + stub.host() + QString::fromLatin1(path);
}

// Starts a transfer and waits (in the test, not in the game) for its result.
std::optional<TransferResult> fetch(InternetTransfer& transfer, const QString& url, int wait_ms = 15000)
{
    // The context lives only for this call. The wait below returns before it is destroyed, so a
    // result that arrives in time is never dropped for a missing caller.
    QObject context;
    // Shared so the callback's copy keeps the slot alive even when the callback runs after fetch
    // has given up waiting and returned.
    auto result = std::make_shared<std::optional<TransferResult>>();
    transfer.get(url, &context, [result](const TransferResult& r) { *result = r; });
    // It never answers from inside the call.
    if (result->has_value())
        return TransferResult{true, -1, QStringLiteral("answered inside get()")};
    // No answer within the wait is no result.
    if (!QTest::qWaitFor([&] { return result->has_value(); }, wait_ms))
        return std::nullopt;
    // Returns a copy, so the shared slot can go when the last callback copy does.
    return *result;
}

QString body_of(InternetTransfer& transfer, const QString& url)
{
    const auto result = fetch(transfer, url);
    // The "<no result>" text keeps a missing answer apart from an empty body, which is what every
    // failure gives.
    return result ? result->body : QStringLiteral("<no result>");
}

// Counts the paints that happen while a transfer is running.
class PaintProbe : public QWidget {
public:
    // A fixed 40×40 size gives the window an area that can be exposed and painted.
    explicit PaintProbe(const InternetTransfer& transfer) : transfer_(transfer) { resize(40, 40); }
    // Public so the test can read it after the transfer; only paints made while busy() is true
    // count.
    int paints_while_busy = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), Qt::white);
        // A paint counted here can only happen if the event loop keeps running during the
        // transfer.
        if (transfer_.busy())
            ++paints_while_busy;
    }

private:
    // Held by reference, so the probe must not outlive the transfer; in the test it is declared
    // after it and so is destroyed first.
    const InternetTransfer& transfer_;
};

} // namespace

class TestRecordsTransfer : public QObject {
    Q_OBJECT
private slots:
    void body_data()
    {
        QTest::addColumn<StubReply>("reply");
        QTest::addColumn<QString>("expected");

        const QString owl = QStringLiteral("Сова Ёж ґ");
        // kMaxBody bytes of 'x'. These are plain ASCII, so Latin-1 decoding gives back the same
        // text, and the "+ 'x'" rows are one byte over the limit.
        const QByteArray mib(InternetTransfer::kMaxBody, 'x');
        // With length false the stub sends no Content-Length and the body ends when the connection
        // closes, per the row names.
        auto reply = [](int status, const QByteArray& body, bool length = true) {
            StubReply r;
            r.status = status;
            r.body = body;
            r.send_length = length;
            return r;
        };
        QTest::newRow("utf-8") << reply(200, owl.toUtf8()) << owl;
        QTest::newRow("windows-1251") << reply(200, cp1251(owl)) << owl;
        // The expected text has no mark at the start, so the three byte-order-mark bytes must be
        // stripped, not decoded.
        QTest::newRow("utf-8 with a byte-order mark") << reply(200, "\xEF\xBB\xBF" + owl.toUtf8()) << owl;
        QTest::newRow("any 2xx status") << reply(203, "fine") << QStringLiteral("fine");
        // The body "fine" is sent but an empty text is expected: a non-2xx reply counts as a
        // failure however much it carries.
        QTest::newRow("not found") << reply(404, "fine") << QString();
        QTest::newRow("server error") << reply(500, "fine") << QString();
        QTest::newRow("exactly 1 MiB, with length") << reply(200, mib) << QString::fromLatin1(mib);
        QTest::newRow("exactly 1 MiB, to the close") << reply(200, mib, false) << QString::fromLatin1(mib);
        QTest::newRow("1 MiB and a byte, with length") << reply(200, mib + 'x') << QString();
        QTest::newRow("1 MiB and a byte, to the close") << reply(200, mib + 'x', false) << QString();
    }

    void body()
    {
        QFETCH(StubReply, reply);
        QFETCH(QString, expected);
        HttpStub stub;
        stub.serve(kPath, reply);
        InternetTransfer transfer;
        const auto result = fetch(transfer, url_of(stub));
        QVERIFY(result);
        // The status is reported even on failure; the 404 row expects status 404 with ok false and
        // an empty body.
        QCOMPARE(result->status, reply.status);
        // Every row with a non-empty expected text must succeed, and every empty one must fail.
        QCOMPARE(result->ok, !expected.isEmpty());
        // Compared before the text, so a size mismatch in the 1 MiB rows shows up as two numbers.
        QCOMPARE(result->body.size(), expected.size());
        QCOMPARE(result->body, expected);
        // Exactly one request reached the server, so nothing was retried, even on 404 or 500.
        QCOMPARE(stub.request_lines.size(), 1);
        QVERIFY(!transfer.busy());
    }

    void unreachable_server_gives_an_empty_text()
    {
        InternetTransfer transfer;
        // Below the default minute, so a connection that never settles still ends inside fetch's
        // 15-second wait.
        transfer.set_timeout_ms(5000);
        const auto result = fetch(transfer, QStringLiteral("http://127.0.0.1:%1/x").arg(closed_port()));
        QVERIFY(result);
        QVERIFY(!result->ok);
        QCOMPARE(result->status, 0);
        QCOMPARE(result->body, QString());
        QVERIFY(!transfer.busy());
    }

    void silent_server_ends_at_the_time_out()
    {
        HttpStub stub;
        StubReply silent;
        silent.answer = false;
        stub.serve(kPath, silent);
        InternetTransfer transfer;
        // The transfer's 300 ms is far below fetch's 5000 ms wait, so a result proves the transfer
        // ended itself.
        transfer.set_timeout_ms(300);
        const auto result = fetch(transfer, url_of(stub), 5000);
        QVERIFY2(result, "the time-out did not end the transfer");
        QVERIFY(!result->ok);
        QCOMPARE(result->status, 0);
        // The request arrived: it was the waiting that ended, not the connection.
        QCOMPARE(stub.request_lines.size(), 1);
        QVERIFY(!transfer.busy());
    }

    void trickling_server_ends_at_the_time_out()
    {
        // Bytes keep coming, so only the overall deadline can end this one.
        HttpStub stub;
        StubReply slow;
        slow.body = QByteArray(200, 'x');
        // The bytes are spaced 40 ms apart, far under the 500 ms time-out, so a limit on silence
        // alone would never end the transfer.
        slow.trickle_ms = 40;
        stub.serve(kPath, slow);
        InternetTransfer transfer;
        transfer.set_timeout_ms(500);
        const auto result = fetch(transfer, url_of(stub), 5000);
        QVERIFY2(result, "the deadline did not end the transfer");
        QVERIFY(!result->ok);
        QVERIFY(!transfer.busy());
    }

    // The default time-out is one minute, in milliseconds.
    void the_game_waits_a_minute() { QCOMPARE(InternetTransfer().timeout_ms(), 60'000); }

    void cancel_ends_the_running_transfer()
    {
        HttpStub stub;
        StubReply silent;
        silent.answer = false;
        stub.serve(kPath, silent);
        InternetTransfer transfer;
        transfer.cancel_all(); // nothing runs: harmless
        QVERIFY(!transfer.busy());

        QObject context;
        int results = 0;
        // The callback counts by reference. A cancelled transfer must never call it.
        transfer.get(url_of(stub), &context, [&](const TransferResult&) { ++results; });
        // busy() is already true right after get() returns.
        QVERIFY(transfer.busy());
        // Waits until the server holds the request, so the cancel hits a transfer that is in
        // flight.
        QTRY_COMPARE(stub.request_lines.size(), 1);
        transfer.cancel_all();
        QVERIFY(!transfer.busy());
        // Leaves time for any late or queued callback to run before checking that none did.
        QTest::qWait(200);
        QCOMPARE(results, 0);
    }

    void a_result_for_a_caller_that_is_gone_is_dropped()
    {
        HttpStub stub;
        StubReply late;
        late.body = "late";
        // The 200 ms delay makes the reply arrive after the block below has destroyed its context.
        late.delay_ms = 200;
        stub.serve(kPath, late);
        InternetTransfer transfer;
        int results = 0;
        {
            QObject context;
            transfer.get(url_of(stub), &context, [&](const TransferResult&) { ++results; });
        }
        // The transfer still finishes and stops being busy even though its caller is gone.
        QTRY_VERIFY(!transfer.busy());
        QCOMPARE(results, 0);
    }

    void transfers_run_side_by_side()
    {
        // A slow one does not hold up a quick one, and neither cancels the other.
        HttpStub stub;
        StubReply slow;
        slow.body = "slow";
        // The delay on /slow only; /quick answers at once although it is requested second.
        slow.delay_ms = 600;
        StubReply quick;
        quick.body = "quick";
        stub.serve("/slow", slow);
        stub.serve("/quick", quick);
        InternetTransfer transfer;
        QObject context;
        QStringList order;
        transfer.get(url_of(stub, "/slow"), &context, [&](const TransferResult& r) { order << r.body; });
        transfer.get(url_of(stub, "/quick"), &context, [&](const TransferResult& r) { order << r.body; });
        // Both are in flight at once, and neither get() replaced the other.
        QCOMPARE(transfer.running(), 2);
        // The quick body comes first, so the slow one did not block it.
        QTRY_COMPARE(order, (QStringList{"quick", "slow"}));
        QVERIFY(!transfer.busy());
    }

    void only_http_addresses_are_fetched()
    {
        InternetTransfer transfer;
        // A non-http scheme still produces an answer, delivered later like any other, but ok is
        // false and the body is empty.
        const auto result = fetch(transfer, QStringLiteral("file:///etc/passwd"));
        QVERIFY(result);
        QVERIFY(!result->ok);
        QCOMPARE(result->body, QString());
    }

    void redirects_stay_on_the_host_data()
    {
        QTest::addColumn<bool>("same_host");
        QTest::addColumn<QString>("expected");
        QTest::newRow("within the host is followed") << true << QStringLiteral("moved here");
        QTest::newRow("to another host is not") << false << QString();
    }

    void redirects_stay_on_the_host()
    {
        QFETCH(bool, same_host);
        QFETCH(QString, expected);
        HttpStub stub;
        HttpStub elsewhere;
        const QByteArray target = "/moved";
        StubReply moved;
        moved.body = "moved here";
        stub.serve(target, moved);
        elsewhere.serve(target, moved);
        StubReply redirect;
        redirect.status = 302;
        // An absolute Location pointing to either the first stub or a second one on another
        // address. The header line ends in CRLF because it is spliced into the reply's header
        // block.
        redirect.extra_headers = "Location: " + url_of(same_host ? stub : elsewhere, target).toLatin1() + "\r\n";
        stub.serve(kPath, redirect);

        InternetTransfer transfer;
        transfer.set_timeout_ms(5000);
        QCOMPARE(body_of(transfer, url_of(stub)), expected);
        // Checked in both rows: even the followed redirect must not touch the other server.
        QCOMPARE(elsewhere.request_lines.size(), 0);
    }

    void windows_repaint_while_a_transfer_waits()
    {
        HttpStub stub;
        StubReply late;
        late.body = "late";
        late.delay_ms = 400;
        stub.serve(kPath, late);
        InternetTransfer transfer;
        PaintProbe probe(transfer);
        probe.show();
        QVERIFY(QTest::qWaitForWindowExposed(&probe));
        // Asks for a repaint 100 ms in, while the 400 ms reply is still pending. Using the probe
        // as context drops the timer if the probe is gone.
        QTimer::singleShot(100, &probe, [&] { probe.update(); });
        QCOMPARE(body_of(transfer, url_of(stub)), QStringLiteral("late"));
        // At least one paint happened while busy, so the wait never blocked the event loop.
        QVERIFY(probe.paints_while_busy > 0);
    }

    void the_charset_decides_data()
    {
        QTest::addColumn<QByteArray>("content_type");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        const QString yo = QStringLiteral("ВЁ");
        // "ВЁ" in windows-1251 is 0xC2 0xA8, which is also valid UTF-8 ("¨").
        QTest::newRow("windows-1251 named") << QByteArray("text/plain; charset=windows-1251") << cp1251(yo) << yo;
        QTest::newRow("windows-1251 quoted, upper case")
            << QByteArray("text/plain;Charset=\"WINDOWS-1251\"") << cp1251(yo) << yo;
        QTest::newRow("utf-8 named") << QByteArray("text/plain; charset=utf-8") << yo.toUtf8() << yo;
        // A named charset other than the two the game mostly meets is also honoured.
        QTest::newRow("koi8-r named") << QByteArray("text/plain; charset=koi8-r") << QByteArray("\xF7\xB3") << yo;
        // With no charset, bytes that are valid UTF-8 are read as UTF-8, even when they were meant
        // as windows-1251.
        QTest::newRow("none: valid utf-8 wins") << QByteArray("text/plain") << cp1251(yo) << QStringLiteral("¨");
        // No Content-Type header at all. The windows-1251 bytes are not valid UTF-8, so the
        // fallback decodes them as windows-1251.
        QTest::newRow("none: invalid utf-8")
            << QByteArray() << cp1251(QStringLiteral("Сова")) << QStringLiteral("Сова");
        // An unknown charset is ignored and the same guess applies: the body is valid UTF-8, so
        // UTF-8 wins.
        QTest::newRow("unknown charset: the guess")
            << QByteArray("text/plain; charset=x-nonsense") << yo.toUtf8() << yo;
    }

    void the_charset_decides()
    {
        QFETCH(QByteArray, content_type);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        HttpStub stub;
        StubReply reply;
        reply.body = body;
        // An empty content_type sends no Content-Type header, which is different from the
        // text/plain row without a charset.
        if (!content_type.isEmpty())
            reply.extra_headers = "Content-Type: " + content_type + "\r\n";
        stub.serve(kPath, reply);
        InternetTransfer transfer;
        QCOMPARE(body_of(transfer, url_of(stub)), expected);
    }

    // The environment's proxy carries requests to other hosts, never to this machine.
    void proxies_data()
    {
        QTest::addColumn<QString>("no_proxy");
        QTest::addColumn<bool>("loopback");
        QTest::addColumn<bool>("through_proxy");
        QTest::newRow("a remote host goes through the proxy") << QString() << false << true;
        // no_proxy naming the exact host sends that host direct, so the proxy sees nothing.
        QTest::newRow("no_proxy names the host") << QStringLiteral("records.invalid") << false << false;
        QTest::newRow("loopback goes direct") << QString() << true << false;
    }

    void proxies()
    {
        QFETCH(QString, no_proxy);
        QFETCH(bool, loopback);
        QFETCH(bool, through_proxy);
        HttpStub proxy;
        HttpStub direct;
        StubReply reply;
        reply.body = "direct";
        direct.serve(kPath, reply);
        // The proxy stub serves no path; only the request lines it records matter.
        qputenv("http_proxy", QStringLiteral("http://%1").arg(proxy.host()).toLatin1());
        // Unset when the row has none, so a no_proxy inherited from the test environment cannot
        // change the row.
        if (no_proxy.isEmpty())
            qunsetenv("no_proxy");
        else
            qputenv("no_proxy", no_proxy.toLatin1());
        // A name under .invalid does not resolve. The remote rows therefore only test where the
        // request was sent, not what came back.
        const QString url =
            loopback ? url_of(direct) : QStringLiteral("http://records.invalid") + QString::fromLatin1(kPath);

        InternetTransfer transfer;
        transfer.set_timeout_ms(5000);
        const auto result = fetch(transfer, url);
        // Cleared before the checks, because a failing check returns early and would leave the
        // variables set for later rows.
        qunsetenv("http_proxy");
        qunsetenv("no_proxy");
        QVERIFY(result);
        if (through_proxy)
            QCOMPARE(proxy.request_lines, QList<QByteArray>{"GET http://records.invalid" + kPath + " HTTP/1.1"});
        else
            QCOMPARE(proxy.request_lines, QList<QByteArray>());
        // Only the direct row's body is predictable; the remote rows check only where the request
        // went.
        if (loopback)
            QCOMPARE(result->body, QStringLiteral("direct"));
    }
};

QTEST_MAIN(TestRecordsTransfer)
#include "test_records_transfer.moc"
