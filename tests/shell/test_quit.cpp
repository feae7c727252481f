// Quitting in the middle of a turn, as main() runs the game: the one event loop returns 0,
// nothing of the turn happens afterwards, the won record is on disc, and everything is
// destroyed in order.
#include <QAction>
#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

#include "audio/sound.h"
#include "help/rules_window.h"
#include "records/online_records.h"
#include "session/session.h"
#include "shell/program.h"
#include "shell/quit_signals.h"
#include "shell/start_window.h"
#include "support/test_program.h"
#include "table/message_window.h"
#include "table/table_window.h"

using namespace fortaklya;
using fortaklya::testing::hear_records_failures;

class TestQuit : public QObject {
    Q_OBJECT
private slots:
    void quit_in_the_middle_of_a_turn_data()
    {
        QTest::addColumn<QString>("moment");
        QTest::newRow("a pause of the player's attempt") << "pause";
        QTest::newRow("the result message open") << "message";
        QTest::newRow("the rules open in a pause") << "rules";
    }
    void quit_in_the_middle_of_a_turn()
    {
        QFETCH(QString, moment);
        QTemporaryDir data;
        qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
        int exit_code = -1;
        int effects_after_quit = 0;
        {
            Settings settings;
            settings.records_host = QStringLiteral("127.0.0.1:1");
            settings.pause_scale = 0.02;
            settings.seed = 3;
            settings.scale = 1;
            Program program(settings, QStringLiteral(FORTAKLYA_TEST_GAME_DIR));
            // As main() does.
            connect(&program, &Program::ended, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
            program.start_at_once();
            hear_records_failures(program);
            program.start();
            program.start_window()->start_button()->click();
            TableWindow* table = program.table_window();
            Session* session = &program.session();
            // The bot names no card at all: its bet is thirteen misses, won, and a record.
            session->game().set_guesser([](int) { return 1; });
            bool ended = false;
            connect(&program, &Program::ended, [&ended] { ended = true; });
            connect(&program.sound(), &Sound::requested, [&](const QString&, bool) { effects_after_quit += ended; });
            auto quit = [table] { table->findChild<QAction*>(QStringLiteral("Exit"))->trigger(); };

            // The won bet's message: quit over it, or answer it and press a value button.
            connect(session, &Session::bet_ended, this, [&](Side, bool won) {
                if (!won)
                    return;
                QTimer::singleShot(0, this, [&] {
                    QVERIFY(program.message_window()->isVisible());
                    if (moment == QLatin1String("message")) {
                        quit();
                        return;
                    }
                    program.message_window()->ok_button()->click();
                });
            });
            connect(session, &Session::running_changed, this, [&](bool running) {
                if (!running && session->game().side() == Side::player)
                    QTimer::singleShot(
                        0, this, [table] { table->findChild<QPushButton*>(QStringLiteral("Command2(0)"))->click(); });
            });
            // In the player's attempt, as its announcement pauses.
            connect(session, &Session::announced, this, [&] {
                if (session->game().side() != Side::player)
                    return;
                if (moment == QLatin1String("rules")) {
                    table->findChild<QAction*>(QStringLiteral("Rules"))->trigger();
                    QVERIFY(program.rules_window()->isVisible());
                }
                QTimer::singleShot(0, this, quit);
            });
            table->findChild<QLineEdit*>(QStringLiteral("txt_rate"))->setText(QStringLiteral("10"));
            table->findChild<QPushButton*>(QStringLiteral("cmd_rate_accept"))->click();

            QTimer rescue; // should quitting not end the loop, the test still ends, failed
            rescue.setSingleShot(true);
            connect(&rescue, &QTimer::timeout, [] { QCoreApplication::exit(1); });
            rescue.start(20000);
            exit_code = QApplication::exec();
            QVERIFY(ended);
            QVERIFY(!table->isVisible());
            QVERIFY(!program.message_window()->isVisible());
            QVERIFY(!program.rules_window()->isVisible());
            // Whatever the turn was waiting for comes and goes: it takes no further step.
            QTest::qWait(300);
        }
        QCOMPARE(exit_code, 0);
        QCOMPARE(effects_after_quit, 0);
        // The desktop's data folder for this program, whatever the test's program is named.
        QDirIterator found(data.path(), {QStringLiteral("unsent-records.txt")}, QDir::Files,
                           QDirIterator::Subdirectories);
        QVERIFY2(found.hasNext(), "no unsent records written");
        QFile outbox(found.next());
        QVERIFY(outbox.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(outbox.readAll()).contains(QStringLiteral("Anonymous")));
        qunsetenv("XDG_DATA_HOME");
    }

    // A logout, a shutdown or Ctrl+C is heard in the event loop, each as a request to quit;
    // once the listener goes, the signals do what they did before.
    void quit_signals_reach_the_event_loop()
    {
        struct sigaction before {};
        ::sigaction(SIGHUP, nullptr, &before);
        {
            QuitSignals signals_heard;
            QVERIFY(signals_heard.installed());
            QSignalSpy requested(&signals_heard, &QuitSignals::quit_requested);
            for (int number : {SIGTERM, SIGHUP, SIGINT}) {
                QCOMPARE(::raise(number), 0);
                QTRY_COMPARE(requested.size(), 1);
                QCOMPARE(requested.takeFirst().at(0).toInt(), number);
            }
        }
        struct sigaction after {};
        ::sigaction(SIGHUP, nullptr, &after);
        QVERIFY(after.sa_handler == before.sa_handler);
    }
};

QTEST_MAIN(TestQuit)
#include "test_quit.moc"
