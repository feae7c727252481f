// The table kept across a quit, as a player meets it: a bet left midway counts as the same
// seed played through, the next start offers the table under the name box and sits the
// player at it, and «Начать заново» deals afresh. The start window with the offer is kept as
// a screenshot in both languages.
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

#include "core/kept_table.h"
#include "e2e/e2e.h"
#include "support/requirements.h"

using namespace e2e;
using namespace e2e::layout;

namespace {

std::optional<fortaklya::KeptTable> kept_in(const QTemporaryDir& home)
{
    QFile file(home.filePath(QStringLiteral("fortaklya/kept-table.txt")));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return fortaklya::read_kept_table(file.readAll().toStdString()).table;
}

} // namespace

class TestE2EKeptTable : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        FORTAKLYA_NEEDS("programs", fortaklya::testing::missing_programs({"Xvfb", "xdotool", "import"}));
        QVERIFY2(x.start(), "Xvfb did not start");
        QVERIFY2(records.start(), "the records server did not start");
    }

    // The same seed twice: once quit while the bot's bet runs, once played to its result.
    // What each leaves kept is the same table: quitting undid nothing of the bet.
    void a_bet_quit_midway_counts_as_played_through()
    {
        for (bool midway : {true, false}) {
            QTemporaryDir& home = midway ? quit_home_ : through_home_;
            Game game(x, records.host());
            game.set_environment(QStringLiteral("XDG_DATA_HOME"), home.path());
            QVERIFY(game.start({}, midway ? 1.5 : 0.05, 17));
            auto start = game.wait_for_window(kStart);
            QVERIFY2(start, "the start window did not show");
            game.click(*start, kNameBox);
            game.type(*start, QStringLiteral("Ushel"));
            game.key(*start, QStringLiteral("Return"));
            int menu = 0;
            const auto table = game.wait_for_table(QStringLiteral("Ushel"), &menu);
            QVERIFY2(table, "the table window did not show");
            game.click(*table, stake_box(menu));
            game.type(*table, QStringLiteral("10"));
            game.click(*table, okay(menu));
            if (midway) {
                // The first card is announced, long before the bet could end.
                QTest::qWait(1500);
                QVERIFY(game.windows(QStringLiteral("Фортакля")).size() == 1);
            } else {
                auto message = game.wait_for_window(kMessage, 60000);
                QVERIFY2(message, "no result message");
                game.click(*message, kMessageOkay);
                QVERIFY(game.window_gone(kMessage));
            }
            game.key(*table, QStringLiteral("ctrl+x"));
            QVERIFY(game.finished(5000));
            QCOMPARE(game.process().exitCode(), 0);
        }
        const auto quit = kept_in(quit_home_);
        const auto through = kept_in(through_home_);
        QVERIFY2(quit && through, "no table kept");
        QCOMPARE(quit->bank, through->bank);
        QCOMPARE(quit->side, through->side);
        QCOMPARE(quit->position, through->position);
        QVERIFY(quit->deck == through->deck);
        QVERIFY(!quit->bet_open);
    }

    // A logout, a shutdown or Ctrl+C while the bet's result is shown: the game quits as the
    // menu does, exit status 0, and keeps the table the result left, as the bet played
    // through and closed keeps it.
    void a_signal_over_the_result_keeps_the_table_it_left_data()
    {
        QTest::addColumn<int>("signal_number");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void a_signal_over_the_result_keeps_the_table_it_left()
    {
        QFETCH(int, signal_number);
        const auto through = kept_in(through_home_);
        if (!through)
            QSKIP("no table kept by the test before");
        QTemporaryDir home;
        Game game(x, records.host());
        game.set_environment(QStringLiteral("XDG_DATA_HOME"), home.path());
        QVERIFY(game.start({}, 0.05, 17));
        auto start = game.wait_for_window(kStart);
        QVERIFY2(start, "the start window did not show");
        game.click(*start, kNameBox);
        game.type(*start, QStringLiteral("Ushel"));
        game.key(*start, QStringLiteral("Return"));
        int menu = 0;
        const auto table = game.wait_for_table(QStringLiteral("Ushel"), &menu);
        QVERIFY2(table, "the table window did not show");
        game.click(*table, stake_box(menu));
        game.type(*table, QStringLiteral("10"));
        game.click(*table, okay(menu));
        QVERIFY2(game.wait_for_window(kMessage, 60000), "no result message");
        QCOMPARE(::kill(pid_t(game.process().processId()), signal_number), 0);
        QVERIFY(game.finished(5000));
        QCOMPARE(game.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(game.process().exitCode(), 0);
        const auto kept = kept_in(home);
        QVERIFY2(kept, "no table kept");
        QCOMPARE(kept->bank, through->bank);
        QCOMPARE(kept->side, through->side);
        QCOMPARE(kept->position, through->position);
        QVERIFY(kept->deck == through->deck);
        QVERIFY(!kept->bet_open);
        // «Мои итоги» counted the same bet.
        QVERIFY(QFile::exists(home.filePath(QStringLiteral("fortaklya/own-results.txt"))));
    }

    // The next start offers the table kept by the quit midway and sits the player at it.
    void the_table_comes_back_after_a_quit()
    {
        const auto before = kept_in(quit_home_);
        if (!before)
            QSKIP("no table kept by the test before");
        Game game(x, records.host());
        game.set_environment(QStringLiteral("XDG_DATA_HOME"), quit_home_.path());
        QVERIFY(game.start({}, 0, 99));
        auto start = game.wait_for_window(kStart);
        QVERIFY2(start, "the start window did not show");
        QTest::qWait(500);
        game.screenshot(QStringLiteral("kept-table-start"));
        game.type(*start, QStringLiteral("Vernulsya"));
        game.key(*start, QStringLiteral("Return"));
        int menu = 0;
        const auto table = game.wait_for_table(QStringLiteral("Vernulsya"), &menu);
        QVERIFY2(table, "the table window did not show");
        QTest::qWait(300);
        game.screenshot(QStringLiteral("kept-table-table"));
        game.key(*table, QStringLiteral("ctrl+x"));
        QVERIFY(game.finished(5000));
        // The same game goes on: its id, bank, turn and deck, whatever this run's seed. What
        // the quit settled was said once and goes; the time played grows.
        const auto after = kept_in(quit_home_);
        QVERIFY(after);
        QVERIFY(before->settled);
        QVERIFY(!after->settled);
        QVERIFY(after->seconds_played >= before->seconds_played);
        fortaklya::KeptTable expected = *before;
        expected.settled.reset();
        expected.seconds_played = after->seconds_played;
        QVERIFY(*after == expected);
    }

    // With «Начать заново» checked the game starts as it always did: a bank of 100.
    void start_afresh_deals_a_new_game()
    {
        const auto before = kept_in(quit_home_);
        if (!before)
            QSKIP("no table kept by the test before");
        Game game(x, records.host());
        game.set_environment(QStringLiteral("XDG_DATA_HOME"), quit_home_.path());
        QVERIFY(game.start({}, 0, 99));
        auto start = game.wait_for_window(kStart);
        QVERIFY2(start, "the start window did not show");
        game.type(*start, QStringLiteral("Zanovo"));
        game.click(*start, kStartAfresh);
        QTest::qWait(200);
        game.screenshot(QStringLiteral("kept-table-afresh-checked"));
        game.key(*start, QStringLiteral("Return"));
        int menu = 0;
        const auto table = game.wait_for_table(QStringLiteral("Zanovo"), &menu);
        QVERIFY2(table, "the table window did not show");
        game.key(*table, QStringLiteral("ctrl+x"));
        QVERIFY(game.finished(5000));
        const auto after = kept_in(quit_home_);
        QVERIFY(after);
        QCOMPARE(after->bank, fortaklya::kStartingBank);
        QCOMPARE(after->side, fortaklya::Side::bot);
        QVERIFY(after->game_id != before->game_id);
    }

    // The offer in English, to look at: it must fit under the name box.
    void the_offer_in_english()
    {
        Game game(x, records.host());
        game.set_environment(QStringLiteral("XDG_DATA_HOME"), through_home_.path());
        game.use_locale(QStringLiteral("en_US.UTF-8"), QStringLiteral("Fortaklya"));
        QVERIFY(game.start());
        const auto start = game.wait_for_window(kStart);
        QVERIFY2(start, "no start window titled «Fortaklya»");
        QTest::qWait(500);
        game.screenshot(QStringLiteral("kept-table-start-english"));
        game.close_box(*start);
        QVERIFY(game.finished(5000));
        // Closed from the start window, never seated: the table stays kept.
        QVERIFY(kept_in(through_home_));
    }

private:
    XServer x;
    RecordsServer records;
    QTemporaryDir quit_home_;
    QTemporaryDir through_home_;
};

QTEST_GUILESS_MAIN(TestE2EKeptTable)
#include "test_e2e_kept_table.moc"
