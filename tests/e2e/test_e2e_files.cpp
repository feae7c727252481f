// The game's files as an unlucky player finds them: a named pipe where a data file
// belongs holds nothing up, a results file grown by zero bytes keeps its counts, a record
// won while the disk is full and the server answers 503 is on disk after the quit; and
// the name box takes only what the top ten can carry.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "e2e/e2e.h"
#include "support/requirements.h"
#include "support/small_disk.h"

using namespace e2e;
using namespace e2e::layout;
using fortaklya::testing::SmallDisk;

namespace {

// A records host whose top ten is ten rows of 0 (so every won bank enters it) and which
// answers every save 503, as a server whose database is away: records are held for resend.
class RefusingServer {
public:
    ~RefusingServer()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        if (listen_fd_ >= 0)
            ::close(listen_fd_);
    }
    bool start()
    {
        listen_fd_ = listen_on_loopback(&host_);
        if (listen_fd_ < 0)
            return false;
        thread_ = std::thread([this] { serve(); });
        return true;
    }
    QString host() const { return host_; }
    int saves() const { return saves_; }

private:
    void serve()
    {
        while (!stop_) {
            pollfd waiting{listen_fd_, POLLIN, 0};
            if (::poll(&waiting, 1, 50) <= 0)
                continue;
            const int fd = ::accept(listen_fd_, nullptr, nullptr);
            if (fd >= 0)
                answer(fd);
        }
    }
    void answer(int fd)
    {
        QByteArray request;
        char buffer[4096];
        for (int waited = 0; !request.contains("\r\n\r\n") && waited < 40 && !stop_; ++waited) {
            pollfd readable{fd, POLLIN, 0};
            if (::poll(&readable, 1, 50) <= 0)
                continue;
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got <= 0)
                break;
            request.append(buffer, got);
        }
        QByteArray status = "200 OK";
        QByteArray body = ">*<";
        if (request.startsWith("GET /games/tesmora/fortaklya/game_save.php")) {
            ++saves_;
            status = "503 Service Unavailable";
            body = "database unavailable\n";
        } else {
            for (int i = 0; i < 10; ++i)
                body += "Anonymous>*<0>*<";
        }
        const QByteArray reply = "HTTP/1.1 " + status
                                 + "\r\nContent-Type: text/plain; charset=windows-1251\r\nX-Fortaklya-Records: 1\r\n"
                                   "Connection: close\r\nContent-Length: "
                                 + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        [[maybe_unused]] const ssize_t sent = ::write(fd, reply.constData(), reply.size());
        ::close(fd);
    }

    int listen_fd_ = -1;
    QString host_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> saves_{0};
};

std::optional<Window> sit_down(Game& game, const QString& name, int* menu)
{
    const auto start = game.wait_for_window(kStart);
    if (!start)
        return std::nullopt;
    game.click(*start, kNameBox);
    game.type(*start, name);
    game.key(*start, QStringLiteral("Return"));
    return game.wait_for_table(QRegularExpression::escape(name), menu);
}

// Stakes 10 in the bot's turn and closes the result message; false when none came.
bool stake_ten(Game& game, const Window& table, int menu)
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

QStringList set_aside(const QString& path)
{
    const QFileInfo info(path);
    return info.dir().entryList({info.fileName() + QStringLiteral(".damaged-*")},
                                QDir::Files | QDir::System | QDir::Dirs | QDir::NoDotAndDotDot);
}

QByteArray read_all(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QByteArray kGameId(32, 'c');
// What «Мои итоги» kept of two earlier games and one folded away.
const QByteArray kGoodResults = "fortaklya-results 1\npast 1 1 0 0 1 150\ngame " + kGameId
                                + " 1700000000 1700000100 300 2 1 1 0 Ёж\ngame " + QByteArray(32, 'e')
                                + " 1700000200 1700000300 200 0 1 0 1 Ёж\n";

} // namespace

class TestE2EFiles : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(x.start(), "Xvfb did not start");
        QVERIFY(records.start());
    }

    // A named pipe where a data file belongs: the start window shows at once, the game
    // plays, and the pipe is set aside like a damaged file.
    void a_named_pipe_holds_nothing_up_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("own results") << "own-results.txt";
        QTest::newRow("unsent records") << "unsent-records.txt";
    }
    void a_named_pipe_holds_nothing_up()
    {
        QFETCH(QString, file);
        QTemporaryDir home;
        const QString path = home.filePath(QStringLiteral("data/fortaklya/") + file);
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        Game game(x, records.host());
        game.set_environment(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        QVERIFY(game.start());
        int menu = 0;
        const auto table = sit_down(game, QStringLiteral("Truba"), &menu);
        QVERIFY2(table, "the game did not reach its table");
        QVERIFY(stake_ten(game, *table, menu));
        game.key(*table, QStringLiteral("ctrl+x"));
        QVERIFY(game.finished(5000));
        QCOMPARE(game.process().exitCode(), 0);
        QCOMPARE(set_aside(path).size(), 1);
        QVERIFY(!QFileInfo(path).exists() || QFileInfo(path).isFile());
        if (file == QLatin1String("own-results.txt"))
            QVERIFY(read_all(path).contains("Truba"));
    }

    // own-results.txt grown by 100 MB of zero bytes after its good lines: the counts stay.
    void a_padded_results_file_keeps_its_counts()
    {
        QTemporaryDir home;
        const QString path = home.filePath(QStringLiteral("data/fortaklya/own-results.txt"));
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        {
            QFile padded(path);
            QVERIFY(padded.open(QIODevice::WriteOnly));
            padded.write(kGoodResults);
            // Sparse: a hundred megabytes of zeros that cost no disk.
            QVERIFY(padded.resize(kGoodResults.size() + 100 * 1024 * 1024));
        }
        Game game(x, records.host());
        game.set_environment(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        QVERIFY(game.start());
        int menu = 0;
        const auto table = sit_down(game, QStringLiteral("Nuli"), &menu);
        QVERIFY2(table, "the game did not reach its table");
        QVERIFY(stake_ten(game, *table, menu));
        game.key(*table, QStringLiteral("ctrl+x"));
        QVERIFY(game.finished(5000));
        const QByteArray kept = read_all(path);
        // Written again in the file's second form: no time, streaks or banks were known.
        QVERIFY2(kept.startsWith("fortaklya-results 2\n"), kept.constData());
        QVERIFY2(kept.contains("past 1 1 0 0 1 150 0 0\n"), kept.constData());
        QVERIFY2(kept.contains("game " + kGameId + " 1700000000 1700000100 300 2 1 1 0 0 0 0 Ёж\n"), kept.constData());
        QVERIFY(kept.contains("Nuli"));
        QVERIFY(kept.size() < 4096);
        const QStringList aside = set_aside(path);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(QFileInfo(QFileInfo(path).dir().filePath(aside.first())).size(),
                 kGoodResults.size() + 100 * 1024 * 1024);
    }

    // A record won while the disk is full and the server answers 503 is held in memory,
    // said in the log, and written once there is room (at quit too: tests/records).
    void a_record_won_on_a_full_disk_is_kept()
    {
        SmallDisk disk(256);
        FORTAKLYA_NEEDS("a small tmpfs (root)", disk.why_not());
        const QString outbox = disk.file_path(QStringLiteral("fortaklya/unsent-records.txt"));
        QVERIFY(QDir().mkpath(disk.file_path(QStringLiteral("fortaklya"))));
        for (std::uint64_t seed = 9; seed <= 48; ++seed) {
            QVERIFY(disk.fill());
            Game game(x, records.host());
            game.set_environment(QStringLiteral("XDG_DATA_HOME"), disk.path());
            QVERIFY(game.start({}, 0, seed));
            int menu = 0;
            const auto table = sit_down(game, QStringLiteral("Polny"), &menu);
            QVERIFY2(table, "the game did not reach its table");
            const int saves = records.saves();
            QVERIFY(stake_ten(game, *table, menu));
            // A won bet's record goes to the server, which refuses it for now.
            if (!wait_until([&] { return records.saves() > saves; }, 3000)) {
                game.key(*table, QStringLiteral("ctrl+x"));
                QVERIFY(game.finished(5000));
                QVERIFY(disk.free_space());
                continue;
            }
            QVERIFY(!read_all(outbox).contains("Polny"));
            // Room again: the game writes it of itself, without waiting for the quit (it is
            // killed here, so only that write can have kept it).
            QVERIFY(disk.free_space());
            QVERIFY2(wait_until([&] { return read_all(outbox).contains("Polny"); }, 20000, 200),
                     "the held record was not written once the disk had room");
            game.process().kill();
            QVERIFY(game.finished(5000));
            // The lock beside the file cannot be made either, on a full disk.
            QVERIFY2(game.standard_error().contains(QRegularExpression("cannot (lock|write) the unsent records")),
                     qPrintable(game.standard_error()));
            return;
        }
        QFAIL("no game won its first bet");
    }

    // The name box takes at most 50 characters and none the records would turn into «?»;
    // a hint under the box says why, and the table's title shows what the top ten will.
    void the_name_box_takes_what_the_top_ten_carries_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("seated");
        QTest::newRow("emoji and Hebrew") << QStringLiteral("🃏Вася😀 שלום") << QStringLiteral("Вася ");
        QTest::newRow("sixty letters") << QString(60, u'я') << QString(50, u'я');
    }
    void the_name_box_takes_what_the_top_ten_carries()
    {
        QFETCH(QString, typed);
        QFETCH(QString, seated);
        QTemporaryDir home;
        Game game(x, records.host());
        game.set_environment(QStringLiteral("XDG_DATA_HOME"), home.path());
        QVERIFY(game.start());
        const auto start = game.wait_for_window(kStart);
        QVERIFY(start);
        game.click(*start, kNameBox);
        game.type(*start, typed);
        QTest::qWait(300);
        game.screenshot(QStringLiteral("name-box-refused-") + QString::number(typed.size()));
        game.key(*start, QStringLiteral("Return"));
        int menu = 0;
        QVERIFY2(game.wait_for_table(QRegularExpression::escape(seated), &menu),
                 qPrintable(QStringLiteral("no table titled with «%1»").arg(seated)));
        game.process().kill();
        QVERIFY(game.finished(3000));
    }

private:
    XServer x;
    RefusingServer records;
};

QTEST_GUILESS_MAIN(TestE2EFiles)
#include "test_e2e_files.moc"
