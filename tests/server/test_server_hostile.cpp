// fortaklya-records against clients that do not play fair: smuggled bodies, pipelines,
// half-closed sockets, slow and oversized headers, floods of connections, a stop with
// all of that going on, and the same line sent twice.
#include <QtTest>

#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include "server/server_harness.h"

using namespace server_test;

namespace {

// Builds a complete GET head with a fixed Host header. extraHeaders goes in just before the blank
// line that ends the head, so each extra header must end in CRLF. For example, getRequest("/",
// "Connection: close\r\n") gives "GET / HTTP/1.1\r\nHost: records.test\r\nConnection:
// close\r\n\r\n".
QByteArray getRequest(const QByteArray& target, const QByteArray& extraHeaders = {})
{
    return "GET " + target + " HTTP/1.1\r\nHost: records.test\r\n" + extraHeaders + "\r\n";
}

int rowsNamed(const QString& dbPath, const QString& name)
{
    // Counts stored rows whose name matches exactly; each bool comparison adds 0 or 1.
    int n = 0;
    for (const StoredRow& row : storedRows(dbPath))
        n += row.name == name;
    return n;
}

// Connections that send their headers a byte at a time, one byte a second.
class SlowClients {
public:
    // Spreads the connections over the addresses round robin. With 10 addresses and 200 clients, i
    // % 10 gives each address 20. Connections that fail to open are dropped, so fds() can hold
    // fewer than count, and callers check its size.
    SlowClients(quint16 port, int count, const QList<QByteArray>& fromAddresses)
    {
        for (int i = 0; i < count; ++i) {
            int fd = openConnection(port, fromAddresses[i % fromAddresses.size()]);
            if (fd >= 0)
                fds_ << fd;
        }
        // One thread drips to every socket. fds_ is complete before the thread starts and is never
        // changed afterwards, so the thread can read it without a lock.
        dripper_ = QThread::create([this] {
            const QByteArray headers = "GET / HTTP/1.1\r\nHost: slow\r\nX-Slow: ";
            for (int step = 0; !stop_; ++step) {
                // The 36 bytes of headers run out after 36 steps. From then on 'a' keeps extending
                // the X-Slow value, so the head never reaches its blank line and never completes.
                char byte = step < headers.size() ? headers[step] : 'a';
                for (int fd : std::as_const(fds_))
                    ::send(fd, &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                // Sleeping in 50 ms slices lets a stop request be seen within about 50 ms instead
                // of a whole second, which keeps the destructor's wait short.
                for (int ms = 0; ms < 1000 && !stop_; ms += 50)
                    QThread::msleep(50);
            }
        });
        dripper_->start();
    }
    // The order matters: stop, then join, then close. Closing first would let the thread send on
    // closed descriptors, or on ones the process has already reused.
    ~SlowClients()
    {
        stop_ = true;
        dripper_->wait();
        delete dripper_;
        for (int fd : std::as_const(fds_))
            ::close(fd);
    }
    const QList<int>& fds() const { return fds_; }

private:
    QList<int> fds_;
    QThread* dripper_ = nullptr;
    // Atomic because the test thread writes it while the dripper thread reads it.
    std::atomic<bool> stop_{false};
};

} // namespace

// Each slot starts its own RecordsServer on a database in a fresh QTemporaryDir, so no state
// carries from one test to the next.
class TestServerHostile : public QObject {
    Q_OBJECT

private slots:
    // A body must never be parsed as a request of its own: behind a proxy that would let
    // hidden requests through under addresses of their own, and answer the wrong client.
    void smuggledBodyIsNeverRun_data()
    {
        // The '@' in each head is a placeholder that the test replaces with the body's length in
        // decimal.
        QTest::addColumn<QByteArray>("head"); // request line and headers; the body follows
        QTest::addColumn<bool>("chunked");

        // save is a target that would store a valid record, so the first and third rows check that
        // a real submission does not smuggle the body along with it.
        const QByteArray save = saveTarget(recordLine(QStringLiteral("Честный"), 10));
        QTest::newRow("POST with Content-Length")
            << "POST " + save + " HTTP/1.1\r\nHost: x\r\nContent-Length: @\r\n\r\n"
            << false;
        QTest::newRow("GET with Content-Length")
            << "GET " + kRecordsTarget + " HTTP/1.1\r\nHost: x\r\nContent-Length: @\r\n\r\n"
            << false;
        QTest::newRow("GET of a submission with Content-Length")
            << "GET " + save + " HTTP/1.1\r\nHost: x\r\nContent-Length: @\r\n\r\n"
            << false;
        QTest::newRow("GET with a chunked body")
            << "GET " + kRecordsTarget + " HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
            << true;
        QTest::newRow("Content-Length and Transfer-Encoding both")
            << QByteArray("POST / HTTP/1.1\r\nHost: x\r\nContent-Length: @\r\nTransfer-Encoding: chunked\r\n\r\n")
            << true;
    }

    void smuggledBodyIsNeverRun()
    {
        QFETCH(QByteArray, head);
        QFETCH(bool, chunked);
        QTemporaryDir dir;
        RecordsServer server(dir.filePath(QStringLiteral("records.sqlite3")));
        QVERIFY2(server.start(), qPrintable(server.log()));

        // The body holds two complete requests: a save that would store "Скрытый" and a read of
        // the records. A stored row or a second reply would show the body had been run as
        // requests.
        const QByteArray hidden =
            getRequest(saveTarget(recordLine(QStringLiteral("Скрытый"), 999999))) + getRequest(kRecordsTarget);
        // The chunked form wraps hidden in a single chunk. Its size line is hex, so a 300-byte
        // hidden gives "12c\r\n", followed by the terminating zero chunk.
        QByteArray body = chunked ? QByteArray::number(hidden.size(), 16) + "\r\n" + hidden + "\r\n0\r\n\r\n" : hidden;
        head.replace("@", QByteArray::number(body.size()));
        Exchange got = exchange(server.port(), head + body);
        QVERIFY(got.connected);
        // 413 from us, or 400 when the HTTP layer already finds the framing ambiguous.
        QList<int> statuses = replyStatuses(got.received);
        // Exactly one reply is allowed. A second status would mean part of the body had been
        // answered as a request of its own.
        QVERIFY2(statuses == QList<int>{413} || statuses == QList<int>{400}, got.received.constData());
        QVERIFY2(got.closed, got.received.constData());
        // No rows means the hidden save never ran. The later submit shows the refusal did not
        // break the server.
        QCOMPARE(storedRows(server.dbPath()).size(), 0);
        // The server itself goes on as before.
        QCOMPARE(submit(server.port(), QStringLiteral("После"), 5), 200);
    }

    void pipelinedRequestsAreAnsweredInOrder()
    {
        QTemporaryDir dir;
        RecordsServer server(dir.filePath(QStringLiteral("records.sqlite3")));
        QVERIFY2(server.start(), qPrintable(server.log()));
        // Six requests go out in one write. The fifth, with the name "bad" and a score of 0, is
        // expected to be refused. The last asks the server to close, so the exchange ends once it
        // is answered.
        QByteArray stream = getRequest(saveTarget(recordLine(QStringLiteral("Первый"), 30)))
                            + getRequest(saveTarget(recordLine(QStringLiteral("Второй"), 20))) + getRequest("/nowhere")
                            + getRequest(kRecordsTarget) + getRequest(saveTarget(recordLine(QStringLiteral("bad"), 0)))
                            + getRequest(saveTarget(recordLine(QStringLiteral("Третий"), 40)), "Connection: close\r\n");
        Exchange got = exchange(server.port(), stream);
        QCOMPARE(replyStatuses(got.received), (QList<int>{200, 200, 404, 200, 400, 200}));
        QVERIFY(got.closed);
        // records.dat was answered after the two submissions before it and before the one after.
        QByteArray file = got.received.mid(got.received.indexOf(">*<"));
        QVERIFY2(recordsText(file).startsWith(QStringLiteral(">*<Первый>*<30>*<Второй>*<20>*<>*<0>*<")),
                 qPrintable(recordsText(file)));
        QList<StoredRow> rows = storedRows(server.dbPath());
        // Three rows: the two earlier submissions and "Третий". The refused line adds none.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[2].name, QStringLiteral("Третий"));
    }

    void halfClosedClientGetsItsReply_data()
    {
        QTest::addColumn<QByteArray>("target");
        // rows is how many stored rows the request should leave behind.
        QTest::addColumn<int>("rows");
        QTest::newRow("a submission") << saveTarget(recordLine(QStringLiteral("Полу"), 7)) << 1;
        QTest::newRow("the records file") << kRecordsTarget << 0;
        QTest::newRow("a refused line") << saveTarget(recordLine(QStringLiteral("Полу"), -7)) << 0;
    }

    void halfClosedClientGetsItsReply()
    {
        QFETCH(QByteArray, target);
        QFETCH(int, rows);
        QTemporaryDir dir;
        RecordsServer server(dir.filePath(QStringLiteral("records.sqlite3")));
        QVERIFY2(server.start(), qPrintable(server.log()));
        // The same request is sent with halfClose set. The server must still send exactly one
        // reply and then close.
        RawOptions options;
        options.halfClose = true;
        Exchange got = exchange(server.port(), getRequest(target), options);
        QCOMPARE(replyStatuses(got.received).size(), 1);
        QVERIFY(got.closed);
        QCOMPARE(storedRows(server.dbPath()).size(), rows);
        // The expected status is worked out from the row: a stored row or the records target gives
        // 200. The negative-score line stores nothing, so it expects 400.
        QCOMPARE(replyStatuses(got.received)[0], rows || target == kRecordsTarget ? 200 : 400);
    }

    // Slow clients hold no thread: others are answered while 200 of them drip their
    // headers, and each is cut off once its headers are overdue (5 s here).
    void slowHeadersNeitherBlockNorLinger()
    {
        QTemporaryDir dir;
        // A 5-second header deadline, so the test can outlast it within a few seconds.
        RecordsServer server(dir.filePath(QStringLiteral("records.sqlite3")), {"--header-timeout", "5"});
        QVERIFY2(server.start(), qPrintable(server.log()));
        QList<QByteArray> addresses;
        for (int i = 10; i < 20; ++i)
            addresses << "127.0.0." + QByteArray::number(i); // 20 each, under the per-address cap
        QElapsedTimer sinceConnect;
        sinceConnect.start();
        SlowClients slow(server.port(), 200, addresses);
        QCOMPARE(slow.fds().size(), 200);
        // Gives the slow clients time to be accepted and dripping before any fast client is timed.
        QThread::msleep(1500);

        // Each round makes a read and a uniquely named submission, and each round must finish in
        // under 5 s while all 200 slow clients stay connected.
        for (int i = 0; i < 20; ++i) {
            QElapsedTimer answered;
            answered.start();
            QCOMPARE(get(server.port(), kRecordsTarget).status, 200);
            QCOMPARE(submit(server.port(), QStringLiteral("Быстрый%1").arg(i), 10 + i), 200);
            // Generous: a thread-per-connection server would not answer at all.
            QVERIFY2(answered.elapsed() < 5000, qPrintable(QString::number(answered.elapsed())));
        }
        // Everything so far finished within 4 s of connecting, before the 5 s deadline. That is
        // what makes the check that no slow client is closed yet meaningful.
        QVERIFY(sinceConnect.elapsed() < 4000);
        for (int fd : slow.fds())
            QVERIFY(!closedByServer(fd, 0)); // still dripping, still open before the deadline
        // The deadline counts from the connection, not from the last byte.
        int cut = 0;
        for (int fd : slow.fds())
            cut += closedByServer(fd, static_cast<int>(std::max<qint64>(0, 8000 - sinceConnect.elapsed())));
        QCOMPARE(cut, 200);
    }

    // The metrics listener keeps the main port's rules: a cap per address, and headers due
    // within --header-timeout (5 s here) of the connection however slowly they trickle in.
    // A scraper gets through.
    void slowClientsNeverBlockTheMetrics()
    {
        QTemporaryDir dir;
        // Port 0 on the metrics listener leaves the port choice to the system, and metricsPort()
        // reports it. The cap is 8 per address and the header deadline is 5 s.
        RecordsServer server(dir.filePath(QStringLiteral("records.sqlite3")),
                             {"--metrics-listen", "127.0.0.1:0", "--max-per-address", "8", "--header-timeout", "5"});
        QVERIFY2(server.start(), qPrintable(server.log()));
        QElapsedTimer sinceConnect;
        sinceConnect.start();
        // 24 slow clients from a single address against a cap of 8.
        SlowClients slow(server.metricsPort(), 24, {"127.0.0.21"});
        QThread::msleep(1000);
        // After one second, with a 20 ms wait per socket, exactly 8 remain open, so the other 16
        // were refused.
        int open = 0;
        for (int fd : slow.fds())
            open += !closedByServer(fd, 20);
        QCOMPARE(open, 8);
        // Three scrapes from the default address, each answered within 3 s despite the slow
        // clients.
        for (int i = 0; i < 3; ++i) {
            QElapsedTimer answered;
            answered.start();
            QCOMPARE(get(server.metricsPort(), "/metrics").status, 200);
            QVERIFY2(answered.elapsed() < 3000, qPrintable(QString::number(answered.elapsed())));
        }
        // And from an address with slow ones of its own, up to its cap.
        SlowClients more(server.metricsPort(), 7, {"127.0.0.22"});
        Exchange scrape = exchange(server.metricsPort(), getRequest("/metrics", "Connection: close\r\n"),
                                   RawOptions{5000, false, "127.0.0.22"});
        QCOMPARE(replyStatuses(scrape.received), QList<int>{200});
        int cut = 0;
        // Same deadline arithmetic as above. The 16 refused earlier plus the 8 cut at the 5 s
        // deadline make all 24.
        for (int fd : slow.fds())
            cut += closedByServer(fd, static_cast<int>(std::max<qint64>(0, 8000 - sinceConnect.elapsed())));
        QCOMPARE(cut, 24);
    }

    void idleKeepAliveIsClosed()
    {
        QTemporaryDir dir;
        RecordsServer server(dir.filePath(QStringLiteral("records.sqlite3")), {"--idle-timeout", "2"});
        QVERIFY2(server.start(), qPrintable(server.log()));
        // The request carries no Connection: close, so after the reply the connection stays open
        // as keep-alive. The reply is never read.
        int fd = openConnection(server.port());
        QVERIFY(fd >= 0);
        QByteArray request = getRequest(kRecordsTarget);
        QCOMPARE(::send(fd, request.constData(), request.size(), MSG_NOSIGNAL), ssize_t(request.size()));
        QElapsedTimer idle;
        idle.start();
        QVERIFY(closedByServer(fd, 6000));
        // The lower bound shows the close came from the 2 s idle timer, not straight after the
        // reply.
        QVERIFY2(idle.elapsed() > 1500, qPrintable(QString::number(idle.elapsed())));
        ::close(fd);
    }

    void oversizedHeadersAreRefusedInBoundedMemory_data()
    {
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<int>("copies"); // connections sending them one after another

        // 5,000 headers of 8 bytes each make 40,000 bytes, well over 16 KiB.
        QTest::newRow("5,000 headers") << QByteArray("X-A: b\r\n").repeated(5000) << 40;
        QTest::newRow("one 17 KiB header") << "X-Big: " + QByteArray(17 * 1024, 'a') + "\r\n" << 40;
        // Only two copies, because each one sends 64 MB.
        QTest::newRow("one 64 MB header") << "X-Huge: " + QByteArray(64 * 1024 * 1024, 'a') + "\r\n" << 2;
        // Seventeen cookie headers of 1,012 bytes each make 17,204 bytes, just over 16,384,
        // although no single header is large.
        QTest::newRow("17 KiB of cookies in small pieces")
            << QByteArray("Cookie: c=" + QByteArray(1000, 'c') + "\r\n").repeated(17) << 40;
    }

    void oversizedHeadersAreRefusedInBoundedMemory()
    {
        QFETCH(QByteArray, headers);
        QFETCH(int, copies);
        QTemporaryDir dir;
        RecordsServer server(dir.filePath(QStringLiteral("records.sqlite3")));
        QVERIFY2(server.start(), qPrintable(server.log()));
        // The memory baseline is read only after one request has been served.
        QCOMPARE(get(server.port(), kRecordsTarget).status, 200);
        // Resident memory of the server process, in KiB.
        const qint64 before = residentKiB(server.pid());
        QVERIFY(before > 0);
        const QByteArray request = "GET " + kRecordsTarget + " HTTP/1.1\r\nHost: x\r\n" + headers + "\r\n";
        for (int i = 0; i < copies; ++i) {
            Exchange got = exchange(server.port(), request);
            QVERIFY(got.closed);
            QList<int> statuses = replyStatuses(got.received);
            // Either refused outright or cut off; never served.
            QVERIFY2(statuses.isEmpty() || statuses == QList<int>{431}, got.received.left(200).constData());
        }
        const qint64 after = residentKiB(server.pid());
        // Growth must stay under 8 MiB across all copies. For the 64 MB row, that means the header
        // was never held whole.
        QVERIFY2(after - before < 8 * 1024, qPrintable(QStringLiteral("%1 KiB -> %2 KiB").arg(before).arg(after)));
        // Headers up to 16 KiB in all are fine.
        Exchange fits = exchange(server.port(), getRequest(kRecordsTarget, "X-Fits: " + QByteArray(15 * 1024, 'a')
                                                                               + "\r\nConnection: close\r\n"));
        QCOMPARE(replyStatuses(fits.received), QList<int>{200});
    }

    void connectionCaps_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("held");             // idle connections opened from 127.0.0.7
        QTest::addColumn<int>("keptOpen");         // of those, how many the server keeps
        QTest::addColumn<QByteArray>("otherFrom"); // another client that must still be served

        QTest::newRow("per address") << QStringList{"--max-per-address", "8"} << 20 << 8 << QByteArray("127.0.0.8");
        // The second row caps connections in all with one thread and has no other client, so the
        // empty otherFrom skips that check.
        QTest::newRow("in all") << QStringList{"--max-connections", "16", "--threads", "1"} << 24 << 16 << QByteArray();
    }

    void connectionCaps()
    {
        QFETCH(QStringList, args);
        QFETCH(int, held);
        QFETCH(int, keptOpen);
        QFETCH(QByteArray, otherFrom);
        QTemporaryDir dir;
        RecordsServer server(dir.filePath(QStringLiteral("records.sqlite3")), args);
        QVERIFY2(server.start(), qPrintable(server.log()));
        QList<int> fds;
        for (int i = 0; i < held; ++i) {
            // All held connections come from one address, 127.0.0.7.
            fds << openConnection(server.port(), "127.0.0.7");
            QVERIFY(fds.last() >= 0);
            // Each connection must be accepted before the next is opened, so that the ones kept
            // are the first keptOpen.
            QThread::msleep(5); // in order, so the first ones are those kept
        }
        int open = 0;
        QElapsedTimer refusedWithin;
        refusedWithin.start();
        for (int fd : std::as_const(fds))
            open += !closedByServer(fd, 300);
        QCOMPARE(open, keptOpen);
        if (!otherFrom.isEmpty()) {
            Exchange other = exchange(server.port(), getRequest(kRecordsTarget, "Connection: close\r\n"),
                                      RawOptions{5000, false, otherFrom});
            QCOMPARE(replyStatuses(other.received), QList<int>{200});
        }
        // Once the idle ones go, the same address is served again.
        for (int fd : std::as_const(fds))
            ::close(fd);
        QTRY_COMPARE_WITH_TIMEOUT(
            replyStatuses(exchange(server.port(), getRequest(kRecordsTarget, "Connection: close\r\n"),
                                   RawOptions{2000, false, "127.0.0.7"})
                              .received),
            QList<int>{200}, 5000);
        // The "connection refused" log line is required only in the per-address row.
        QVERIFY(server.log().contains(QStringLiteral("connection refused")) || otherFrom.isEmpty());
    }

    void sigtermStopsPromptlyWhateverTheClients()
    {
        QTemporaryDir dir;
        RecordsServer server(dir.filePath(QStringLiteral("records.sqlite3")));
        QVERIFY2(server.start(), qPrintable(server.log()));
        QCOMPARE(submit(server.port(), QStringLiteral("До"), 10), 200);
        // 100 slow clients over four addresses, 25 each.
        SlowClients slow(server.port(), 100, {"127.0.0.20", "127.0.0.21", "127.0.0.22", "127.0.0.23"});
        // And clients that read nothing of a large answer.
        QList<int> deaf;
        for (int i = 0; i < 10; ++i) {
            deaf << openConnection(server.port(), "127.0.0.24");
            // 2,000 pipelined 38-byte requests, about 76,000 bytes per connection, sent without
            // blocking. These clients never read the replies.
            QByteArray many = getRequest("/").repeated(2000);
            ::send(deaf.last(), many.constData(), many.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        // Gives the server time to take in the slow and unread connections before the signal.
        QThread::msleep(1500);
        QElapsedTimer stopping;
        stopping.start();
        QVERIFY2(server.stop(SIGTERM), qPrintable(server.log()));
        // The stop must complete within 3 s, even with the slow and unread connections still open.
        QVERIFY2(stopping.elapsed() < 3000, qPrintable(QString::number(stopping.elapsed())));
        for (int fd : std::as_const(deaf))
            ::close(fd);
        // The row submitted before the stop is still there, exactly once.
        QCOMPARE(rowsNamed(server.dbPath(), QStringLiteral("До")), 1);
        // SQLite removes the -wal file when the last connection closes normally, so its absence
        // shows the database was closed, not abandoned.
        QVERIFY(!QFile::exists(server.dbPath() + QStringLiteral("-wal")));
    }

    // The game sends a line again when it lost the reply; the player must not appear twice.
    void sameLineSentAgain_data()
    {
        QTest::addColumn<qint64>("secondScore");
        QTest::addColumn<QByteArray>("secondFrom");
        QTest::addColumn<bool>("atOnce");
        // secondStatus is the status expected for the second send. rows is the number of stored
        // rows afterwards.
        QTest::addColumn<int>("secondStatus");
        QTest::addColumn<int>("rows");

        QTest::newRow("the same line again") << qint64(500) << QByteArray() << false << 200 << 1;
        QTest::newRow("the same line twice at once") << qint64(500) << QByteArray() << true << 200 << 1;
        QTest::newRow("the same line from another address")
            << qint64(500) << QByteArray("127.0.0.9") << false << 200 << 2;
        // Another line is another submission, and the address has used its one.
        QTest::newRow("another score") << qint64(501) << QByteArray() << false << 429 << 1;
    }

    void sameLineSentAgain()
    {
        QFETCH(qint64, secondScore);
        QFETCH(QByteArray, secondFrom);
        QFETCH(bool, atOnce);
        QFETCH(int, secondStatus);
        QFETCH(int, rows);
        QTemporaryDir dir;
        // One submission allowed per address: the resent line must not be taken for a second.
        RecordsServer server(dir.filePath(QStringLiteral("records.sqlite3")),
                             {"--rate-burst", "1", "--rate-per-second", "0.001"});
        QVERIFY2(server.start(), qPrintable(server.log()));
        const QString name = QStringLiteral("Повтор");
        const QByteArray first = getRequest(saveTarget(recordLine(name, 500)), "Connection: close\r\n");
        const QByteArray second = getRequest(saveTarget(recordLine(name, secondScore)), "Connection: close\r\n");
        QList<int> statuses;
        // Both lines are sent before either reply is read, so the server handles them
        // concurrently.
        if (atOnce) {
            QList<int> fds{openConnection(server.port()), openConnection(server.port())};
            ::send(fds[0], first.constData(), first.size(), MSG_NOSIGNAL);
            ::send(fds[1], second.constData(), second.size(), MSG_NOSIGNAL);
            for (int fd : std::as_const(fds)) {
                // A 10 s receive timeout bounds each read. Each reply ends at EOF, since both
                // requests ask the server to close.
                timeval wait{10, 0};
                setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
                QByteArray got;
                char buffer[4096];
                ssize_t n;
                while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
                    got.append(buffer, n);
                statuses += replyStatuses(got);
                ::close(fd);
            }
        } else {
            statuses += replyStatuses(exchange(server.port(), first).received);
            statuses += replyStatuses(exchange(server.port(), second, RawOptions{5000, false, secondFrom}).received);
        }
        // Statuses are collected in send order: the first line, then the second.
        QCOMPARE(statuses, (QList<int>{200, secondStatus}));
        QCOMPARE(storedRows(server.dbPath()).size(), rows);
        // A copy sent later is still the same line.
        QCOMPARE(replyStatuses(exchange(server.port(), first).received), QList<int>{200});
        QCOMPARE(storedRows(server.dbPath()).size(), rows);
    }

    // Floods cost one log line per address and minute, not one per request.
    void refusalsAreSummedUpInTheLog()
    {
        QTemporaryDir dir;
        RecordsServer server(dir.filePath(QStringLiteral("records.sqlite3")),
                             {"--rate-burst", "1", "--rate-per-second", "0.001"});
        QVERIFY2(server.start(), qPrintable(server.log()));
        QByteArray flood;
        // 300 distinct submissions, each a different line, followed by a final request that closes
        // the connection.
        for (int i = 0; i < 300; ++i)
            flood += getRequest(saveTarget(recordLine(QStringLiteral("Флуд%1").arg(i), 10)));
        flood += getRequest("/", "Connection: close\r\n");
        Exchange got = exchange(server.port(), flood, RawOptions{15000, false, {}});
        QList<int> statuses = replyStatuses(got.received);
        // 301 replies are expected. Only the first submission fits the burst, so the other 299 get
        // 429.
        QCOMPARE(statuses.size(), 301);
        QCOMPARE(statuses.count(429), 299);
        // The log is read only after the server has stopped.
        QVERIFY(server.stop(SIGTERM));
        const QStringList lines = server.log().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Exactly one log line carries " 429 ". The remaining 298 refusals (299 − 1) appear only
        // in the single summary line checked next.
        QCOMPARE(lines.filter(QStringLiteral(" 429 ")).size(), 1);
        QStringList summary = lines.filter(QStringLiteral("127.0.0.1 refused 298 more"));
        QCOMPARE(summary.size(), 1);
        QVERIFY2(summary[0].contains(QStringLiteral("298 × 429")), qPrintable(summary[0]));
        // The whole log stays under 12 lines despite 301 requests.
        QVERIFY2(lines.size() < 12, qPrintable(server.log()));
    }
};

// TestServerHostile is declared with Q_OBJECT in this .cpp file, so its moc output is included
// right after the main macro.
QTEST_GUILESS_MAIN(TestServerHostile)
#include "test_server_hostile.moc"
