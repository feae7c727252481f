// What an operator and a load balancer see of fortaklya-records: /health, the metrics, and,
// on PostgreSQL, a database that freezes (its processes stopped, as on a hung host) or that
// has no connection slots to spare. Every save is answered in time, whatever the database
// does, and the server stops when told.
#include <QtTest>

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QRandomGenerator>
#include <QThread>
#include <QUdpSocket>

#include <signal.h>
#include <unistd.h>

#include "server/server_harness.h"

using namespace server_test;

namespace {

// The cluster's processes stopped for as long as this lives: it runs again for the tests
// after this one, whatever happens here.
struct Freeze {
    bool frozen = false;
    // spared: a backend left running (one connection of the server answering).
    bool freeze(const QString& spared = {})
    {
        return frozen = runCluster(QStringLiteral("freeze"), spared.isEmpty() ? QStringList{} : QStringList{spared});
    }
    bool thaw()
    {
        frozen = !runCluster(QStringLiteral("thaw"));
        return !frozen;
    }
    ~Freeze()
    {
        if (frozen)
            runCluster(QStringLiteral("thaw"));
    }
};

QByteArray newSave(const QString& name, qint64 score)
{
    return saveTargetWithId(recordLine(name, score), newRecordId());
}

struct Sample {
    QString name;
    QVariantMap labels;
    double value = 0;
};

// The exposition as Prometheus's own parser reads it (python3-prometheus-client).
QList<Sample> parsedMetrics(const QByteArray& text, QString* error)
{
    QProcess parser;
    // Debian's Python, which python3-prometheus-client is installed for.
    parser.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(FORTAKLYA_TEST_SOURCE_DIR "/tests/server/read_metrics.py")});
    parser.write(text);
    parser.closeWriteChannel();
    QList<Sample> samples;
    if (!parser.waitForFinished(30000) || parser.exitStatus() != QProcess::NormalExit || parser.exitCode() != 0) {
        *error = QString::fromUtf8(parser.readAllStandardError());
        return samples;
    }
    for (const QByteArray& line : parser.readAllStandardOutput().split('\n')) {
        if (line.isEmpty())
            continue;
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        samples.append(
            {o.value("name").toString(), o.value("labels").toObject().toVariantMap(), o.value("value").toDouble()});
    }
    return samples;
}

double valueOf(const QList<Sample>& samples, const QString& name, const QVariantMap& labels = {})
{
    for (const Sample& s : samples)
        if (s.name == name && s.labels == labels)
            return s.value;
    return -1;
}

int healthOf(quint16 port)
{
    return get(port, "/health").status;
}

} // namespace

class TestServerLiveness : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    // Each kind of answer to a save is counted once, in a text Prometheus reads.
    void metricsCountWhatWasSent()
    {
        const QString db = newDatabase(dir_, QStringLiteral("metrics.sqlite3"));
        QVERIFY(!db.isEmpty());
        RecordsServer server(db,
                             {"--metrics-listen", "127.0.0.1:0", "--rate-burst", "4", "--rate-per-second", "0.001"});
        // The ban is made before the server that counts starts, so no save waits for it.
        QVERIFY2(server.start(), qPrintable(server.log()));
        QVERIFY(server.stop(SIGTERM));
        QString out;
        QCOMPARE(server.runCommand({"--ban-name", QStringLiteral("Злодей")}, &out), 0);
        QVERIFY2(server.start(), qPrintable(server.log()));
        const QByteArray first = newSave(QStringLiteral("Первый"), 300);
        QCOMPARE(get(server.port(), first).status, 200);
        QCOMPARE(get(server.port(), newSave(QStringLiteral("Второй"), 200)).status, 200);
        QCOMPARE(get(server.port(), first).status, 200); // known by its id
        const QByteArray line = saveTarget(recordLine(QStringLiteral("Без номера"), 120));
        QCOMPARE(get(server.port(), line).status, 200);
        QCOMPARE(get(server.port(), line).status, 200); // a resend within the window: free, stored once
        QCOMPARE(get(server.port(), kSaveTarget + "?Code=short").status, 400);
        QCOMPARE(get(server.port(), newSave(QStringLiteral("Злодей"), 900)).status, 403);
        QCOMPARE(get(server.port(), newSave(QStringLiteral("Третий"), 100)).status, 429); // the burst is spent
        QCOMPARE(healthOf(server.port()), 200);

        // The metrics are served on their own address only.
        QCOMPARE(get(server.port(), "/metrics").status, 404);
        QCOMPARE(get(server.metricsPort(), "/health").status, 404);
        const Reply scraped = get(server.metricsPort(), "/metrics");
        QCOMPARE(scraped.status, 200);
        QVERIFY2(scraped.header("Content-Type").startsWith("text/plain; version=0.0.4"), scraped.headers.constData());
        QString error;
        const QList<Sample> samples = parsedMetrics(scraped.body, &error);
        QVERIFY2(!samples.isEmpty(), qPrintable(error + "\n" + QString::fromUtf8(scraped.body)));

        const QString saves = QStringLiteral("fortaklya_records_saves_total");
        const QList<QPair<QString, int>> outcomes{{"stored", 3}, {"duplicate", 2}, {"refused", 1},
                                                  {"banned", 1}, {"limited", 1},   {"unavailable", 0}};
        for (const auto& [outcome, count] : outcomes)
            QVERIFY2(valueOf(samples, saves, {{"outcome", outcome}}) == count, qPrintable(outcome));
        const QString requests = QStringLiteral("fortaklya_records_requests_total");
        QCOMPARE(valueOf(samples, requests, {{"status", "200"}}), 6.0); // five saves and /health
        QCOMPARE(valueOf(samples, requests, {{"status", "404"}}), 1.0);
        for (const char* status : {"400", "403", "429"})
            QCOMPARE(valueOf(samples, requests, {{"status", status}}), 1.0);
        QVERIFY(valueOf(samples, QStringLiteral("fortaklya_records_open_connections")) >= 0);
        QCOMPARE(valueOf(samples, QStringLiteral("fortaklya_records_store_healthy")), 1.0);

        // The four saves that reached the store (the line's resend was known without it), in
        // buckets that only grow up to +Inf.
        const QString histogram = QStringLiteral("fortaklya_records_store_seconds");
        QCOMPARE(valueOf(samples, histogram + "_count"), 4.0);
        double previous = 0;
        int buckets = 0;
        for (const Sample& s : samples) {
            if (s.name != histogram + "_bucket")
                continue;
            QVERIFY(s.value >= previous);
            previous = s.value;
            ++buckets;
        }
        QVERIFY(buckets > 2);
        QCOMPARE(valueOf(samples, histogram + "_bucket", {{"le", "+Inf"}}), 4.0);

        // A balancer's checks stay out of the log.
        QVERIFY(server.stop(SIGTERM));
        QVERIFY2(!server.log().contains(QStringLiteral("/health")), qPrintable(server.log()));
    }

    // On SQLite /health follows the writer: stuck in a commit (here behind another
    // connection's write lock, as behind a disk that hangs), it is 503.
    void healthFollowsAStuckSqliteWriter()
    {
        if (onPostgres())
            QSKIP("the SQLite writer (on PostgreSQL a lock held by another is not a database away)");
        const QString db = newDatabase(dir_, QStringLiteral("stuck.sqlite3"));
        RecordsServer server(db);
        QVERIFY2(server.start(), qPrintable(server.log()));
        QCOMPARE(healthOf(server.port()), 200);
        WriteHold hold(db);
        QVERIFY(hold.held());
        int saved = 0;
        QThread* saver =
            QThread::create([&] { saved = get(server.port(), newSave(QStringLiteral("Ждёт"), 10)).status; });
        saver->start();
        QTRY_COMPARE_WITH_TIMEOUT(healthOf(server.port()), 503, 5000);
        hold.release();
        QTRY_COMPARE_WITH_TIMEOUT(healthOf(server.port()), 200, 5000);
        saver->wait();
        delete saver;
        QCOMPARE(saved, 200);
    }

    // On SQLite /health follows whether saves can be stored: on a full disk (a small tmpfs of
    // the server's own, filled from outside through /proc/PID/root) it is 503 while saves
    // fail, and 200 again once space is freed, without a save to show it.
    void healthFollowsAFullDisk()
    {
        if (onPostgres())
            QSKIP("the SQLite file's disk");
        if (::geteuid() != 0 || QProcess::execute(QStringLiteral("unshare"), {"-m", "true"}) != 0)
            QSKIP("a tmpfs in a mount namespace needs root");
        const QString mounted = dir_.filePath(QStringLiteral("small-disk"));
        QVERIFY(QDir().mkpath(mounted));
        RecordsServer server(mounted + QStringLiteral("/records.sqlite3"));
        server.setLauncher({QStringLiteral("unshare"), QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                            QStringLiteral("mount -t tmpfs -o size=2m tmpfs \"$0\" && exec \"$@\""), mounted});
        QVERIFY2(server.start(), qPrintable(server.log()));
        QCOMPARE(get(server.port(), newSave(QStringLiteral("Места хватает"), 10)).status, 200);
        QCOMPARE(healthOf(server.port()), 200);

        // Everything the tmpfs has left, as the server's namespace sees it.
        QFile filler(QStringLiteral("/proc/%1/root%2/filler").arg(server.pid()).arg(mounted));
        QVERIFY2(filler.open(QIODevice::WriteOnly), qPrintable(filler.errorString()));
        const QByteArray block(64 * 1024, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        int refused = 0;
        for (int i = 0; i < 300 && refused == 0; ++i)
            refused += get(server.port(), newSave(QStringLiteral("Диск полон %1").arg(i), 20 + i)).status == 503;
        QCOMPARE(refused, 1);
        QTRY_COMPARE_WITH_TIMEOUT(healthOf(server.port()), 503, 2000);
        QThread::msleep(1500); // its tries to write keep failing
        QCOMPARE(healthOf(server.port()), 503);

        QVERIFY(filler.remove());
        QTRY_COMPARE_WITH_TIMEOUT(healthOf(server.port()), 200, 5000);
        QCOMPARE(get(server.port(), newSave(QStringLiteral("Снова есть место"), 30)).status, 200);
        QVERIFY(server.stop(SIGTERM));
        QVERIFY2(server.log().contains(QStringLiteral("the database refuses writes")), qPrintable(server.log()));
    }

    void metricsListenRefusesABadAddress()
    {
        QProcess process;
        process.start(QStringLiteral(FORTAKLYA_RECORDS_SERVER),
                      {"--listen", "127.0.0.1:0", "--db", dir_.filePath("bad.sqlite3"), "--metrics-listen", "nowhere"});
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitCode(), 2);
        QVERIFY(process.readAllStandardError().contains("--metrics-listen"));
    }

    // The database's processes stopped: every save is answered 503 within its five seconds,
    // reads go on from memory, /health turns 503, SIGTERM is obeyed at once; a server
    // started meanwhile waits for the database; once it wakes, both take saves again.
    void frozenDatabase()
    {
        if (!onPostgres())
            QSKIP("freezing PostgreSQL's processes (FORTAKLYA_TEST_STORE=postgres)");
        const QString db = newDatabase(dir_);
        QVERIFY(!db.isEmpty());
        RecordsServer stays(db);
        RecordsServer stopped(db);
        QVERIFY2(stays.start(), qPrintable(stays.log()));
        QVERIFY2(stopped.start(), qPrintable(stopped.log()));
        QCOMPARE(get(stays.port(), newSave(QStringLiteral("Раньше"), 700)).status, 200);
        QTRY_COMPARE_WITH_TIMEOUT(recordsText(get(stopped.port(), kRecordsTarget).body),
                                  expectedRecords({{"Раньше", 700}}), 5000);
        QCOMPARE(healthOf(stays.port()), 200);

        Freeze freeze;
        QVERIFY(freeze.freeze());
        // Within about two seconds; the bound leaves room for a loaded machine.
        QTRY_COMPARE_WITH_TIMEOUT(healthOf(stays.port()), 503, 5000);
        constexpr int kSaves = 6;
        QMutex mutex;
        QList<QPair<int, qint64>> answers; // status, milliseconds
        onThreads(kSaves, [&](int i) {
            QElapsedTimer clock;
            clock.start();
            const int status =
                get(i % 2 ? stays.port() : stopped.port(), newSave(QStringLiteral("Во сне %1").arg(i), 100 + i)).status;
            QMutexLocker lock(&mutex);
            answers.append({status, clock.elapsed()});
        });
        for (const auto& [status, ms] : std::as_const(answers)) {
            QCOMPARE(status, 503);
            QVERIFY2(ms < 6000, qPrintable(QStringLiteral("answered after %1 ms").arg(ms)));
        }
        const Reply held = get(stays.port(), kRecordsTarget);
        QCOMPARE(held.status, 200);
        QCOMPARE(recordsText(held.body), expectedRecords({{"Раньше", 700}}));
        QCOMPARE(healthOf(stopped.port()), 503);

        // One second to stop; the bound here leaves room for a loaded machine.
        QElapsedTimer stopping;
        stopping.start();
        QVERIFY2(stopped.stop(SIGTERM), qPrintable(stopped.log()));
        QVERIFY2(stopping.elapsed() < 3000, qPrintable(QStringLiteral("stopped after %1 ms").arg(stopping.elapsed())));

        // Started while the database does not answer: it listens, refuses saves and has
        // no records to serve until it has read them.
        RecordsServer late(db);
        QVERIFY2(late.start(), qPrintable(late.log()));
        QCOMPARE(get(late.port(), newSave(QStringLiteral("Рано"), 50)).status, 503);
        QCOMPARE(get(late.port(), kRecordsTarget).status, 503);
        QCOMPARE(healthOf(late.port()), 503);

        QVERIFY(freeze.thaw());
        for (RecordsServer* server : {&stays, &late}) {
            QTRY_COMPARE_WITH_TIMEOUT(healthOf(server->port()), 200, 15000);
            QCOMPARE(get(server->port(), newSave(QStringLiteral("Проснулся"), 800)).status, 200);
        }
        QTRY_COMPARE_WITH_TIMEOUT(recordsText(get(late.port(), kRecordsTarget).body).count(QStringLiteral("Проснулся")),
                                  2, 5000);
        QCOMPARE(storedRows(db).size(), 3);
        QVERIFY2(late.log().contains(QStringLiteral("waiting for it")), qPrintable(late.log()));
        QVERIFY(stays.stop(SIGTERM));
        QVERIFY(late.stop(SIGTERM));
    }

    // A database host whose name never resolves (a name server that takes the questions and
    // never answers, for the server alone in a mount namespace of its own): the server
    // listens at once, /health says 503 at once, and SIGTERM is obeyed at once.
    void unresolvedHostHoldsNothing()
    {
        if (onPostgres())
            QSKIP("needs no database: run once, on SQLite's turn");
        if (::geteuid() != 0)
            QSKIP("binding port 53 and a mount namespace need root");
        QUdpSocket silent;
        QString server_address;
        for (int attempt = 0; attempt < 20 && server_address.isEmpty(); ++attempt) {
            const QString candidate = QStringLiteral("127.%1.%2.%3")
                                          .arg(QRandomGenerator::global()->bounded(1, 255))
                                          .arg(QRandomGenerator::global()->bounded(0, 255))
                                          .arg(QRandomGenerator::global()->bounded(1, 255));
            if (silent.bind(QHostAddress(candidate), 53))
                server_address = candidate;
        }
        QVERIFY2(!server_address.isEmpty(), qPrintable(silent.errorString()));
        QFile resolv(dir_.filePath(QStringLiteral("resolv.conf")));
        QVERIFY(resolv.open(QIODevice::WriteOnly));
        resolv.write("nameserver " + server_address.toLatin1() + "\noptions timeout:5 attempts:2\n");
        resolv.close();
        if (QProcess::execute(QStringLiteral("unshare"), {"-m", "true"}) != 0)
            QSKIP("unshare -m is not allowed here");

        RecordsServer server(QStringLiteral("postgresql://fortaklya@records-db.fortaklya.invalid/records"));
        server.setLauncher({QStringLiteral("unshare"), QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                            QStringLiteral("mount --bind \"$0\" /etc/resolv.conf && exec \"$@\""), resolv.fileName()});
        QElapsedTimer clock;
        clock.start();
        QVERIFY2(server.start(), qPrintable(server.log()));
        const qint64 listening = clock.elapsed();
        QVERIFY2(listening < 2000, qPrintable(QStringLiteral("listening after %1 ms").arg(listening)));
        clock.restart();
        QCOMPARE(healthOf(server.port()), 503);
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QStringLiteral("/health after %1 ms").arg(clock.elapsed())));
        // The writers are looking the name up again by now.
        QThread::msleep(1500);
        clock.restart();
        QVERIFY2(server.stop(SIGTERM), qPrintable(server.log()));
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QStringLiteral("stopped after %1 ms").arg(clock.elapsed())));
        QVERIFY2(server.log().contains(QStringLiteral("records-db.fortaklya.invalid")), qPrintable(server.log()));
    }

    // Everything frozen but the backend of the server's listener, the connection it opens
    // last: that one still answers, but no save can be stored, so /health says 503 within
    // three seconds, every time.
    void healthFollowsTheWritersOnly()
    {
        if (!onPostgres())
            QSKIP("freezing PostgreSQL's processes (FORTAKLYA_TEST_STORE=postgres)");
        const QString db = newDatabase(dir_);
        QVERIFY(!db.isEmpty());
        const QByteArray name = QUrl(db).path().mid(1).toUtf8();
        const QByteArray backends = "SELECT pid FROM pg_stat_activity WHERE datname = '" + name
                                    + "' AND application_name = 'fortaklya-records' "
                                      "ORDER BY backend_start DESC";
        RecordsServer server(db);
        QVERIFY2(server.start(), qPrintable(server.log()));
        QTRY_COMPARE_WITH_TIMEOUT(sqlColumn(db, backends).size(), 3, 10000);
        QCOMPARE(healthOf(server.port()), 200);
        const QString listener = QString::fromLatin1(sqlColumn(db, backends).value(0));

        Freeze freeze;
        QVERIFY(freeze.freeze(listener));
        QElapsedTimer clock;
        clock.start();
        while (healthOf(server.port()) == 200 && clock.elapsed() < 8000)
            QThread::msleep(200);
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QStringLiteral("503 after %1 ms").arg(clock.elapsed())));
        QCOMPARE(get(server.port(), newSave(QStringLiteral("Застыл"), 10)).status, 503);
        QCOMPARE(healthOf(server.port()), 503);
        QVERIFY(freeze.thaw());
        QTRY_COMPARE_WITH_TIMEOUT(healthOf(server.port()), 200, 15000);
        QVERIFY(server.stop(SIGTERM));
    }

    // The moderator's commands wait in libpq, and a frozen database keeps not even its own
    // statement time-out: caught behind a lock when the cluster freezes, --ban-name and a
    // --copy-to into it give up with a clear error and exit code 1, having stored nothing.
    void moderatorCommandsGiveUpOnAFrozenDatabase()
    {
        if (!onPostgres())
            QSKIP("freezing PostgreSQL's processes (FORTAKLYA_TEST_STORE=postgres)");
        const QString db = newDatabase(dir_);
        const QString target = newDatabase(dir_);
        QVERIFY(!db.isEmpty() && !target.isEmpty());
        const QString source = dir_.filePath(QStringLiteral("copied.sqlite3"));
        for (const QString& store : {db, target, source}) {
            RecordsServer server(store); // makes the tables
            QVERIFY2(server.start(), qPrintable(server.log()));
            if (store == source)
                QCOMPARE(get(server.port(), newSave(QStringLiteral("Копия"), 70)).status, 200);
            QVERIFY(server.stop(SIGTERM));
        }
        auto command = [](const QString& store, const QStringList& args) {
            auto process = std::make_unique<QProcess>();
            process->start(QStringLiteral(FORTAKLYA_RECORDS_SERVER), QStringList{QStringLiteral("--db"), store} + args);
            process->waitForStarted(10000);
            return process;
        };
        {
            WriteHold dbHeld(db);
            WriteHold targetHeld(target);
            QVERIFY(dbHeld.held() && targetHeld.held());
            auto ban = command(db, {QStringLiteral("--ban-name"), QStringLiteral("Злодей")});
            auto copy = command(source, {QStringLiteral("--copy-to"), target});
            QThread::msleep(2000); // connected, and waiting behind the locks
            QCOMPARE(ban->state(), QProcess::Running);
            QCOMPARE(copy->state(), QProcess::Running);
            Freeze freeze;
            QVERIFY(freeze.freeze());
            for (QProcess* process : {ban.get(), copy.get()}) {
                QVERIFY(process->waitForFinished(40000));
                QCOMPARE(process->exitCode(), 1);
                const QString said = QString::fromUtf8(process->readAllStandardError());
                QVERIFY2(said.contains(QStringLiteral("no answer from the database for 20 s")), qPrintable(said));
            }
            QVERIFY(freeze.thaw());
        }
        QCOMPARE(sqlColumn(db, "SELECT count(*) FROM banned_names"), QList<QByteArray>{"0"});
        QCOMPARE(storedRows(target).size(), 0);
        QString out;
        QCOMPARE(RecordsServer(source).runCommand({"--copy-to", target}, &out), 0);
        QCOMPARE(storedRows(target).size(), 1);
    }

    // Fewer connection slots than the servers want (a role allowed seven, three servers
    // wanting three each): the last server holds one, and every save sent to it is stored
    // on it; the others it could not open are tried again until they open.
    void savesUseTheConnectionThatWorks()
    {
        if (!onPostgres())
            QSKIP("connection slots of PostgreSQL (FORTAKLYA_TEST_STORE=postgres)");
        const QString db = newDatabase(dir_);
        QVERIFY(!db.isEmpty());
        const QByteArray role = "saver_" + QByteArray::number(QCoreApplication::applicationPid());
        const QByteArray name = QUrl(db).path().mid(1).toUtf8();
        QString error;
        QVERIFY2(execSql(db, "CREATE ROLE " + role + " LOGIN CONNECTION LIMIT 7", &error), qPrintable(error));
        QVERIFY2(execSql(db, "ALTER DATABASE " + name + " OWNER TO " + role, &error), qPrintable(error));
        QString limited = db;
        limited.replace(QStringLiteral("postgresql://fortaklya@"), QStringLiteral("postgresql://%1@").arg(role));
        auto connections = [&] {
            return sqlColumn(db, "SELECT count(*) FROM pg_stat_activity WHERE usename = '" + role + "'")
                .value(0)
                .toInt();
        };

        std::vector<std::unique_ptr<RecordsServer>> servers;
        for (int held : {3, 6, 7}) {
            servers.push_back(std::make_unique<RecordsServer>(limited));
            QVERIFY2(servers.back()->start(), qPrintable(servers.back()->log()));
            QTRY_COMPARE_WITH_TIMEOUT(connections(), held, 10000);
        }
        RecordsServer& last = *servers.back();
        QMutex mutex;
        QList<int> statuses;
        onThreads(20, [&](int i) {
            const int status = get(last.port(), newSave(QStringLiteral("Слот %1").arg(i), 10 + i)).status;
            QMutexLocker lock(&mutex);
            statuses << status;
        });
        QCOMPARE(statuses.count(200), 20);
        QCOMPARE(storedRows(db).size(), 20);

        // Without a listener of its own it still follows the others' saves.
        QCOMPARE(get(servers.front()->port(), newSave(QStringLiteral("Первый"), 99999)).status, 200);
        QTRY_VERIFY_WITH_TIMEOUT(
            recordsText(get(last.port(), kRecordsTarget).body).startsWith(QStringLiteral(">*<Первый>*<99999>*<")),
            10000);

        // Slots set free are taken by the connections it could not open.
        QVERIFY(servers.front()->stop(SIGTERM));
        QTRY_COMPARE_WITH_TIMEOUT(connections(), 6, 15000);
        QVERIFY2(last.log().contains(QStringLiteral("database unreachable")), qPrintable(last.log()));
        for (auto& server : servers)
            server->stop(SIGTERM);
    }
};

QTEST_GUILESS_MAIN(TestServerLiveness)
#include "test_server_liveness.moc"
