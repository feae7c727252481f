// fortaklya-records under several clients at once, resends of one record racing, killed
// mid-stream, and rate-limited.
#include <QtTest>

#include <QMutex>
#include <QSet>
#include <QThread>

#include <atomic>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/cp1251.h"
#include "core/records_file.h"
#include "server/server_harness.h"

using namespace server_test;

namespace {

// True only for a body with exactly 21 ">*<" separators that fortaklya::read_records also accepts,
// so a reply cut short or mixed from two versions fails one check or the other.
bool isRecordsFile(const QByteArray& body)
{
    QString text = recordsText(body);
    // The QString's UTF-16 buffer is passed as a char16_t view of text.size() code units; the
    // count is taken on the raw body, before recordsText converts it.
    return body.count(">*<") == 21
           && fortaklya::read_records(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), text.size()))
                  .has_value();
}

} // namespace

// Each slot starts its own server on a fresh QTemporaryDir database, so the tests share no state.
class TestServerLoad : public QObject {
    Q_OBJECT

private slots:
    // Eight writers send 40 results each (320 in all) while two readers poll the records file,
    // checking that nothing is lost, doubled or served half-written.
    void concurrentSubmissionsAreStoredOnce()
    {
        QTemporaryDir dir;
        RecordsServer server(newDatabase(dir));
        QVERIFY2(server.start(), qPrintable(server.log()));
        const quint16 port = server.port();
        constexpr int kWriters = 8;
        constexpr int kEach = 40;
        constexpr int kReaders = 2;

        // Shared by every thread onThreads runs, hence atomics; writersLeft is how the readers
        // know when to stop.
        std::atomic<int> refused{0};
        std::atomic<int> brokenFiles{0};
        std::atomic<int> writersLeft{kWriters};
        onThreads(kWriters + kReaders, [&](int t) {
            // Indices at or above kWriters are the readers.
            if (t >= kWriters) {
                // Readers check every file they get while the top ten keeps changing.
                while (writersLeft > 0) {
                    Reply r = get(port, kRecordsTarget);
                    if (r.status != 200 || !isRecordsFile(r.body))
                        ++brokenFiles;
                }
                return;
            }
            // Scores 1000 + i * 8 + t span 1000 to 1319, one for each (t, i), because t stays
            // below kWriters.
            for (int i = 0; i < kEach; ++i) {
                // Distinct scores, so the expected top ten has no ties to settle.
                if (submit(port, QStringLiteral("Игрок-%1-%2").arg(t).arg(i), 1000 + i * kWriters + t) != 200)
                    ++refused;
            }
            // Once the last writer is done this reaches 0 and the readers' loops end, so onThreads
            // can return.
            --writersLeft;
        });
        QCOMPARE(refused.load(), 0);
        QCOMPARE(brokenFiles.load(), 0);

        // 320 rows and 320 distinct names together show every submission was stored exactly once.
        QList<StoredRow> rows = storedRows(server.dbPath());
        QCOMPARE(rows.size(), kWriters * kEach);
        QSet<QString> names;
        for (const StoredRow& row : rows)
            names.insert(row.name);
        QCOMPARE(names.size(), kWriters * kEach);
        for (int t = 0; t < kWriters; ++t)
            for (int i = 0; i < kEach; ++i)
                QVERIFY(names.contains(QStringLiteral("Игрок-%1-%2").arg(t).arg(i)));

        // Inverts the score formula to name the ten best: k = 0 gives 1319, t = 319 % 8 = 7, i =
        // 319 / 8 = 39, "Игрок-7-39"; k = 9 gives 1310, t = 6, i = 38.
        QList<QPair<QString, qint64>> best;
        for (int k = 0; k < 10; ++k) {
            int score = 1000 + kWriters * kEach - 1 - k;
            int t = (score - 1000) % kWriters;
            int i = (score - 1000) / kWriters;
            best.append({QStringLiteral("Игрок-%1-%2").arg(t).arg(i), score});
        }
        QCOMPARE(recordsText(get(port, kRecordsTarget).body), expectedRecords(best));
    }

    // Resends of one record race each other and may land in one commit: the id is
    // looked up and stored in the same transaction, so it is stored once and every
    // copy is answered as stored.
    void oneIdRacingIntoOneCommitIsStoredOnce()
    {
        QTemporaryDir dir;
        RecordsServer server(newDatabase(dir));
        QVERIFY2(server.start(), qPrintable(server.log()));
        const QByteArray line = recordLine(QStringLiteral("Гонка"), 700);
        const QByteArray blocker = newRecordId();
        const QByteArray raced = newRecordId();
        // Connection: close makes the server close the socket after its reply, which is what ends
        // the recv loops below.
        auto request = [](const QByteArray& target) {
            return "GET " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
        };

        // Hold the database so the writer waits inside the blocker's commit while the
        // two copies queue up behind it, for one batch of their own.
        WriteHold holder(server.dbPath());
        // The hold must be in place before any request is sent, or the blocker could commit alone
        // and the copies would not share a batch.
        QVERIFY(holder.held());
        // The int is the connection's socket descriptor, read back after the hold is released.
        QList<QPair<QByteArray, int>> sent; // the id each connection expects back
        // MSG_NOSIGNAL turns a write to a closed socket into an error return instead of SIGPIPE
        // killing the test.
        auto post = [&](const QByteArray& id) {
            int fd = openConnection(server.port());
            QVERIFY(fd >= 0);
            const QByteArray bytes = request(saveTargetWithId(line, id));
            QCOMPARE(::send(fd, bytes.constData(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
            sent.append({id, fd});
        };
        // The blocker goes first and gets 300 ms to become the commit stuck on the hold; the two
        // copies of raced then queue and get 300 ms before release.
        post(blocker);
        QThread::msleep(300);
        post(raced);
        post(raced);
        QThread::msleep(300);
        holder.release();

        for (const auto& [id, fd] : std::as_const(sent)) {
            // SO_RCVTIMEO bounds each recv at 20 s, so a reply that never comes fails the test
            // instead of hanging it.
            timeval wait{20, 0};
            setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
            QByteArray got;
            char buffer[4096];
            ssize_t n;
            while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
                got.append(buffer, n);
            ::close(fd);
            // Each connection gets one 200 whose body ends "OK <id>", the copy that was not stored
            // included.
            QCOMPARE(replyStatuses(got), QList<int>{200});
            QVERIFY2(got.endsWith("\r\n\r\nOK " + id + "\n"), got.constData());
        }
        // Two rows: the blocker's and one copy of raced.
        QCOMPARE(storedRows(server.dbPath()).size(), 2);
        // std::min and std::max put the expected ids in sorted order, matching ORDER BY id
        // whichever id sorts first.
        QCOMPARE(sqlColumn(server.dbPath(), "SELECT id FROM record_ids ORDER BY id"),
                 (QList<QByteArray>{std::min(blocker, raced), std::max(blocker, raced)}));
    }

    // Banks of one game, and a resend of the lower one, queued behind a held database so
    // they share one commit: whatever their order there, the game ends showing one row of
    // its best bank with the lower kept out of sight, and every copy is answered with its
    // own id.
    void oneGameRacingIntoOneCommitKeepsItsBest()
    {
        QTemporaryDir dir;
        RecordsServer server(newDatabase(dir));
        QVERIFY2(server.start(), qPrintable(server.log()));
        const QByteArray game = newRecordId();
        const QByteArray blocker = newRecordId();
        const QByteArray high = newRecordId();
        const QByteArray low = newRecordId();
        // ofGame ties a bank to a game id; the blocker is sent with none, so it is an ordinary
        // record.
        auto request = [&](qint64 bank, const QByteArray& id, const QByteArray& ofGame) {
            return "GET " + saveTargetWithId(recordLine(QStringLiteral("Гонка"), bank), id, ofGame)
                   + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
        };

        WriteHold holder(server.dbPath());
        QVERIFY(holder.held());
        QList<QPair<QByteArray, int>> sent; // the id each connection expects back
        auto post = [&](const QByteArray& bytes, const QByteArray& id) {
            int fd = openConnection(server.port());
            QVERIFY(fd >= 0);
            QCOMPARE(::send(fd, bytes.constData(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
            sent.append({id, fd});
        };
        // As above, the blocker is held in its commit while the game's three saves queue behind
        // it.
        post(request(100, blocker, {}), blocker);
        QThread::msleep(300);
        // A little apart, so the batch usually replaces a row it stored itself.
        post(request(1600, low, game), low);
        QThread::msleep(50);
        post(request(2200, high, game), high);
        QThread::msleep(50);
        // The second copy of low arrives after high, so the batch must not let a resend bring the
        // lower bank back into sight.
        post(request(1600, low, game), low);
        QThread::msleep(300);
        holder.release();

        for (const auto& [id, fd] : std::as_const(sent)) {
            timeval wait{20, 0};
            setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
            QByteArray got;
            char buffer[4096];
            ssize_t n;
            while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
                got.append(buffer, n);
            ::close(fd);
            QCOMPARE(replyStatuses(got), QList<int>{200});
            QVERIFY2(got.endsWith("\r\n\r\nOK " + id + "\n"), got.constData());
        }
        // Of the game's rows only 2200 is shown and 1600 is kept hidden; the game's rows are
        // checked here, the ids and the top list below.
        QCOMPARE(sqlColumn(server.dbPath(), "SELECT score FROM records WHERE game IS NOT NULL AND shown"),
                 QList<QByteArray>{"2200"});
        QCOMPARE(sqlColumn(server.dbPath(), "SELECT score FROM records WHERE game IS NOT NULL AND NOT shown"),
                 QList<QByteArray>{"1600"});
        QCOMPARE(storedRows(server.dbPath()).size(), 3);
        // Three ids: blocker, low and high; the resend of low adds none.
        QCOMPARE(sqlColumn(server.dbPath(), "SELECT count(*) FROM record_ids"), QList<QByteArray>{"3"});
        // The hidden 1600 is absent from the served top list, which holds only the game's best and
        // the blocker.
        QCOMPARE(recordsText(get(server.port(), kRecordsTarget).body),
                 expectedRecords({{"Гонка", 2200}, {"Гонка", 100}}));
    }

    // Six clients submit until SIGKILL lands after 400 acknowledgements; after a restart on the
    // same database every acknowledged name must be there exactly once.
    void acknowledgedSubmissionsSurviveSigkill()
    {
        QTemporaryDir dir;
        RecordsServer server(newDatabase(dir));
        QVERIFY2(server.start(), qPrintable(server.log()));
        const quint16 port = server.port();
        constexpr int kClients = 6;
        constexpr int kAcksBeforeKill = 400;

        QMutex mutex;
        QSet<QString> acknowledged;
        std::atomic<int> acks{0};
        // Set by a client after 100000 tries; the killer sees it too, so it kills the server
        // anyway and the test fails on the check below instead of waiting.
        std::atomic<bool> neverKilled{false};
        const auto pid = static_cast<pid_t>(server.pid());
        // Polls the shared counter every millisecond and sends SIGKILL, with no chance for the
        // server to flush or shut down.
        QThread* killer = QThread::create([&] {
            while (acks < kAcksBeforeKill && !neverKilled)
                QThread::msleep(1);
            ::kill(pid, SIGKILL);
        });
        killer->start();
        onThreads(kClients, [&](int t) {
            for (int i = 0;; ++i) {
                QString name = QStringLiteral("Стойкий-%1-%2").arg(t).arg(i);
                int status = submit(port, name, 10 + i);
                // A status of 0 is taken to mean the connection failed, which here follows the
                // kill.
                if (status == 0)
                    break; // the server is gone
                if (status == 200) {
                    QMutexLocker lock(&mutex);
                    acknowledged.insert(name);
                    ++acks;
                }
                if (i > 100000) {
                    neverKilled = true; // let the test fail below rather than hang
                    break;
                }
            }
        });
        killer->wait();
        delete killer;
        QVERIFY(!neverKilled);
        QVERIFY(acknowledged.size() >= kAcksBeforeKill);

        // Starting again on the same database shows that what was committed before the kill is
        // read back.
        QVERIFY2(server.start(), qPrintable(server.log()));
        QList<StoredRow> rows = storedRows(server.dbPath());
        QHash<QString, int> copies;
        for (const StoredRow& row : rows)
            ++copies[row.name];
        for (const QString& name : std::as_const(acknowledged))
            QVERIFY2(copies.value(name) == 1,
                     qPrintable(name + QStringLiteral(" stored %1 times").arg(copies.value(name))));
        // Also covers names stored without the client ever seeing the 200: none may appear twice.
        for (auto it = copies.cbegin(); it != copies.cend(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(it.key()));

        // The restarted server ranks what it found: best score, earliest among equals.
        std::stable_sort(rows.begin(), rows.end(),
                         [](const StoredRow& a, const StoredRow& b) { return a.score > b.score; });
        QList<QPair<QString, qint64>> best;
        // The k < rows.size() bound guards against fewer than ten rows.
        for (int k = 0; k < 10 && k < rows.size(); ++k)
            best.append({rows[k].name, rows[k].score});
        QCOMPARE(recordsText(get(server.port(), kRecordsTarget).body), expectedRecords(best));
        // And it goes on taking results.
        QCOMPARE(submit(server.port(), QStringLiteral("После"), 1), 200);
    }

    // A burst of 5 refilled at 0.001 per second gains one token per 1000 s, so no token returns
    // during the test.
    void rateLimitGivesABurstThen429()
    {
        QTemporaryDir dir;
        RecordsServer server(newDatabase(dir), {"--rate-burst", "5", "--rate-per-second", "0.001"});
        QVERIFY2(server.start(), qPrintable(server.log()));
        for (int i = 0; i < 5; ++i)
            QCOMPARE(submit(server.port(), QStringLiteral("b%1").arg(i), 10), 200);
        for (int i = 0; i < 3; ++i) {
            Reply reply = get(server.port(), saveTarget(recordLine(QStringLiteral("over%1").arg(i), 10)));
            QCOMPARE(reply.status, 429);
            QVERIFY(!reply.body.isEmpty());
        }
        // Reading is never limited, and other addresses have their own bucket.
        QCOMPARE(get(server.port(), kRecordsTarget).status, 200);
        QCOMPARE(submit(server.port(), QStringLiteral("другой"), 10, QHostAddress("127.0.0.2")), 200);

        QList<StoredRow> rows = storedRows(server.dbPath());
        QCOMPARE(rows.size(), 6);
        for (const StoredRow& row : rows)
            QVERIFY2(!row.name.startsWith(QStringLiteral("over")), qPrintable(row.name));
    }

    void rateLimitRefillsUpToTheBurst()
    {
        QTemporaryDir dir;
        // With a burst of 2 at one per second, the 2.6 s wait gives at most two tokens back, so d
        // and e pass and f is refused.
        RecordsServer server(newDatabase(dir), {"--rate-burst", "2", "--rate-per-second", "1"});
        QVERIFY2(server.start(), qPrintable(server.log()));
        QCOMPARE(submit(server.port(), QStringLiteral("a"), 1), 200);
        QCOMPARE(submit(server.port(), QStringLiteral("b"), 1), 200);
        QCOMPARE(submit(server.port(), QStringLiteral("c"), 1), 429);
        // Two seconds at one a second refill the bucket; a longer wait cannot overfill it.
        QThread::msleep(2600);
        QCOMPARE(submit(server.port(), QStringLiteral("d"), 1), 200);
        QCOMPARE(submit(server.port(), QStringLiteral("e"), 1), 200);
        QCOMPARE(submit(server.port(), QStringLiteral("f"), 1), 429);
    }

    void rateLimitAddressBehindAProxy_data()
    {
        // An empty string leaves --trust-proxy off the command line entirely.
        QTest::addColumn<QString>("trusted");           // --trust-proxy; empty: not given
        QTest::addColumn<QList<QByteArray>>("realIps"); // X-Real-IP of three submissions
        QTest::addColumn<QList<int>>("statuses");

        const QList<QByteArray> twoClients{"192.0.2.1", "192.0.2.1", "192.0.2.2"};
        QTest::newRow("trusted peer: one bucket per forwarded address")
            << "127.0.0.1" << twoClients << QList<int>{200, 429, 200};
        QTest::newRow("untrusted peer: a forged header changes nothing")
            << "127.0.0.2,::1" << twoClients << QList<int>{200, 429, 429};
        QTest::newRow("no proxy trusted") << "" << twoClients << QList<int>{200, 429, 429};
        QTest::newRow("trusted peer, header not one address: the peer's own bucket")
            << "127.0.0.1" << QList<QByteArray>{"192.0.2.1, 192.0.2.9", "evil", "192.0.2.3"}
            << QList<int>{200, 429, 200};
        // The first two addresses share 2001:db8:1:2::/64 and so one bucket; 2001:db8:1:3::1 is in
        // another /64.
        QTest::newRow("IPv6 clients share the bucket of their /64")
            << "127.0.0.1" << QList<QByteArray>{"2001:db8:1:2::1", "2001:db8:1:2:ffff::9", "2001:db8:1:3::1"}
            << QList<int>{200, 429, 200};
    }

    void rateLimitAddressBehindAProxy()
    {
        QFETCH(QString, trusted);
        QFETCH(QList<QByteArray>, realIps);
        QFETCH(QList<int>, statuses);
        QTemporaryDir dir;
        // A burst of one token means any second save in the same bucket is answered 429.
        QStringList args{"--rate-burst", "1", "--rate-per-second", "0.001"};
        if (!trusted.isEmpty())
            args << "--trust-proxy" << trusted;
        RecordsServer server(newDatabase(dir), args);
        QVERIFY2(server.start(), qPrintable(server.log()));
        QList<int> got;
        for (int i = 0; i < realIps.size(); ++i)
            got << send(server.port(), Request{"GET",
                                               saveTarget(recordLine(QStringLiteral("p%1").arg(i), 5)),
                                               {{"X-Real-IP", realIps[i]}},
                                               {}})
                       .status;
        QCOMPARE(got, statuses);
    }
};

QTEST_GUILESS_MAIN(TestServerLoad)
#include "test_server_load.moc"
