// The transfer component against a real HTTP server on loopback: bodies and their
// decoding, every failure as an empty text, the time-outs, cancelling, redirects,
// and the windows painting while a transfer waits.
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include "core/cp1251.h"
#include "records/http_stub.h"
#include "records/internet_transfer.h"

using namespace fortaklya;
using namespace fortaklya::testing;

namespace {

const QByteArray kPath = "/games/tesmora/fortaklya/internet/one/records.dat";

QByteArray cp1251(const QString& text)
{
    return QByteArray::fromStdString(encode_cp1251(text.toStdU16String()));
}

QString url_of(const HttpStub& stub, const QByteArray& path = kPath)
{
    return QStringLiteral("http://") + stub.host() + QString::fromLatin1(path);
}

// Counts the paints that happen while a transfer is running.
class PaintProbe : public QWidget {
public:
    explicit PaintProbe(const InternetTransfer& inet) : inet_(inet) { resize(40, 40); }
    int paints_while_busy = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), Qt::white);
        if (inet_.StillExecuting())
            ++paints_while_busy;
    }

private:
    const InternetTransfer& inet_;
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
        const QByteArray mib(InternetTransfer::kMaxBody, 'x');
        auto reply = [](int status, const QByteArray& body, bool length = true) {
            StubReply r;
            r.status = status;
            r.body = body;
            r.send_length = length;
            return r;
        };
        QTest::newRow("utf-8") << reply(200, owl.toUtf8()) << owl;
        QTest::newRow("windows-1251") << reply(200, cp1251(owl)) << owl;
        QTest::newRow("utf-8 with a byte-order mark") << reply(200, "\xEF\xBB\xBF" + owl.toUtf8()) << owl;
        QTest::newRow("any 2xx status") << reply(203, "fine") << QStringLiteral("fine");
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
        InternetTransfer inet;
        const QString text = inet.OpenURL(url_of(stub));
        QCOMPARE(text.size(), expected.size());
        QCOMPARE(text, expected);
        QCOMPARE(stub.request_lines.size(), 1);
        QVERIFY(!inet.StillExecuting());
    }

    void unreachable_server_gives_an_empty_text()
    {
        InternetTransfer inet;
        inet.setTimeoutMs(5000);
        QCOMPARE(inet.OpenURL(QStringLiteral("http://127.0.0.1:%1/x").arg(closed_port())), QString());
        QVERIFY(!inet.StillExecuting());
    }

    void silent_server_ends_at_the_time_out()
    {
        HttpStub stub;
        StubReply silent;
        silent.answer = false;
        stub.serve(kPath, silent);
        InternetTransfer inet;
        inet.setTimeoutMs(300);
        QCOMPARE(inet.OpenURL(url_of(stub)), QString());
        // The request arrived: it was the waiting that ended, not the connection.
        QCOMPARE(stub.request_lines.size(), 1);
        QVERIFY(!inet.StillExecuting());
    }

    void trickling_server_ends_at_the_time_out()
    {
        // Bytes keep coming, so only the overall deadline can end this one.
        HttpStub stub;
        StubReply slow;
        slow.body = QByteArray(200, 'x');
        slow.trickle_ms = 40;
        stub.serve(kPath, slow);
        InternetTransfer inet;
        inet.setTimeoutMs(500);
        QCOMPARE(inet.OpenURL(url_of(stub)), QString());
        QVERIFY(!inet.StillExecuting());
    }

    void the_game_waits_a_minute()
    {
        QCOMPARE(InternetTransfer().timeoutMs(), 60'000);
    }

    void cancel_ends_the_running_transfer()
    {
        HttpStub stub;
        StubReply silent;
        silent.answer = false;
        stub.serve(kPath, silent);
        InternetTransfer inet;
        inet.Cancel(); // nothing runs: harmless
        QVERIFY(!inet.StillExecuting());

        bool busy_seen = false;
        bool idle_after_cancel = false;
        QTimer::singleShot(150, &inet, [&] {
            busy_seen = inet.StillExecuting();
            inet.Cancel();
            idle_after_cancel = !inet.StillExecuting();
        });
        QCOMPARE(inet.OpenURL(url_of(stub)), QString());
        QVERIFY(busy_seen);
        QVERIFY(idle_after_cancel);
        QVERIFY(!inet.StillExecuting());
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
        redirect.extra_headers = "Location: " + url_of(same_host ? stub : elsewhere, target).toLatin1() + "\r\n";
        stub.serve(kPath, redirect);

        InternetTransfer inet;
        inet.setTimeoutMs(5000);
        QCOMPARE(inet.OpenURL(url_of(stub)), expected);
        QCOMPARE(elsewhere.request_lines.size(), 0);
    }

    void windows_repaint_while_a_transfer_waits()
    {
        HttpStub stub;
        StubReply late;
        late.body = "late";
        late.delay_ms = 400;
        stub.serve(kPath, late);
        InternetTransfer inet;
        PaintProbe probe(inet);
        probe.show();
        QVERIFY(QTest::qWaitForWindowExposed(&probe));
        QTimer::singleShot(100, &probe, [&] { probe.update(); });
        QCOMPARE(inet.OpenURL(url_of(stub)), QStringLiteral("late"));
        QVERIFY(probe.paints_while_busy > 0);
    }
};


QTEST_MAIN(TestRecordsTransfer)
#include "test_records_transfer.moc"
