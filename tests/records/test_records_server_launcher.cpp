// The records server a game starts for its home: only for the default host on this
// machine, found by the address its keeper writes (never by a port that answers), shared
// by the games of that home, and gone a short while after the last of them, also when
// that one was killed; another home has its own.
#include <QDir>
#include <QNetworkProxy>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>
#include <csignal>
#include <memory>
#include <sys/stat.h>

#include "records/records_server_launcher.h"

using namespace fortaklya;

namespace {

quint16 port_of(const std::optional<QString>& address)
{
    return address ? quint16(address->mid(address->lastIndexOf(u':') + 1).toUInt()) : 0;
}

bool answers(quint16 port)
{
    if (port == 0)
        return false;
    QTcpSocket socket;
    socket.setProxy(QNetworkProxy::NoProxy);
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(1000);
}

// Pids of processes whose program ends with `program` and whose command line names `argument`.
QList<qint64> processes_of(const QByteArray& program, const QString& argument)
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
        if (!args.isEmpty() && args.front().endsWith(program) && args.contains(argument.toUtf8()))
            found << pid;
    }
    return found;
}

// Pids of fortaklya-records processes whose command line names this database.
QList<qint64> servers_of(const QString& db)
{
    return processes_of("/fortaklya-records", db);
}

// Runs `ready` through a launcher and waits for it; the time it took, or -1.
qint64 ensure(RecordsServerLauncher& launcher, int timeout_ms = 15000)
{
    bool ready = false;
    QElapsedTimer clock;
    clock.start();
    launcher.ensure([&ready](const std::optional<QString>&) { ready = true; });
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
    }
    void cleanup()
    {
        // Nothing of a test may outlive it.
        for (const QString& db : {db(), other_db()})
            for (qint64 pid : servers_of(db))
                ::kill(pid, SIGKILL);
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("FORTAKLYA_RECORDS_SERVER_LINGER");
    }

    void only_the_default_host_on_this_machine_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("fallback");
        QTest::addColumn<QString>("listen"); // the server's host; empty: never start one
        QTest::newRow("default on loopback") << "127.0.0.1:8093"
                                             << "127.0.0.1:8093"
                                             << "127.0.0.1";
        QTest::newRow("localhost") << "localhost:8093"
                                   << "localhost:8093"
                                   << "127.0.0.1";
        QTest::newRow("IPv6 loopback") << "[::1]:9"
                                       << "[::1]:9"
                                       << "[::1]";
        QTest::newRow("no port") << "127.0.0.1"
                                 << "127.0.0.1"
                                 << "127.0.0.1";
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
        const auto address = RecordsServerLauncher::local_host(host, fallback);
        QCOMPARE(address.value_or(QString()), listen);
    }

    // The package's service, once enabled, is the one the games use.
    void the_machine_wide_service_when_enabled()
    {
        QTemporaryDir systemd;
        QVERIFY(!RecordsServerLauncher::machine_service_enabled(systemd.path()));
        QVERIFY(QDir(systemd.path()).mkpath(QStringLiteral("multi-user.target.wants")));
        QVERIFY(QFile(systemd.filePath(QStringLiteral("unit"))).open(QIODevice::WriteOnly));
        // Another unit enabled, or ours merely installed, is not ours enabled.
        QVERIFY(QFile::link(systemd.filePath(QStringLiteral("unit")),
                            systemd.filePath(QStringLiteral("multi-user.target.wants/other.service"))));
        QVERIFY(QFile::copy(systemd.filePath(QStringLiteral("unit")),
                            systemd.filePath(QStringLiteral("fortaklya-records.service"))));
        QVERIFY(!RecordsServerLauncher::machine_service_enabled(systemd.path()));
        QVERIFY(QFile::link(systemd.filePath(QStringLiteral("unit")),
                            systemd.filePath(QStringLiteral("multi-user.target.wants/fortaklya-records.service"))));
        QVERIFY(RecordsServerLauncher::machine_service_enabled(systemd.path()));
    }

    void found_beside_the_game()
    {
        const auto setup = RecordsServerLauncher::find(kHost, QStringLiteral(FORTAKLYA_TEST_GAME_DIR));
        QVERIFY(setup);
        QVERIFY(setup->server.endsWith(QLatin1String("/fortaklya-records")));
        QCOMPARE(setup->data_folder, home->filePath(QStringLiteral("data/fortaklya")));
        QCOMPARE(setup->linger, 1.0);
        // A game without the keeper beside it starts nothing.
        QTemporaryDir empty;
        QVERIFY(!RecordsServerLauncher::find(kHost, empty.path()));
    }

    // Two games share one server; it stays while either runs and goes after the last.
    void two_games_share_one_server()
    {
        const auto setup = RecordsServerLauncher::find(kHost, QStringLiteral(FORTAKLYA_TEST_GAME_DIR));
        QVERIFY(setup);
        auto first = std::make_unique<RecordsServerLauncher>(*setup);
        QVERIFY(ensure(*first) >= 0);
        QVERIFY(first->started_one());
        QVERIFY(first->address());
        const quint16 port = port_of(first->address());
        QVERIFY(answers(port));
        QVERIFY(QFile::exists(db()));
        const QList<qint64> server = servers_of(db());
        QCOMPARE(server.size(), 1);

        auto second = std::make_unique<RecordsServerLauncher>(*setup);
        QVERIFY(ensure(*second) >= 0);
        QVERIFY(!second->started_one());
        QCOMPARE(second->address(), first->address());

        first.reset();
        QTest::qWait(2500); // over the linger time
        QCOMPARE(servers_of(db()), server);
        QVERIFY(answers(port));

        second.reset();
        QVERIFY(QTest::qWaitFor([this] { return servers_of(db()).isEmpty(); }, 5000));
        QVERIFY(!answers(port));
        QVERIFY(QFile::exists(db()));
        // Gone with its server: no game takes the address of a server that has stopped.
        QCOMPARE(RecordsServerLauncher::running_address(setup->data_folder), std::nullopt);
    }

    // Two homes: each game uses its own home's server, and a home's games never hold up,
    // nor stop, the other's.
    void each_home_its_own_server()
    {
        const auto setup = RecordsServerLauncher::find(kHost, QStringLiteral(FORTAKLYA_TEST_GAME_DIR));
        QVERIFY(setup);
        auto other_setup = *setup;
        other_setup.data_folder = home->filePath(QStringLiteral("other/fortaklya"));

        auto first = std::make_unique<RecordsServerLauncher>(*setup);
        QVERIFY(ensure(*first) >= 0);
        auto second = std::make_unique<RecordsServerLauncher>(other_setup);
        QVERIFY(ensure(*second) >= 0);
        QVERIFY(first->started_one() && second->started_one());
        QVERIFY(first->address() && second->address());
        QVERIFY(*first->address() != *second->address());
        QCOMPARE(servers_of(db()).size(), 1);
        QCOMPARE(servers_of(other_db()).size(), 1);

        // The first home's last game goes: its server goes, the second's stays.
        first.reset();
        QVERIFY(QTest::qWaitFor([this] { return servers_of(db()).isEmpty(); }, 5000));
        QTest::qWait(1500);
        QCOMPARE(servers_of(other_db()).size(), 1);
        QVERIFY(answers(port_of(second->address())));
    }

    // A keeper killed outright (its address still in the file, nobody holding it) and a
    // named pipe in the address file's place: neither is taken for a server, nor waited on.
    void a_stale_or_strange_address_file_is_not_taken()
    {
        const auto setup = RecordsServerLauncher::find(kHost, QStringLiteral(FORTAKLYA_TEST_GAME_DIR));
        QVERIFY(setup);
        QVERIFY(QDir().mkpath(setup->data_folder));
        QTcpServer someone;
        QVERIFY(someone.listen(QHostAddress::LocalHost, 0));
        {
            QFile stale(address_file());
            QVERIFY(stale.open(QIODevice::WriteOnly));
            stale.write(QStringLiteral("127.0.0.1:%1\n").arg(someone.serverPort()).toLatin1());
        }
        QCOMPARE(RecordsServerLauncher::running_address(setup->data_folder), std::nullopt);
        RecordsServerLauncher launcher(*setup);
        QVERIFY(ensure(launcher) >= 0);
        QVERIFY(launcher.started_one());
        QVERIFY(launcher.address());
        QVERIFY(port_of(launcher.address()) != someone.serverPort());
        QVERIFY(answers(port_of(launcher.address())));

        QFile::remove(address_file());
        QVERIFY(::mkfifo(QFile::encodeName(address_file()).constData(), 0600) == 0);
        QCOMPARE(RecordsServerLauncher::running_address(setup->data_folder), std::nullopt);
    }

    // Named pipes where the lease and the address belong hold nothing up: set aside, and
    // the home's server started all the same.
    void pipes_in_place_of_the_files_are_set_aside()
    {
        const auto setup = RecordsServerLauncher::find(kHost, QStringLiteral(FORTAKLYA_TEST_GAME_DIR));
        QVERIFY(setup);
        QVERIFY(QDir().mkpath(setup->data_folder));
        QVERIFY(::mkfifo(QFile::encodeName(lease()).constData(), 0600) == 0);
        QVERIFY(::mkfifo(QFile::encodeName(address_file()).constData(), 0600) == 0);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("is kept as .*records-server.lease.damaged-"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("is kept as .*records-server.address.damaged-"));
        RecordsServerLauncher launcher(*setup);
        QVERIFY(ensure(launcher) >= 0);
        QVERIFY(launcher.address());
        QVERIFY(answers(port_of(launcher.address())));
        QVERIFY(QFileInfo(address_file()).isFile());
    }

    // A game killed outright lets go of its lease all the same.
    void a_killed_game_lets_the_server_go()
    {
        const auto setup = RecordsServerLauncher::find(kHost, QStringLiteral(FORTAKLYA_TEST_GAME_DIR));
        QVERIFY(setup);
        {
            RecordsServerLauncher launcher(*setup);
            QVERIFY(ensure(launcher) >= 0);
            QVERIFY(answers(port_of(launcher.address())));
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

    // Something answering on the default port is nobody's server of this home: the game
    // starts its own all the same.
    void a_port_that_answers_is_not_taken()
    {
        QTcpServer other;
        const QUrl url(QStringLiteral("http://" FORTAKLYA_DEFAULT_RECORDS_HOST "/"));
        if (!other.listen(QHostAddress::LocalHost, quint16(url.port(80))))
            QVERIFY(other.listen(QHostAddress::LocalHost, 0));
        const auto setup = RecordsServerLauncher::find(kHost, QStringLiteral(FORTAKLYA_TEST_GAME_DIR));
        RecordsServerLauncher launcher(*setup);
        QVERIFY(ensure(launcher) >= 0);
        QVERIFY(launcher.started_one());
        QVERIFY(port_of(launcher.address()) != other.serverPort());
        QCOMPARE(servers_of(db()).size(), 1);
    }

    // The keeper and its server killed outright while a game plays: the address is no longer
    // the home's (its port is anyone's now), and looking again starts the home's server anew.
    void a_keeper_gone_is_started_again()
    {
        const auto setup = RecordsServerLauncher::find(kHost, QStringLiteral(FORTAKLYA_TEST_GAME_DIR));
        QVERIFY(setup);
        RecordsServerLauncher launcher(*setup);
        QVERIFY(ensure(launcher) >= 0);
        const std::optional<QString> first = launcher.address();
        QVERIFY(first);
        QVERIFY(launcher.still_holds(*first));
        const QList<qint64> keeper = processes_of("/fortaklya-records-keeper", lease());
        QCOMPARE(keeper.size(), 1);
        for (qint64 pid : keeper + servers_of(db()))
            ::kill(pid, SIGKILL);
        QVERIFY(QTest::qWaitFor([&] { return !launcher.still_holds(*first); }, 5000));

        QVERIFY(ensure(launcher) >= 0);
        QVERIFY(launcher.address());
        QVERIFY(launcher.still_holds(*launcher.address()));
        QVERIFY(answers(port_of(launcher.address())));
        QCOMPARE(servers_of(db()).size(), 1);
    }

    // A server that cannot start: the game goes on after a bounded wait, and the
    // download then reports the failure as it would without any of this.
    void a_server_that_cannot_start_holds_nothing_up()
    {
        auto setup = RecordsServerLauncher::find(kHost, QStringLiteral(FORTAKLYA_TEST_GAME_DIR));
        QVERIFY(setup);
        setup->server = QStringLiteral("/bin/false");
        RecordsServerLauncher launcher(*setup);
        const qint64 took = ensure(launcher);
        QVERIFY(took >= 0);
        QVERIFY2(took < 12000, qPrintable(QString::number(took)));
        QVERIFY(launcher.started_one());
        QCOMPARE(launcher.address(), std::nullopt);
    }

private:
    QString db() const { return home->filePath(QStringLiteral("data/fortaklya/records.sqlite3")); }
    QString other_db() const { return home->filePath(QStringLiteral("other/fortaklya/records.sqlite3")); }
    QString lease() const { return home->filePath(QStringLiteral("data/fortaklya/records-server.lease")); }
    QString address_file() const { return home->filePath(QStringLiteral("data/fortaklya/records-server.address")); }

    const QString kHost = QStringLiteral("127.0.0.1");
    std::unique_ptr<QTemporaryDir> home;
};

QTEST_MAIN(TestRecordsServerLauncher)
#include "test_records_server_launcher.moc"
