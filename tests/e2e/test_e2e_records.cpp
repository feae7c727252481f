// The records from the player's side: a won bet reaches the real records server, and
// records hosts that never answer or answer late hold nothing up.
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "e2e/e2e.h"

using namespace e2e;

namespace {
using namespace e2e::layout;
const QString kRecordsPath = QStringLiteral("/games/tesmora/fortaklya/internet/one/records.dat");

// A loopback records host. With `delay_ms` < 0 it is a black hole: the kernel accepts
// connections that nobody ever reads or answers. Otherwise every request is answered
// after `delay_ms`: the records file with ten scores of 0, or "OK" for a save.
class LateServer {
public:
    explicit LateServer(int delay_ms) : delay_ms_(delay_ms) {}
    ~LateServer()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        for (std::thread& t : handlers_)
            t.join();
        if (listen_fd_ >= 0)
            ::close(listen_fd_);
    }

    bool start()
    {
        listen_fd_ = e2e::listen_on_loopback(&host_);
        if (listen_fd_ < 0)
            return false;
        if (delay_ms_ >= 0)
            thread_ = std::thread([this] { serve(); });
        return true;
    }
    QString host() const { return host_; }
    QList<QByteArray> request_lines() const
    {
        QMutexLocker lock(&mutex_);
        return lines_;
    }

private:
    void serve()
    {
        // Bounded: a test needs a handful of requests.
        while (!stop_ && handlers_.size() < 32) {
            pollfd waiting{listen_fd_, POLLIN, 0};
            if (::poll(&waiting, 1, 50) <= 0)
                continue;
            const int fd = ::accept(listen_fd_, nullptr, nullptr);
            if (fd >= 0)
                handlers_.emplace_back([this, fd] { answer(fd); });
        }
    }

    void answer(int fd)
    {
        QByteArray request;
        char buffer[4096];
        while (!request.contains("\r\n\r\n") && !stop_) {
            pollfd readable{fd, POLLIN, 0};
            if (::poll(&readable, 1, 100) <= 0)
                continue;
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got <= 0)
                break;
            request.append(buffer, got);
        }
        const QByteArray line = request.left(request.indexOf("\r\n"));
        {
            QMutexLocker lock(&mutex_);
            lines_ << line;
        }
        for (int waited = 0; waited < delay_ms_ && !stop_; waited += 50)
            ::usleep(50'000);
        QByteArray body = "OK";
        if (line.contains("records.dat")) {
            body = ">*<";
            for (int i = 0; i < 10; ++i)
                body += "Anonymous>*<0>*<";
        }
        const QByteArray reply = "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=windows-1251\r\n"
                                 "Connection: close\r\nContent-Length: "
                                 + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        [[maybe_unused]] const ssize_t sent = ::write(fd, reply.constData(), reply.size());
        ::close(fd);
    }

    int delay_ms_;
    int listen_fd_ = -1;
    QString host_;
    std::thread thread_;
    std::vector<std::thread> handlers_;
    std::atomic<bool> stop_{false};
    mutable QMutex mutex_;
    QList<QByteArray> lines_;
};

// Types the name into the start window and sits down: the table, once it shows.
std::optional<Window> sit_down(Game& game, const QString& name, int* menu)
{
    const auto start = game.wait_for_window(kStart);
    if (!start)
        return std::nullopt;
    game.click(*start, kNameBox);
    game.type(*start, name);
    game.key(*start, QStringLiteral("Return"));
    return game.wait_for_table(name, menu);
}

// Stakes 10 on the bot's turn and closes the result message; false when none came.
bool stake_ten_and_see_the_result(Game& game, const Window& table, int menu)
{
    game.click(table, stake_box(menu));
    game.type(table, QStringLiteral("10"));
    game.click(table, okay(menu));
    const auto message = game.wait_for_window(kMessage, 60000);
    if (!message)
        return false;
    game.click(*message, kMessageOkay);
    return game.window_gone(kMessage);
}

} // namespace

class TestE2ERecords : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(x.start(), "Xvfb did not start");
        QVERIFY2(records.start(), "the records server did not start");
    }

    // A game whose first bet is won: the bank of 110 beats the empty top ten, so the
    // game submits it, and the next download shows it. Which seeds win their first bet
    // depends on the deck and the bot, so games are started until one does.
    void a_won_bet_reaches_the_top_ten()
    {
        QVERIFY(!records.get(kRecordsPath).contains(QLatin1String("Pobeditel")));
        for (std::uint64_t seed = 9; seed <= 48; ++seed) {
            Game game(x, records.host());
            QVERIFY(game.start({}, 0.05, seed));
            int menu = 0;
            const auto table = sit_down(game, QStringLiteral("Pobeditel"), &menu);
            QVERIFY2(table, "the table window did not show");
            QVERIFY2(stake_ten_and_see_the_result(game, *table, menu), "no result message");

            // The record goes out in the background after the message: give it a moment.
            QString file;
            wait_until(
                [&] {
                    file = records.get(kRecordsPath);
                    return file.contains(QLatin1String("Pobeditel"));
                },
                5000, 200);
            if (!file.contains(QLatin1String("Pobeditel"))) {
                game.key(*table, QStringLiteral("ctrl+x"));
                QVERIFY(game.finished(3000));
                continue;
            }
            QVERIFY2(file.startsWith(QLatin1String(">*<Pobeditel>*<110>*<")), qPrintable(file));

            // The top ten, downloaded afresh by the game.
            game.key(*table, QStringLiteral("ctrl+d"));
            auto top = game.wait_for_window(kTopTen);
            QVERIFY2(top, "the top-ten window did not show");
            QTest::qWait(300);
            game.screenshot(QStringLiteral("10-top-ten"));
            game.click(*top, kTopTenOkay);
            QVERIFY(game.window_gone(kTopTen));
            game.key(*table, QStringLiteral("ctrl+x"));
            QVERIFY(game.finished(3000));
            QCOMPARE(game.process().exitCode(), 0);
            winning_seed_ = seed;
            return;
        }
        QFAIL("no game won its first bet");
    }

    // The server goes away after the game has read the top ten; the bet is won, the game
    // quits. At the next start the server is back, and the record is stored once.
    void a_record_won_while_the_server_is_gone_arrives_once()
    {
        if (winning_seed_ == 0)
            QSKIP("no winning seed was found by the test before");
        QTemporaryDir home;
        const QByteArray data_home = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
        const auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", data_home); });
        RecordsServer server;
        QVERIFY(server.start());
        const QString name = QStringLiteral("Vernulsya");
        {
            Game game(x, server.host());
            QVERIFY(game.start({}, 0.05, winning_seed_));
            int menu = 0;
            const auto table = sit_down(game, name, &menu);
            QVERIFY2(table, "the table window did not show");
            // The top ten has been read; now the server goes.
            QTest::qWait(500);
            server.stop();
            QVERIFY2(stake_ten_and_see_the_result(game, *table, menu), "no result message");
            QTest::qWait(2000);
            game.key(*table, QStringLiteral("ctrl+x"));
            QVERIFY(game.finished(3000));
        }
        const QString outbox = home.path() + QStringLiteral("/fortaklya/unsent-records.txt");
        QVERIFY2(QFile::exists(outbox), "the record was not kept");

        QVERIFY(server.start());
        const auto stored_times = [&] { return server.get(kRecordsPath).count(name); };
        QCOMPARE(stored_times(), 0);
        for (int run = 0; run < 2; ++run) {
            Game game(x, server.host());
            QVERIFY(game.start({}, 0, 5));
            auto start = game.wait_for_window(kStart);
            QVERIFY(start);
            QVERIFY2(wait_until([&] { return stored_times() == 1; }, 15000, 200), qPrintable(server.get(kRecordsPath)));
            QVERIFY(wait_until([&] { return !QFile::exists(outbox); }, 5000, 100));
            QTest::qWait(500);
            game.close_box(*start);
            QVERIFY(game.finished(3000));
            QCOMPARE(stored_times(), 1);
        }
        QVERIFY(server.get(kRecordsPath).contains(QStringLiteral(">*<") + name + QStringLiteral(">*<110>*<")));
    }

    void the_start_window_shows_at_once_with_a_black_hole()
    {
        LateServer black_hole(-1);
        QVERIFY(black_hole.start());
        Game game(x, black_hole.host());
        QElapsedTimer clock;
        clock.start();
        QVERIFY(game.start({}, 0, 5));
        const auto start = game.wait_for_window(kStart, 1000);
        QVERIFY2(start, qPrintable(QStringLiteral("no start window after %1 ms").arg(clock.elapsed())));
        game.screenshot(QStringLiteral("records-black-hole-start"));
        game.close_box(*start);
        QVERIFY(game.finished(3000));
    }

    // Every request waits five seconds; meanwhile F1, F2 and Ctrl+D each open a window that
    // its button closes, and the won bet's record still reaches the server.
    void windows_close_and_the_record_arrives_with_a_late_server()
    {
        if (winning_seed_ == 0)
            QSKIP("no winning seed was found by the test before");
        LateServer late(5000);
        QVERIFY(late.start());
        Game game(x, late.host());
        QVERIFY(game.start({}, 0.05, winning_seed_));
        auto start = game.wait_for_window(kStart, 1000);
        QVERIFY2(start, "the start window waited for the records");
        game.click(*start, kNameBox);
        game.type(*start, QStringLiteral("Pobeditel"));
        game.key(*start, QStringLiteral("Return"));
        int menu = 0;
        const auto table = game.wait_for_table(QStringLiteral("Pobeditel"), &menu);
        QVERIFY2(table, "the table window did not show");

        struct Item {
            QString key;
            QSize size;
            QPoint button;
        };
        const QList<Item> items{{QStringLiteral("F1"), kRules, kRulesButton},
                                {QStringLiteral("F2"), kAuthors, kAuthorsButton},
                                {QStringLiteral("ctrl+d"), kTopTen, kTopTenOkay}};
        for (const Item& item : items) {
            game.key(*table, item.key);
            const auto window = game.wait_for_window(item.size, 3000);
            QVERIFY2(window, qPrintable(item.key + QStringLiteral(" opened nothing")));
            if (item.key == QLatin1String("ctrl+d"))
                game.screenshot(QStringLiteral("records-late-top-ten"));
            game.click(*window, item.button);
            QVERIFY2(game.window_gone(item.size, 3000), qPrintable(item.key + QStringLiteral(" did not close")));
        }

        QVERIFY2(stake_ten_and_see_the_result(game, *table, menu), "no result message");

        const auto saved = [&] {
            for (const QByteArray& line : late.request_lines())
                if (line.contains("game_save.php") && line.contains("Pobeditel"))
                    return true;
            return false;
        };
        QVERIFY2(wait_until(saved, 30000, 100), "the won record never reached the server");
        game.key(*table, QStringLiteral("ctrl+x"));
        QVERIFY(game.finished(3000));
        QCOMPARE(game.process().exitCode(), 0);
    }

private:
    std::uint64_t winning_seed_ = 0;
    XServer x;
    RecordsServer records;
};

QTEST_GUILESS_MAIN(TestE2ERecords)
#include "test_e2e_records.moc"
