// The installed game with the default records host on this machine and nothing
// answering there: it starts the installed records server itself, shows no failure box,
// puts a won bet in the top ten, shares the server with a second game, and leaves no
// server behind a short while after the last game has gone (the linger is cut to two
// seconds here).
#include <QDir>
#include <QFileInfo>
#include <QNetworkProxy>
#include <QStringDecoder>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>
#include <csignal>

#include "e2e/e2e.h"

using namespace e2e;

namespace {
constexpr QSize kStart{496, 368};
constexpr QSize kMessage{295, 95};
constexpr QSize kTopTen{384, 312};
const QString kRecordsPath = QStringLiteral("/games/tesmora/fortaklya/internet/one/records.dat");
const QString kDefaultHost = QStringLiteral(FORTAKLYA_DEFAULT_RECORDS_HOST);
constexpr int kLingerSeconds = 2;
} // namespace

class TestE2EOwnRecords : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        const QUrl url(QStringLiteral("http://") + kDefaultHost + u'/');
        host = url.host();
        port = quint16(url.port(80));
        if (host != QLatin1String("127.0.0.1") && host != QLatin1String("localhost"))
            QSKIP("this build's default records host is not on this machine");
        // The test must find the port free, or it would play against someone's real server.
        if (get(kRecordsPath, nullptr))
            QSKIP("something already answers on the default records port");

        QVERIFY(prefix.isValid() && home.isValid());
        const std::optional<QString> failed = install_into(prefix.path());
        QVERIFY2(!failed, qPrintable(failed.value_or(QString())));
        program = prefix.filePath(QStringLiteral("bin/fortaklya"));
        server = QFileInfo(prefix.filePath(QStringLiteral("bin/fortaklya-records"))).canonicalFilePath();
        QVERIFY(!server.isEmpty());

        // The games started below inherit these.
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
        qputenv("FORTAKLYA_RECORDS_SERVER_LINGER", QByteArray::number(kLingerSeconds));
        QVERIFY2(x.start(), "Xvfb did not start");
    }

    // Nothing started here may outlive the test, whatever failed.
    void cleanupTestCase()
    {
        for (qint64 pid : servers())
            ::kill(pid, SIGTERM);
    }

    void a_won_bet_reaches_the_top_ten_without_a_failure_box()
    {
        for (std::uint64_t seed = 9; seed <= 48; ++seed) {
            Game game(x, kDefaultHost, program);
            QVERIFY(game.start({}, 0.05, seed));
            auto start = game.wait_for_window(kStart);
            QVERIFY2(start, "the start window did not show");
            QVERIFY2(wait_until([this] { return get(kRecordsPath, nullptr); }, 10000), "no records server answered");
            // Once the server answers, the game's own download has had its chance: no box.
            QTest::qWait(1000);
            QVERIFY2(!failure_box(game), "a failure box showed");
            if (seed == 9)
                game.screenshot(QStringLiteral("own-records-start"));
            QVERIFY(QFile::exists(home.filePath(QStringLiteral("data/fortaklya/records.sqlite3"))));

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
            QVERIFY(wait_until([&] { return get(kRecordsPath, &file); }, 5000));
            if (!file.contains(QLatin1String("Svoy"))) {
                game.key(*table, QStringLiteral("ctrl+x"));
                QVERIFY(game.finished(3000));
                continue;
            }
            QVERIFY2(file.startsWith(QLatin1String(">*<Svoy>*<110>*<")), qPrintable(file));
            game.key(*table, QStringLiteral("ctrl+d"));
            auto top = game.wait_for_window(kTopTen);
            QVERIFY2(top, "the top-ten window did not show");
            QTest::qWait(300);
            game.screenshot(QStringLiteral("own-records-top-ten"));
            game.click(*top, {160 + 32, 280 + 12});
            QVERIFY(game.window_gone(kTopTen));
            game.key(*table, QStringLiteral("ctrl+x"));
            QVERIFY(game.finished(3000));
            QCOMPARE(game.process().exitCode(), 0);

            QVERIFY2(wait_until([this] { return servers().isEmpty(); }, (kLingerSeconds + 5) * 1000),
                     "the records server outlived the game");
            QVERIFY(!get(kRecordsPath, nullptr));
            return;
        }
        QFAIL("no game won its first bet");
    }

    // Two games at once share one server; it stays while one of them runs, and goes
    // after the last, also when that one is killed.
    void two_games_share_one_server()
    {
        Game first(x, kDefaultHost, program);
        Game second(x, kDefaultHost, program);
        QVERIFY(first.start({}, 0, 3));
        QVERIFY(second.start({}, 0, 4));
        QVERIFY(first.wait_for_window(kStart) && second.wait_for_window(kStart));
        const auto first_start = own_window(first, kStart);
        QVERIFY(first_start);
        QVERIFY(wait_until([this] { return get(kRecordsPath, nullptr); }, 10000));
        // Started at the same moment, both games may have started a server; the second
        // finds the database taken and ends, leaving one.
        QVERIFY2(wait_until([this] { return servers().size() == 1; }, 10000),
                 qPrintable(QString::number(servers().size())));
        const QList<qint64> shared = servers();
        QVERIFY(!failure_box(first));
        QVERIFY(!failure_box(second));

        first.close_box(*first_start);
        QVERIFY(first.finished(3000));
        QTest::qWait((kLingerSeconds + 1) * 1000);
        QCOMPARE(servers(), shared);
        QVERIFY(get(kRecordsPath, nullptr));

        second.process().kill();
        QVERIFY(second.finished(3000));
        QVERIFY2(wait_until([this] { return servers().isEmpty(); }, (kLingerSeconds + 5) * 1000),
                 "the records server outlived the killed game");
        QVERIFY(!get(kRecordsPath, nullptr));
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

    // GET from the default records host; false when nothing answers with a 200.
    bool get(const QString& path, QString* body) const
    {
        QTcpSocket socket;
        socket.setProxy(QNetworkProxy::NoProxy);
        socket.connectToHost(host, port);
        if (!socket.waitForConnected(1000))
            return false;
        socket.write("GET " + path.toUtf8() + " HTTP/1.1\r\nHost: " + kDefaultHost.toUtf8()
                     + "\r\nConnection: close\r\n\r\n");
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

    // The installed records servers that run now.
    QList<qint64> servers() const
    {
        QList<qint64> found;
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool number = false;
            const qint64 pid = entry.toLongLong(&number);
            if (number && process_alive(pid)
                && QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() == server)
                found << pid;
        }
        return found;
    }

    QTemporaryDir prefix;
    QTemporaryDir home;
    QString program;
    QString server;
    QString host;
    quint16 port = 0;
    XServer x;
};

QTEST_GUILESS_MAIN(TestE2EOwnRecords)
#include "test_e2e_own_records.moc"
