/*
 * Plays a newcomer's first minute of the built game under its own Xvfb server and a local records
 * server: sit down by name, stake 10 on the bot's bet, read the result, quit with Ctrl+X.
 * initTestCase must run first. It skips the test when Xvfb, xdotool or import is missing, and it
 * starts the X and records servers that each Game is pointed at. The test screenshots each phase
 * of the bet, then checks a normal exit with code 0 and an error stream free of error or critical
 * lines.
 */
#include <QtTest>

#include "e2e/e2e.h"
#include "support/requirements.h"

using namespace e2e;

using namespace e2e::layout;

class TestE2EPlay : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        FORTAKLYA_NEEDS("programs", fortaklya::testing::missing_programs({"Xvfb", "xdotool", "import"}));
        QVERIFY2(x.start(), "Xvfb did not start");
        QVERIFY2(records.start(), "the records server did not start");
    }

    // A newcomer's first minute: name, table, one bet of the bot, the result, quit.
    void start_name_table_and_a_bet()
    {
        Game game(x, records.host());
        // Pause scale 1.5 slows the bet's phases enough to screenshot each one; seed 11 fixes the
        // deck so each run sees the same bet.
        QVERIFY(game.start({}, 1.5, 11));

        auto start = game.wait_for_window(kStart);
        QVERIFY2(start, "the start window did not show");
        QTest::qWait(300);
        game.screenshot(QStringLiteral("01-start-window"));

        // A click into the name box empties it; then the name and "Поехали!".
        game.click(*start, kNameBox);
        game.type(*start, QStringLiteral("Тестер"));
        game.click(*start, kGo);

        int menu = 0;
        const auto table = game.wait_for_table(QStringLiteral("Тестер"), &menu);
        QVERIFY2(table, "the table window did not show");
        QVERIFY(game.window_gone(kStart, 3000));
        QTest::qWait(300);
        game.screenshot(QStringLiteral("02-table-window"));
        // wait_for_table writes into `menu` the offset that stake_box and okay use to place their
        // clicks; outside 11..59 those clicks would miss. The failure message prints the table's
        // height.
        QVERIFY2(menu > 10 && menu < 60, qPrintable(QString::number(table->geometry.height())));

        // Stake 10, okay: the bot's bet runs; look at it while it does.
        game.click(*table, stake_box(menu));
        game.type(*table, QStringLiteral("10"));
        game.click(*table, okay(menu));
        // The waits land about 0.7 s, 2.1 s and 2.8 s after okay, timed to the bet's announce,
        // face and cross phases at this pause scale.
        QTest::qWait(700);
        game.screenshot(QStringLiteral("03-bet-announce"));
        QTest::qWait(1400);
        game.screenshot(QStringLiteral("04-bet-face"));
        QTest::qWait(700);
        game.screenshot(QStringLiteral("05-bet-cross"));

        // Ninety seconds, since at scale 1.5 the whole bet runs long before its result window
        // maps.
        auto message = game.wait_for_window(kMessage, 90000);
        QVERIFY2(message, "no result message");
        QTest::qWait(200);
        game.screenshot(QStringLiteral("06-bet-result"));
        game.click(*message, kMessageOkay);
        QVERIFY(game.window_gone(kMessage, 5000));

        game.key(*table, QStringLiteral("ctrl+x"));
        QVERIFY(game.finished(3000));
        QCOMPARE(game.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(game.process().exitCode(), 0);
        const QString errors = game.standard_error();
        // The fragments "rror" and "ritical" match both capitalised and lower-case error and
        // critical messages.
        QVERIFY2(!errors.contains(QLatin1String("rror")) && !errors.contains(QLatin1String("ritical")),
                 qPrintable(errors));
    }

private:
    XServer x;
    RecordsServer records;
};

QTEST_GUILESS_MAIN(TestE2EPlay)
#include "test_e2e_play.moc"
