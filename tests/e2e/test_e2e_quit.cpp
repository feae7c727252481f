// Quitting the built game under its own X server: by the close box of the start window
// and of the table, by the table's menu and by Ctrl+X, at the start, between bets, in a
// pause of either turn, over an open window and during a records download. Every way
// must end the process at once with status 0, leaving no child process and no error.
#include <QRegularExpression>
#include <QTcpSocket>
#include <QtTest>
#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/record_line.h"
#include "e2e/e2e.h"
#include "support/requirements.h"

using namespace e2e;

namespace {

using namespace e2e::layout;

// Seed 11 hands the turn to the player at once (the bot misses all thirteen cards);
// should it stop doing so, the test plays more bets until one does.
constexpr std::uint64_t kPlayerGetsTheTurn = 11;

// A records host that answers every download with `reply` until told to hold, and from
// then on accepts connections and never answers them: a download that hangs.
class SilentServer {
public:
    ~SilentServer()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        for (int fd : held_)
            ::close(fd);
        if (listen_fd_ >= 0)
            ::close(listen_fd_);
    }

    bool start(const QByteArray& reply)
    {
        reply_ = reply;
        listen_fd_ = e2e::listen_on_loopback(&host_);
        if (listen_fd_ < 0)
            return false;
        thread_ = std::thread([this] { serve(); });
        return true;
    }
    QString host() const { return host_; }
    void hold(bool on)
    {
        hold_ = on;
        held_connections_ = 0;
    }
    int held_connections() const { return held_connections_; }

private:
    void serve()
    {
        while (!stop_) {
            pollfd waiting{listen_fd_, POLLIN, 0};
            if (::poll(&waiting, 1, 50) <= 0)
                continue;
            const int fd = ::accept(listen_fd_, nullptr, nullptr);
            if (fd < 0)
                continue;
            if (hold_) {
                held_.push_back(fd); // read by nobody, answered never
                ++held_connections_;
                continue;
            }
            QByteArray request;
            char buffer[4096];
            while (!request.contains("\r\n\r\n")) {
                pollfd readable{fd, POLLIN, 0};
                if (::poll(&readable, 1, 3000) <= 0)
                    break;
                const ssize_t got = ::read(fd, buffer, sizeof buffer);
                if (got <= 0)
                    break;
                request.append(buffer, got);
            }
            [[maybe_unused]] const ssize_t sent = ::write(fd, reply_.constData(), reply_.size());
            ::close(fd);
        }
    }

    int listen_fd_ = -1;
    QString host_;
    QByteArray reply_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> hold_{false};
    std::atomic<int> held_connections_{0};
    std::vector<int> held_;
};

// The records file as the real server serves it, bytes untouched, in a whole reply.
QByteArray records_reply(const QString& host)
{
    QTcpSocket socket;
    const int colon = host.lastIndexOf(u':');
    socket.connectToHost(host.left(colon), host.mid(colon + 1).toUShort());
    if (!socket.waitForConnected(3000))
        return {};
    const QByteArray path = QByteArray::fromStdString(std::string(fortaklya::kRecordsPath));
    socket.write("GET " + path + " HTTP/1.1\r\nHost: " + host.toUtf8() + "\r\nConnection: close\r\n\r\n");
    QByteArray reply;
    while (socket.waitForReadyRead(3000))
        reply += socket.readAll();
    const qsizetype body = reply.indexOf("\r\n\r\n");
    if (!reply.startsWith("HTTP/1.1 200") || body < 0)
        return {};
    const QByteArray content = reply.mid(body + 4);
    return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(content.size())
           + "\r\nConnection: close\r\n\r\n" + content;
}

} // namespace

class TestE2EQuit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        FORTAKLYA_NEEDS("programs", fortaklya::testing::missing_programs({"Xvfb", "xdotool", "import"}));
        QVERIFY2(x.start(), "Xvfb did not start");
        QVERIFY2(records.start(), "the records server did not start");
        const QByteArray reply = records_reply(records.host());
        QVERIFY2(!reply.isEmpty(), "no records file from the records server");
        QVERIFY(silent.start(reply));
    }

    void quit_data()
    {
        QTest::addColumn<QString>("moment");
        QTest::addColumn<QString>("way");

        QTest::newRow("start window, its close box") << "start"
                                                     << "close start";
        for (const char* way : {"close table", "menu", "ctrl+x"}) {
            QTest::addRow("between bets, %s", way) << "between bets" << way;
            QTest::addRow("pause of the bot's turn, %s", way) << "bot pause" << way;
        }
        for (const char* way : {"close table", "ctrl+x"}) {
            QTest::addRow("pause of the player's turn, %s", way) << "player pause" << way;
            QTest::addRow("message window open, %s", way) << "message" << way;
            QTest::addRow("top ten open, %s", way) << "top ten" << way;
            QTest::addRow("rules open, %s", way) << "rules" << way;
            QTest::addRow("authors open, %s", way) << "authors" << way;
            QTest::addRow("records download, %s", way) << "download" << way;
        }
    }

    void quit()
    {
        QFETCH(QString, moment);
        QFETCH(QString, way);

        const bool player = moment == QLatin1String("player pause");
        const bool bot = moment == QLatin1String("bot pause");
        // Pauses long enough that the moment is still running when it has been checked.
        const double pause_scale = player || bot ? 0.5 : 0.02;
        Game game(x, moment == QLatin1String("download") ? silent.host() : records.host());
        silent.hold(false);
        QVERIFY(game.start({}, pause_scale, kPlayerGetsTheTurn));

        auto start = game.wait_for_window(kStart);
        QVERIFY2(start, "the start window did not show");
        // The first moments after the window maps belong to starting the players; a
        // player's click comes later.
        QTest::qWait(500);
        std::optional<Window> table;
        int menu = 0;
        if (moment != QLatin1String("start")) {
            click(game, *start, kGo);
            table = game.wait_for_table(QStringLiteral(".*"), &menu);
            QVERIFY2(table, "the table window did not show");
            QTest::qWait(200);
        }
        // The window the player is in: the table, or the window open over it.
        std::optional<Window> over;
        auto stake_and_okay = [&] {
            click(game, *table, stake_box(menu));
            game.type(*table, QStringLiteral("10"));
            click(game, *table, okay(menu));
        };
        auto okay_colour = [&] { return game.colour(*table, okay_face(menu)); };
        auto king_colour = [&] { return game.colour(*table, value_face(13, menu)); };
        auto no_message = [&] { return !game.wait_for_window(kMessage, 0); };

        if (moment == QLatin1String("between bets")) {
            // Waiting for a stake: okay enabled, no value buttons.
            QVERIFY2(wait_until([&] { return face::enabled(okay_colour()); }, 5000), "okay is not enabled");
            QVERIFY(!face::shown(king_colour()));
        } else if (bot) {
            stake_and_okay();
            // The bot's bet runs (okay disabled, no result yet): it is in one of its pauses.
            QVERIFY2(wait_until([&] { return face::disabled(okay_colour()); }, 5000), "the bot's bet did not start");
            QVERIFY2(no_message(), "the bot's bet has already ended");
            QVERIFY(!face::shown(king_colour()));
        } else if (moment == QLatin1String("message") || player) {
            stake_and_okay();
            auto message = game.wait_for_window(kMessage, 60000);
            QVERIFY2(message, "no result message");
            over = message;
            if (player) {
                over.reset();
                // Bets of the bot until one hands the turn over: value buttons shown and
                // enabled, okay gone.
                bool players_turn = false;
                for (int bet = 1; bet <= 6 && !players_turn; ++bet) {
                    if (bet > 1) {
                        stake_and_okay();
                        message = game.wait_for_window(kMessage, 60000);
                        QVERIFY2(message, "no result message");
                    }
                    click(game, *message, kMessageOkay);
                    QVERIFY(game.window_gone(kMessage, 5000));
                    players_turn = wait_until([&] { return face::enabled(king_colour()); }, 1000);
                }
                QVERIFY2(players_turn, "the bot kept the turn for six bets");
                QVERIFY(!face::shown(okay_colour()));
                click(game, *table, value_button(2, menu));
                // The player's attempt runs (value buttons disabled, no result yet).
                QVERIFY2(wait_until([&] { return face::disabled(king_colour()); }, 5000),
                         "the player's attempt did not start");
                QVERIFY2(no_message(), "the player's attempt has already ended");
            }
        } else if (moment == QLatin1String("top ten") || moment == QLatin1String("download")) {
            silent.hold(true);
            game.key(*table, QStringLiteral("ctrl+d"));
            // The top ten opens at once, also while its download hangs.
            over = game.wait_for_window(kTopTen);
            QVERIFY2(over, "the top ten did not show");
            if (moment == QLatin1String("download"))
                QVERIFY(wait_until([&] { return silent.held_connections() > 0; }, 5000));
            QTest::qWait(200);
        } else if (moment == QLatin1String("rules") || moment == QLatin1String("authors")) {
            const bool rules = moment == QLatin1String("rules");
            game.key(*table, rules ? QStringLiteral("F1") : QStringLiteral("F2"));
            over = game.wait_for_window(rules ? kRules : kAuthors);
            QVERIFY2(over, "the help window did not show");
            QTest::qWait(200);
        }
        const QString shot =
            QString(QTest::currentDataTag()).replace(QRegularExpression(QStringLiteral("\\W+")), QStringLiteral("-"));
        game.screenshot(QStringLiteral("quit-") + shot);

        const QList<qint64> children = game.children();
        QElapsedTimer clock;
        if (way == QLatin1String("close start")) {
            clock.start();
            game.close_box(*start);
        } else if (way == QLatin1String("close table")) {
            clock.start();
            game.close_box(*table);
        } else if (way == QLatin1String("ctrl+x")) {
            clock.start();
            game.key(over ? *over : *table, QStringLiteral("ctrl+x"));
        } else if (way == QLatin1String("menu")) {
            click(game, *table, file_menu(menu));
            QTest::qWait(300);
            game.screenshot(QStringLiteral("quit-") + shot + QStringLiteral("-menu"));
            clock.start();
            click(game, *table, exit_item(menu));
        }

        QVERIFY2(game.finished(1500), "the game is still running");
        const qint64 took = clock.elapsed();
        QCOMPARE(game.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(game.process().exitCode(), 0);
        QVERIFY2(took < 1500, qPrintable(QString::number(took)));
        for (qint64 child : children)
            QVERIFY2(!process_alive(child), qPrintable(QStringLiteral("child %1 outlived the game").arg(child)));
        const QString errors = game.standard_error();
        for (const char* bad : {"rror", "ritical", "Segmentation", "QObject::", "Abort"})
            QVERIFY2(!errors.contains(QLatin1String(bad)), qPrintable(errors));
    }

private:
    // A click where the pointer already rests (the previous game's last click) comes
    // without the pointer's arrival and goes unnoticed; the pointer moves off first.
    void click(const Game& game, const Window& w, QPoint at) const
    {
        run(QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("0"), QStringLiteral("0")},
            x.environment());
        game.click(w, at);
    }

    XServer x;
    RecordsServer records;
    SilentServer silent;
};

QTEST_GUILESS_MAIN(TestE2EQuit)
#include "test_e2e_quit.moc"
