// Several fortaklya-records on one PostgreSQL database: what one stores the others
// publish, a resend handed to another server is stored once, a moderator's ban through
// one holds on all, a race for one game fails no one else's save, and a database that
// goes away and comes back costs 503s, never an acknowledged record.
#include <QtTest>

#include <QMutex>
#include <QSet>
#include <QThread>

#include <atomic>
#include <signal.h>

#include "server/server_harness.h"

using namespace server_test;

namespace {

QString recordsOf(const RecordsServer& server)
{
    return recordsText(get(server.port(), kRecordsTarget).body);
}

} // namespace

class TestServerScaleout : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;

    // Two servers on one new database, both started.
    bool startPair(std::unique_ptr<RecordsServer>& a, std::unique_ptr<RecordsServer>& b)
    {
        const QString db = newDatabase(dir_);
        if (db.isEmpty())
            return false;
        a = std::make_unique<RecordsServer>(db);
        b = std::make_unique<RecordsServer>(db);
        return a->start() && b->start();
    }

private slots:
    void initTestCase()
    {
        if (!onPostgres())
            QSKIP("several servers share a PostgreSQL database (FORTAKLYA_TEST_STORE=postgres)");
        QVERIFY(dir_.isValid());
    }

    // The cluster trusts local connections, so any password is taken; it must show in
    // no line the server writes, while the database it names still does.
    void passwordInTheUriReachesNoLogLine()
    {
        const QString db = newDatabase(dir_);
        QVERIFY(!db.isEmpty());
        const QString secret = QStringLiteral("pw%1").arg(QCoreApplication::applicationPid());
        QString withPassword = db;
        withPassword.replace(QStringLiteral("postgresql://fortaklya@"),
                             QStringLiteral("postgresql://fortaklya:%1@").arg(secret));
        QVERIFY(withPassword != db);
        RecordsServer server(withPassword);
        QVERIFY2(server.start(), qPrintable(server.log()));
        QCOMPARE(submit(server.port(), QStringLiteral("Тайна"), 10), 200);
        QVERIFY(server.stop(SIGTERM));
        const QString log = server.log();
        QVERIFY2(log.contains(QStringLiteral("database postgresql://fortaklya:***@")), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("warning: the database URI holds a password")), qPrintable(log));
        QVERIFY2(!log.contains(secret), qPrintable(log));
    }

    // The generous wait is for a loaded test machine; the servers hear of a change at
    // once (NOTIFY), and a cache held for minutes would still fail here.
    void saveThroughOneIsPublishedByTheOther()
    {
        std::unique_ptr<RecordsServer> a, b;
        QVERIFY(startPair(a, b));
        QCOMPARE(submit(a->port(), QStringLiteral("Первый"), 500), 200);
        QTRY_COMPARE_WITH_TIMEOUT(recordsOf(*b), expectedRecords({{"Первый", 500}}), 5000);
        QCOMPARE(submit(b->port(), QStringLiteral("Второй"), 900), 200);
        QTRY_COMPARE_WITH_TIMEOUT(recordsOf(*a), expectedRecords({{"Второй", 900}, {"Первый", 500}}), 5000);
        QVERIFY(get(a->port(), "/").body.contains("Второй"));
        // The tens of the week and of today, and the dates beside every ten, agree too.
        for (const QByteArray& target : {kRecordsTarget, kRecordsWeekTarget, kRecordsTodayTarget}) {
            QCOMPARE(recordsText(get(a->port(), target).body), recordsOf(*a));
            const Reply fromA = get(a->port(), target);
            const Reply fromB = get(b->port(), target);
            QCOMPARE(fromB.body, fromA.body);
            QCOMPARE(fromB.header("X-Fortaklya-Dates"), fromA.header("X-Fortaklya-Dates"));
            QCOMPARE(fromB.header("ETag"), fromA.header("ETag"));
        }
    }

    void resendHandedToTheOtherServerIsStoredOnce_data()
    {
        QTest::addColumn<bool>("withId");
        QTest::addColumn<bool>("atOnce"); // both copies racing, or one after the other
        QTest::newRow("an id, one after the other") << true << false;
        QTest::newRow("an id, at once") << true << true;
        QTest::newRow("a line without an id, one after the other") << false << false;
        QTest::newRow("a line without an id, at once") << false << true;
    }

    void resendHandedToTheOtherServerIsStoredOnce()
    {
        QFETCH(bool, withId);
        QFETCH(bool, atOnce);
        std::unique_ptr<RecordsServer> a, b;
        QVERIFY(startPair(a, b));
        const QByteArray id = newRecordId();
        const QByteArray line = recordLine(QStringLiteral("Дважды"), 1200);
        const QByteArray target = withId ? saveTargetWithId(line, id) : saveTarget(line);
        const QByteArray answer = withId ? "OK " + id + "\n" : QByteArray("OK\n");
        QList<Reply> replies(2);
        const quint16 ports[] = {a->port(), b->port()};
        if (atOnce) {
            onThreads(2, [&](int i) { replies[i] = get(ports[i], target); });
        } else {
            replies[0] = get(ports[0], target);
            replies[1] = get(ports[1], target);
        }
        for (const Reply& reply : std::as_const(replies)) {
            QCOMPARE(reply.status, 200);
            QCOMPARE(reply.body, answer);
        }
        QCOMPARE(storedRows(a->dbPath()).size(), 1);
        // Another line is another record, on either server.
        QCOMPARE(get(b->port(), withId ? saveTargetWithId(line, newRecordId())
                                       : saveTarget(recordLine(QStringLiteral("Дважды"), 1300)))
                     .status,
                 200);
        QCOMPARE(storedRows(a->dbPath()).size(), 2);
    }

    void banThroughOneHoldsOnBoth()
    {
        std::unique_ptr<RecordsServer> a, b;
        QVERIFY(startPair(a, b));
        QCOMPARE(submit(a->port(), QStringLiteral("Злодей"), 5000), 200);
        QCOMPARE(submit(b->port(), QStringLiteral("Честный"), 100), 200);
        QString out;
        QCOMPARE(a->runCommand({"--ban-name", "злодей"}, &out), 0);
        QVERIFY2(out.contains(QStringLiteral("removed 1 result")), qPrintable(out));
        for (RecordsServer* server : {a.get(), b.get()})
            QTRY_COMPARE_WITH_TIMEOUT(recordsOf(*server), expectedRecords({{"Честный", 100}}), 5000);
        for (RecordsServer* server : {a.get(), b.get()}) {
            QCOMPARE(submit(server->port(), QStringLiteral("ЗЛОДЕЙ"), 6000), 403);
            QCOMPARE(
                get(server->port(), saveTargetWithId(recordLine(QStringLiteral("Злодей"), 7000), newRecordId())).status,
                403);
        }
        QCOMPARE(storedRows(a->dbPath()).size(), 1);
    }

    // Banks of one game sent through both servers at once, each beside saves of other
    // players: the game shows one row of its best bank, keeps the others out of sight, and
    // every save is answered 200 (a race for the game's row never fails the commit the
    // others share).
    void raceForOneGameFailsNoOtherSave()
    {
        std::unique_ptr<RecordsServer> a, b;
        QVERIFY(startPair(a, b));
        constexpr int kGames = 4;
        constexpr int kClients = 8;
        QMutex mutex;
        QList<int> statuses;
        QList<QByteArray> games;
        for (int g = 0; g < kGames; ++g)
            games << newRecordId();
        onThreads(kClients, [&](int t) {
            const quint16 port = t % 2 ? a->port() : b->port();
            for (int g = 0; g < kGames; ++g) {
                const int bank = 1000 + 100 * t;
                int race = get(port, saveTargetWithId(recordLine(QStringLiteral("Игра%1").arg(g), bank), newRecordId(),
                                                      games[g]))
                               .status;
                int other = get(port, saveTargetWithId(recordLine(QStringLiteral("Другой%1-%2").arg(t).arg(g), 10 + t),
                                                       newRecordId()))
                                .status;
                QMutexLocker lock(&mutex);
                statuses << race << other;
            }
        });
        QCOMPARE(statuses.count(200), statuses.size());
        for (const QByteArray& game : std::as_const(games))
            QCOMPARE(sqlColumn(a->dbPath(), "SELECT score FROM records WHERE game = '" + game + "' AND shown"),
                     QList<QByteArray>{QByteArray::number(1000 + 100 * (kClients - 1))});
        QCOMPARE(storedRows(a->dbPath()).size(), 2 * kGames * kClients);
    }

    // The database stopped and started under a server that keeps taking saves.
    void databaseRestartCosts503sAndNoAcknowledgedRecord()
    {
        std::unique_ptr<RecordsServer> a, b;
        QVERIFY(startPair(a, b));
        struct Restart { // the cluster runs again for the tests after this one, whatever happens here
            bool stopped = false;
            ~Restart()
            {
                if (stopped)
                    runCluster(QStringLiteral("start"));
            }
        } restart;

        QMutex mutex;
        QSet<QString> acknowledged;
        std::atomic<int> refused{0};
        std::atomic<int> other{0};
        std::atomic<bool> done{false};
        QThread* saver = QThread::create([&] {
            for (int i = 0; !done && i < 100000; ++i) {
                const QString name = QStringLiteral("Стойкий-%1").arg(i);
                const int status =
                    get(i % 2 ? a->port() : b->port(), saveTargetWithId(recordLine(name, 10 + i), newRecordId()))
                        .status;
                QMutexLocker lock(&mutex);
                if (status == 200)
                    acknowledged.insert(name);
                else if (status == 503)
                    ++refused;
                else
                    ++other;
            }
        });
        saver->start();
        QTRY_VERIFY_WITH_TIMEOUT((QMutexLocker(&mutex), acknowledged.size() >= 20), 20000);
        QVERIFY(runCluster(QStringLiteral("stop")));
        restart.stopped = true;
        // Each save waits its five seconds for a connection that works before its 503.
        QTRY_VERIFY_WITH_TIMEOUT(refused >= 2, 30000);
        // Reads go on from memory meanwhile.
        QCOMPARE(get(a->port(), kRecordsTarget).status, 200);
        QVERIFY(runCluster(QStringLiteral("start")));
        restart.stopped = false;
        int before = 0;
        {
            QMutexLocker lock(&mutex);
            before = acknowledged.size();
        }
        QTRY_VERIFY_WITH_TIMEOUT((QMutexLocker(&mutex), acknowledged.size() >= before + 20), 30000);
        done = true;
        saver->wait();
        delete saver;

        QCOMPARE(other.load(), 0);
        QHash<QString, int> copies;
        for (const StoredRow& row : storedRows(a->dbPath()))
            ++copies[row.name];
        for (const QString& name : std::as_const(acknowledged))
            QVERIFY2(copies.value(name) == 1,
                     qPrintable(name + QStringLiteral(" stored %1 times").arg(copies.value(name))));
        // Both servers are still up and publish what is stored now.
        QCOMPARE(submit(a->port(), QStringLiteral("После"), 999999), 200);
        for (RecordsServer* server : {a.get(), b.get()})
            QTRY_VERIFY_WITH_TIMEOUT(recordsOf(*server).startsWith(QStringLiteral(">*<После>*<999999>*<")), 5000);
        QVERIFY2(a->log().contains(QStringLiteral("database reachable again")), qPrintable(a->log()));
        QVERIFY(a->stop(SIGTERM));
        QVERIFY(b->stop(SIGTERM));
    }
};

QTEST_GUILESS_MAIN(TestServerScaleout)
#include "test_server_scaleout.moc"
