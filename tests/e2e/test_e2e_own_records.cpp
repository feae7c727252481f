// The installed game with the default records host on this machine: it runs its home's
// own records server (found by the address its keeper writes, never by a port that
// answers), shows no failure box, puts a won bet in that top ten, shares the server with
// a second game of the home, and leaves no server behind a short while after the last
// game of the home has gone (the linger is cut to two seconds here). Two homes on one
// machine each have their own: one's going never stops the other's, and each keeps its
// rows across a restart.
#include <QDir>
#include <QFileInfo>
#include <QNetworkProxy>
#include <QProcess>
#include <QStringDecoder>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>
#include <csignal>

#include "core/record_line.h"
#include "e2e/e2e.h"

using namespace e2e;

namespace {
constexpr QSize kStart{496, 368};
constexpr QSize kMessage{295, 95};
constexpr QSize kTopTen{384, 340};
const QString kRecordsPath = QStringLiteral("/games/tesmora/fortaklya/internet/one/records.dat");
const QString kSavePath = QStringLiteral("/games/tesmora/fortaklya/game_save.php");
const QString kDefaultHost = QStringLiteral(FORTAKLYA_DEFAULT_RECORDS_HOST);
constexpr int kLingerSeconds = 2;

// GET from `address` (host:port); false when nothing answers with a 200.
bool get(const QString& address, const QString& path, QString* body = nullptr)
{
    const QUrl url(QStringLiteral("http://") + address + u'/');
    if (!url.isValid() || url.port() <= 0)
        return false;
    QTcpSocket socket;
    socket.setProxy(QNetworkProxy::NoProxy);
    socket.connectToHost(url.host(), quint16(url.port()));
    if (!socket.waitForConnected(1000))
        return false;
    socket.write("GET " + path.toUtf8() + " HTTP/1.1\r\nHost: " + address.toUtf8() + "\r\nConnection: close\r\n\r\n");
    QByteArray reply;
    while (socket.waitForReadyRead(3000))
        reply += socket.readAll();
    if (!reply.startsWith("HTTP/1.1 200"))
        return false;
    if (body) {
        QStringDecoder decode("windows-1251");
        *body = decode(reply.mid(reply.indexOf("\r\n\r\n") + 4));
    }
    return true;
}

// A record of `name` with `bank`, saved straight into the server at `address`.
bool save(const QString& address, const QString& name, qint64 bank)
{
    const auto line = fortaklya::record_line(1, name.toStdU16String(), bank);
    return line
           && get(address, kSavePath + QStringLiteral("?Code=")
                               + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdU16String(*line))));
}

// One home: its data folder, where its server's database and address live.
struct Home {
    QTemporaryDir dir;
    QString data() const { return dir.filePath(QStringLiteral("data")); }
    QString db() const { return dir.filePath(QStringLiteral("data/fortaklya/records.sqlite3")); }
    // The address the home's keeper wrote; empty while none.
    QString address() const
    {
        QFile file(dir.filePath(QStringLiteral("data/fortaklya/records-server.address")));
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).trimmed() : QString();
    }
    // The address once its server answers there.
    QString wait_for_server() const
    {
        QString found;
        wait_until(
            [&] {
                found = address();
                return !found.isEmpty() && get(found, kRecordsPath);
            },
            10000, 100);
        return found;
    }
    void seat(Game& game) const { game.set_environment(QStringLiteral("XDG_DATA_HOME"), data()); }
};
} // namespace

class TestE2EOwnRecords : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        const QUrl url(QStringLiteral("http://") + kDefaultHost + u'/');
        const QString host = url.host();
        if (host != QLatin1String("127.0.0.1") && host != QLatin1String("localhost"))
            QSKIP("this build's default records host is not on this machine");

        QVERIFY(prefix.isValid() && first_home.dir.isValid() && second_home.dir.isValid());
        const std::optional<QString> failed = install_into(prefix.path());
        QVERIFY2(!failed, qPrintable(failed.value_or(QString())));
        program = prefix.filePath(QStringLiteral("bin/fortaklya"));
        server = QFileInfo(prefix.filePath(QStringLiteral("bin/fortaklya-records"))).canonicalFilePath();
        QVERIFY(!server.isEmpty());

        // Someone else's records server where the default address points, when that port
        // is free: the games must never take it for theirs.
        if (!get(kDefaultHost, kRecordsPath)) {
            decoy.start(server, {QStringLiteral("--listen"), kDefaultHost, QStringLiteral("--db"),
                                 decoy_dir.filePath(QStringLiteral("records.sqlite3"))});
            QVERIFY(decoy.waitForStarted());
            QVERIFY(wait_until([] { return get(kDefaultHost, kRecordsPath); }, 10000, 100));
            QVERIFY(save(kDefaultHost, QStringLiteral("Chuzhoy"), 99999));
        }

        qputenv("FORTAKLYA_RECORDS_SERVER_LINGER", QByteArray::number(kLingerSeconds));
        QVERIFY2(x.start(), "Xvfb did not start");
    }

    // Nothing started here may outlive the test, whatever failed.
    void cleanupTestCase()
    {
        for (const Home* home : {&first_home, &second_home})
            for (qint64 pid : servers_of(home->db()))
                ::kill(pid, SIGTERM);
        if (decoy.state() != QProcess::NotRunning) {
            decoy.terminate();
            decoy.waitForFinished(5000);
        }
    }

    void a_won_bet_reaches_the_top_ten_without_a_failure_box()
    {
        for (std::uint64_t seed = 9; seed <= 48; ++seed) {
            Game game(x, kDefaultHost, program);
            first_home.seat(game);
            QVERIFY(game.start({}, 0.05, seed));
            auto start = game.wait_for_window(kStart);
            QVERIFY2(start, "the start window did not show");
            const QString address = first_home.wait_for_server();
            QVERIFY2(!address.isEmpty(), "no records server of the home answered");
            QVERIFY(address != kDefaultHost);
            // Once the server answers, the game's own download has had its chance: no box.
            QTest::qWait(1000);
            QVERIFY2(!failure_box(game), "a failure box showed");
            if (seed == 9)
                game.screenshot(QStringLiteral("own-records-start"));
            QVERIFY(QFile::exists(first_home.db()));

            // Every seed's own first bet: the table the last seed's game kept is left.
            if (QFileInfo(first_home.data() + QStringLiteral("/fortaklya/kept-table.txt")).size() > 0)
                game.click(*start, layout::kStartAfresh);
            game.click(*start, {168 + 88, 24 + 17});
            game.type(*start, QStringLiteral("Svoy"));
            game.key(*start, QStringLiteral("Return"));
            int menu = 0;
            const auto table = game.wait_for_table(QStringLiteral("Svoy"), &menu);
            QVERIFY2(table, "the table window did not show");
            game.click(*table, {104 + 76, menu + 272 + 12});
            game.type(*table, QStringLiteral("10"));
            game.click(*table, {144 + 36, menu + 320 + 16});
            auto message = game.wait_for_window(kMessage, 60000);
            QVERIFY2(message, "no result message");
            game.click(*message, {80 + 64, 64 + 12});
            QVERIFY(game.window_gone(kMessage));

            QString file;
            QVERIFY(wait_until([&] { return get(address, kRecordsPath, &file); }, 5000));
            if (!file.contains(QLatin1String("Svoy"))) {
                game.key(*table, QStringLiteral("ctrl+x"));
                QVERIFY(game.finished(3000));
                continue;
            }
            QVERIFY2(file.startsWith(QLatin1String(">*<Svoy>*<110>*<")), qPrintable(file));
            // Nothing of it went to the server at the default address.
            QString others;
            if (get(kDefaultHost, kRecordsPath, &others))
                QVERIFY2(!others.contains(QLatin1String("Svoy")), qPrintable(others));
            game.key(*table, QStringLiteral("ctrl+d"));
            auto top = game.wait_for_window(kTopTen);
            QVERIFY2(top, "the top-ten window did not show");
            QTest::qWait(300);
            game.screenshot(QStringLiteral("own-records-top-ten"));
            game.click(*top, {160 + 32, 308 + 12});
            QVERIFY(game.window_gone(kTopTen));
            game.key(*table, QStringLiteral("ctrl+x"));
            QVERIFY(game.finished(3000));
            QCOMPARE(game.process().exitCode(), 0);

            QVERIFY2(wait_until([this] { return servers_of(first_home.db()).isEmpty(); }, (kLingerSeconds + 5) * 1000),
                     "the records server outlived the game");
            QVERIFY(!get(address, kRecordsPath));
            QVERIFY(first_home.address().isEmpty());
            return;
        }
        QFAIL("no game won its first bet");
    }

    // Two games of one home at once share one server; it stays while one of them runs,
    // and goes after the last, also when that one is killed.
    void two_games_share_one_server()
    {
        Game first(x, kDefaultHost, program);
        Game second(x, kDefaultHost, program);
        first_home.seat(first);
        first_home.seat(second);
        QVERIFY(first.start({}, 0, 3));
        QVERIFY(second.start({}, 0, 4));
        QVERIFY(first.wait_for_window(kStart) && second.wait_for_window(kStart));
        const auto first_start = own_window(first, kStart);
        QVERIFY(first_start);
        const QString address = first_home.wait_for_server();
        QVERIFY(!address.isEmpty());
        // Started at the same moment, both games may have started a keeper; the second
        // finds the first's lock and ends, leaving one server.
        QVERIFY2(wait_until([this] { return servers_of(first_home.db()).size() == 1; }, 10000),
                 qPrintable(QString::number(servers_of(first_home.db()).size())));
        const QList<qint64> shared = servers_of(first_home.db());
        QTest::qWait(1000);
        QVERIFY(!failure_box(first));
        QVERIFY(!failure_box(second));

        first.close_box(*first_start);
        QVERIFY(first.finished(3000));
        QTest::qWait((kLingerSeconds + 1) * 1000);
        QCOMPARE(servers_of(first_home.db()), shared);
        QVERIFY(get(address, kRecordsPath));

        second.process().kill();
        QVERIFY(second.finished(3000));
        QVERIFY2(wait_until([this] { return servers_of(first_home.db()).isEmpty(); }, (kLingerSeconds + 5) * 1000),
                 "the records server outlived the killed game");
        QVERIFY(!get(address, kRecordsPath));
    }

    // Two homes on one machine: the second game runs its own server; the first home's
    // last game quitting stops only the first's; the second's top ten still works, and
    // keeps its rows when its server starts again.
    void each_home_its_own_top_ten()
    {
        Game first(x, kDefaultHost, program);
        first_home.seat(first);
        QVERIFY(first.start({}, 0, 5));
        QVERIFY(first.wait_for_window(kStart));
        const QString first_address = first_home.wait_for_server();
        QVERIFY(!first_address.isEmpty());

        Game second(x, kDefaultHost, program);
        second_home.seat(second);
        QVERIFY(second.start({}, 0, 6));
        const QString second_address = second_home.wait_for_server();
        QVERIFY(!second_address.isEmpty());
        QVERIFY(second_address != first_address);
        QCOMPARE(servers_of(second_home.db()).size(), 1);
        // A row of the second home, as a game of it would have saved it.
        QVERIFY(save(second_address, QStringLiteral("Ona"), 4321));
        QString rows;
        QVERIFY(get(first_address, kRecordsPath, &rows));
        QVERIFY2(!rows.contains(QLatin1String("Ona")), qPrintable(rows));

        const auto first_start = own_window(first, kStart);
        QVERIFY(first_start);
        first.close_box(*first_start);
        QVERIFY(first.finished(3000));
        QVERIFY2(wait_until([this] { return servers_of(first_home.db()).isEmpty(); }, (kLingerSeconds + 5) * 1000),
                 "the first home's server outlived its game");
        QTest::qWait(1000);
        QCOMPARE(servers_of(second_home.db()).size(), 1);

        // The second player's top ten, after the first has gone: no failure, her rows.
        auto start = own_window(second, kStart);
        QVERIFY(start);
        second.click(*start, {168 + 88, 24 + 17});
        second.type(*start, QStringLiteral("Ona"));
        second.key(*start, QStringLiteral("Return"));
        int menu = 0;
        const auto table = second.wait_for_table(QStringLiteral("Ona"), &menu);
        QVERIFY2(table, "the table window did not show");
        second.key(*table, QStringLiteral("ctrl+d"));
        auto top = second.wait_for_window(kTopTen);
        QVERIFY2(top, "the top-ten window did not show");
        QTest::qWait(1000);
        QVERIFY2(!failure_box(second), "a failure box showed");
        second.screenshot(QStringLiteral("own-records-second-home"));
        QVERIFY(get(second_address, kRecordsPath, &rows));
        QVERIFY2(rows.startsWith(QLatin1String(">*<Ona>*<4321>*<")), qPrintable(rows));
        second.click(*top, {160 + 32, 308 + 12});
        QVERIFY(second.window_gone(kTopTen));
        second.key(*table, QStringLiteral("ctrl+x"));
        QVERIFY(second.finished(3000));
        QVERIFY(wait_until([this] { return servers_of(second_home.db()).isEmpty(); }, (kLingerSeconds + 5) * 1000));

        // Her next start: a new server of her home, with her rows.
        Game again(x, kDefaultHost, program);
        second_home.seat(again);
        QVERIFY(again.start({}, 0, 7));
        QVERIFY(again.wait_for_window(kStart));
        const QString again_address = second_home.wait_for_server();
        QVERIFY(!again_address.isEmpty());
        QVERIFY(get(again_address, kRecordsPath, &rows));
        QVERIFY2(rows.startsWith(QLatin1String(">*<Ona>*<4321>*<")), qPrintable(rows));
        QTest::qWait(1000);
        QVERIFY(!failure_box(again));
        again.process().kill();
        QVERIFY(again.finished(3000));
    }

private:
    // Whether one of the game's windows is the failure box, by its title. (Game::windows
    // searches by process or by name, so its title pattern filters nothing.)
    bool failure_box(const Game& game) const
    {
        for (const Window& w : game.windows(QStringLiteral(".")))
            if (run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), w.id}, x.environment())
                == QStringLiteral("Внимание!"))
                return true;
        return false;
    }

    // The game's own window of that size. (Game::windows searches by process or by
    // name, so with two games it lists the windows of both.)
    std::optional<Window> own_window(Game& game, QSize size) const
    {
        const QString pid = QString::number(game.process().processId());
        for (const Window& w : game.windows(QStringLiteral(".")))
            if (w.geometry.size() == size
                && run(QStringLiteral("xdotool"), {QStringLiteral("getwindowpid"), w.id}, x.environment()) == pid)
                return w;
        return std::nullopt;
    }

    // The installed records servers that run now on the database `db`.
    QList<qint64> servers_of(const QString& db) const
    {
        QList<qint64> found;
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool number = false;
            const qint64 pid = entry.toLongLong(&number);
            if (!number || !process_alive(pid)
                || QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() != server)
                continue;
            QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
            if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().split('\0').contains(db.toUtf8()))
                found << pid;
        }
        return found;
    }

    QTemporaryDir prefix;
    Home first_home;
    Home second_home;
    QTemporaryDir decoy_dir;
    QProcess decoy;
    QString program;
    QString server;
    XServer x;
};

QTEST_GUILESS_MAIN(TestE2EOwnRecords)
#include "test_e2e_own_records.moc"
