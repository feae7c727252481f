// The records server a game starts for itself: only for the default host on this
// machine, shared by the games that run, and gone a short while after the last one,
// also when that one was killed.
#include <QDir>
#include <QNetworkProxy>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <memory>

#include "records/records_server_launcher.h"

using namespace fortaklya;

namespace {

quint16 free_port()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool answers(quint16 port)
{
    QTcpSocket socket;
    socket.setProxy(QNetworkProxy::NoProxy);
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(1000);
}

// Pids of fortaklya-records processes whose command line names this database.
QList<qint64> servers_of(const QString& db)
{
    QList<qint64> found;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> args = cmdline.readAll().split('\0');
        if (!args.isEmpty() && args.front().endsWith("/fortaklya-records") && args.contains(db.toUtf8()))
            found << pid;
    }
    return found;
}

// Runs `ready` through a launcher and waits for it; the time it took, or -1.
qint64 ensure(RecordsServerLauncher& launcher, int timeout_ms = 15000)
{
    bool ready = false;
    QElapsedTimer clock;
    clock.start();
    launcher.ensure([&ready] { ready = true; });
    if (!QTest::qWaitFor([&ready] { return ready; }, timeout_ms))
        return -1;
    return clock.elapsed();
}

} // namespace

class TestRecordsServerLauncher : public QObject {
    Q_OBJECT
private slots:
    // The data folder is named after the game, as in the game.
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("fortaklya")); }

    void init()
    {
        home = std::make_unique<QTemporaryDir>();
        QVERIFY(home->isValid());
        qputenv("XDG_DATA_HOME", home->filePath(QStringLiteral("data")).toUtf8());
        qputenv("FORTAKLYA_RECORDS_SERVER_LINGER", "1");
        port = free_port();
        listen = QStringLiteral("127.0.0.1:%1").arg(port);
    }
    void cleanup()
    {
        // Nothing of a test may outlive it.
        for (qint64 pid : servers_of(db()))
            ::kill(pid, SIGKILL);
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("FORTAKLYA_RECORDS_SERVER_LINGER");
    }

    void only_the_default_host_on_this_machine_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("fallback");
        QTest::addColumn<QString>("listen"); // empty: never start one
        QTest::newRow("default on loopback") << "127.0.0.1:8093"
                                             << "127.0.0.1:8093"
                                             << "127.0.0.1:8093";
        QTest::newRow("localhost") << "localhost:8093"
                                   << "localhost:8093"
                                   << "127.0.0.1:8093";
        QTest::newRow("IPv6 loopback") << "[::1]:9"
                                       << "[::1]:9"
                                       << "[::1]:9";
        QTest::newRow("no port") << "127.0.0.1"
                                 << "127.0.0.1"
                                 << "127.0.0.1:80";
        QTest::newRow("another port here") << "127.0.0.1:9000"
                                           << "127.0.0.1:8093"
                                           << "";
        QTest::newRow("another machine") << "records.example.org:8093"
                                         << "127.0.0.1:8093"
                                         << "";
        QTest::newRow("default elsewhere") << "records.example.org:8093"
                                           << "records.example.org:8093"
                                           << "";
        QTest::newRow("default on the LAN") << "192.168.1.5:8093"
                                            << "192.168.1.5:8093"
                                            << "";
        QTest::newRow("default on all addresses") << "0.0.0.0:8093"
                                                  << "0.0.0.0:8093"
                                                  << "";
    }
    void only_the_default_host_on_this_machine()
    {
        QFETCH(QString, host);
        QFETCH(QString, fallback);
        QFETCH(QString, listen);
        const auto address = RecordsServerLauncher::local_address(host, fallback);
        QCOMPARE(address.value_or(QString()), listen);
    }

    void found_beside_the_game()
    {
        const auto setup = RecordsServerLauncher::find(listen, QStringLiteral(FORTAKLYA_TEST_GAME_DIR));
        QVERIFY(setup);
        QVERIFY(setup->server.endsWith(QLatin1String("/fortaklya-records")));
        QCOMPARE(setup->data_folder, home->filePath(QStringLiteral("data/fortaklya")));
        QCOMPARE(setup->linger, 1.0);
        // A game without the keeper beside it starts nothing.
        QTemporaryDir empty;
        QVERIFY(!RecordsServerLauncher::find(listen, empty.path()));
    }

    // Two games share one server; it stays while either runs and goes after the last.
    void two_games_share_one_server()
    {
        const auto setup = RecordsServerLauncher::find(listen, QStringLiteral(FORTAKLYA_TEST_GAME_DIR));
        QVERIFY(setup);
        auto first = std::make_unique<RecordsServerLauncher>(*setup);
        QVERIFY(ensure(*first) >= 0);
        QVERIFY(first->started_one());
        QVERIFY(answers(port));
        QVERIFY(QFile::exists(db()));
        const QList<qint64> server = servers_of(db());
        QCOMPARE(server.size(), 1);

        auto second = std::make_unique<RecordsServerLauncher>(*setup);
        QVERIFY(ensure(*second) >= 0);
        QVERIFY(!second->started_one());

        first.reset();
        QTest::qWait(2500); // over the linger time
        QCOMPARE(servers_of(db()), server);
        QVERIFY(answers(port));

        second.reset();
        QVERIFY(QTest::qWaitFor([this] { return servers_of(db()).isEmpty(); }, 5000));
        QVERIFY(!answers(port));
        QVERIFY(QFile::exists(db()));
    }

    // A game killed outright lets go of its lease all the same.
    void a_killed_game_lets_the_server_go()
    {
        const auto setup = RecordsServerLauncher::find(listen, QStringLiteral(FORTAKLYA_TEST_GAME_DIR));
        QVERIFY(setup);
        {
            RecordsServerLauncher launcher(*setup);
            QVERIFY(ensure(launcher) >= 0);
            QVERIFY(answers(port));
        }
        // Another game, here a process holding the lease as a game does, started within
        // the linger time.
        QProcess game;
        game.start(QStringLiteral("flock"), {QStringLiteral("--shared"), QStringLiteral("--no-fork"), lease(),
                                             QStringLiteral("sleep"), QStringLiteral("60")});
        QVERIFY(game.waitForStarted());
        QTest::qWait(2500);
        QCOMPARE(servers_of(db()).size(), 1);
        game.kill();
        game.waitForFinished();
        QVERIFY(QTest::qWaitFor([this] { return servers_of(db()).isEmpty(); }, 5000));
    }

    // Something already answers there: the game uses it and starts nothing.
    void a_server_already_answering_is_used()
    {
        QTcpServer other;
        QVERIFY(other.listen(QHostAddress::LocalHost, port));
        const auto setup = RecordsServerLauncher::find(listen, QStringLiteral(FORTAKLYA_TEST_GAME_DIR));
        RecordsServerLauncher launcher(*setup);
        const qint64 took = ensure(launcher);
        QVERIFY(took >= 0);
        QVERIFY(!launcher.started_one());
        QVERIFY(servers_of(db()).isEmpty());
    }

    // A server that cannot start: the game goes on after a bounded wait, and the
    // download then reports the failure as it would without any of this.
    void a_server_that_cannot_start_holds_nothing_up()
    {
        auto setup = RecordsServerLauncher::find(listen, QStringLiteral(FORTAKLYA_TEST_GAME_DIR));
        QVERIFY(setup);
        setup->server = QStringLiteral("/bin/false");
        RecordsServerLauncher launcher(*setup);
        const qint64 took = ensure(launcher);
        QVERIFY(took >= 0);
        QVERIFY2(took < 12000, qPrintable(QString::number(took)));
        QVERIFY(launcher.started_one());
        QVERIFY(!answers(port));
    }

private:
    QString db() const { return home->filePath(QStringLiteral("data/fortaklya/records.sqlite3")); }
    QString lease() const { return home->filePath(QStringLiteral("data/fortaklya/records-server.lease")); }

    std::unique_ptr<QTemporaryDir> home;
    quint16 port = 0;
    QString listen;
};

QTEST_MAIN(TestRecordsServerLauncher)
#include "test_records_server_launcher.moc"
