// The player's own results: what a bet counts, the sums over games, the best games, streaks,
// time played, the banks the chart draws, the file they are kept in (and its first version)
// and what a damaged one leaves.
#include <QtTest>

#include "core/own_results.h"

using namespace fortaklya;

namespace {

// Builds a 32-character game id from one repeated character, so each letter names a distinct game.
// The damaged-file rows show that an id such as xyz marks a file damaged.
std::string game_id(char digit)
{
    return std::string(32, digit);
}

// One bet for the counting rows: the game letter, whether the player made it rather than the bot,
// whether it was won, and the bank it left.
struct Bet {
    char game;
    bool players_turn;
    bool won;
    qint64 bank;
};

// One bet for the streak and time rows. Here only the outcome and the moment, in seconds, matter;
// the side and the bank are fixed in the slot.
struct TimedBet {
    char game;
    bool won;
    qint64 at; // seconds
};

} // namespace

// Q_DECLARE_METATYPE lets these lists serve as QTest columns and be fetched with QFETCH.
Q_DECLARE_METATYPE(QList<Bet>)
Q_DECLARE_METATYPE(QList<TimedBet>)

class TestOwnResults : public QObject {
    Q_OBJECT
private slots:
    void counting_data()
    {
        QTest::addColumn<QList<Bet>>("bets");
        QTest::addColumn<int>("games");
        QTest::addColumn<QList<int>>("counts"); // bot won, bot lost, player won, player lost
        QTest::addColumn<qint64>("best");

        // An empty history reports 0 games and a best bank of 0.
        QTest::newRow("nothing played") << QList<Bet>{} << 0 << QList<int>{0, 0, 0, 0} << qint64(0);
        // The only bank left is 90, yet the best bank reads 100. So once a game is played, its
        // best starts from 100 rather than from its banks alone.
        QTest::newRow("a lost first bet counts the game")
            << QList<Bet>{{'a', false, false, 90}} << 1 << QList<int>{0, 1, 0, 0} << qint64(100);
        // Two bot wins, one bot loss, one player win and one player loss give counts 2, 1, 1, 1 in
        // the column's order. The best is the highest bank, 180.
        QTest::newRow("each kind once, one game") << QList<Bet>{{'a', false, true, 120},
                                                                {'a', true, false, 110},
                                                                {'a', false, false, 100},
                                                                {'a', false, true, 140},
                                                                {'a', true, true, 180}}
                                                  << 1 << QList<int>{2, 1, 1, 1} << qint64(180);
        QTest::newRow("the best bank is the highest reached, not the last")
            << QList<Bet>{{'a', false, true, 300}, {'a', false, false, 40}} << 1 << QList<int>{1, 1, 0, 0}
            << qint64(300);
        // The bets of two games are interleaved. Games counts the distinct ids, 2, and the best is
        // the highest bank across both games, 450.
        QTest::newRow("two games summed") << QList<Bet>{{'a', false, true, 200},
                                                        {'b', false, true, 150},
                                                        {'b', true, true, 450},
                                                        {'a', true, false, 180}}
                                          << 2 << QList<int>{2, 0, 1, 1} << qint64(450);
        // Past what a record line holds: the top ten never sees it, the own results keep it.
        QTest::newRow("a bank of more than ten digits")
            << QList<Bet>{{'a', false, true, 12'345'678'901}} << 1 << QList<int>{1, 0, 0, 0} << qint64(12'345'678'901);
    }

    void counting()
    {
        QFETCH(QList<Bet>, bets);
        QFETCH(int, games);
        QFETCH(QList<int>, counts);
        QFETCH(qint64, best);
        OwnResults results;
        // Each bet takes the next second, so the bets have distinct, increasing times.
        qint64 now = 1000;
        for (const Bet& bet : bets)
            results.count_bet(game_id(bet.game), u"Ёж", bet.players_turn ? Side::player : Side::bot, bet.won, bet.bank,
                              now++);
        const ResultsTotals totals = results.totals();
        QCOMPARE(totals.games, games);
        QCOMPARE((QList<int>{totals.bets.won[0], totals.bets.lost[0], totals.bets.won[1], totals.bets.lost[1]}),
                 counts);
        QCOMPARE(totals.best_bank, best);
        // And the same after the file.
        const ReadOwnResults read = read_own_results(write_own_results(results));
        QVERIFY(!read.damaged);
        QCOMPARE(read.results.totals().games, games);
        QCOMPARE(read.results.totals().bets.lost[1], counts[3]);
        QCOMPARE(read.results.totals().best_bank, best);
    }

    // The current streak is the last game's, as its last bet left it; the best is the longest
    // any game had. Time played adds the waits between a game's bets, a long break cut short.
    void streaks_win_rate_and_time_data()
    {
        QTest::addColumn<QList<TimedBet>>("bets");
        QTest::addColumn<int>("streak");
        QTest::addColumn<int>("best_streak");
        QTest::addColumn<qint64>("played");
        QTest::addColumn<int>("percent"); // -1: none yet

        QTest::newRow("nothing played") << QList<TimedBet>{} << 0 << 0 << qint64(0) << -1;
        QTest::newRow("one lost bet") << QList<TimedBet>{{'a', false, 100}} << 0 << 0 << qint64(0) << 0;
        // Three wins make a streak of 3. The loss resets it, and two more wins leave a current
        // streak of 2. Time adds the gaps 30 + 20 + 20 + 30 + 10 = 110 seconds. Five wins out of
        // six is 83.3, reported as 83.
        QTest::newRow("three won, one lost, two won")
            << QList<TimedBet>{{'a', true, 100},  {'a', true, 130}, {'a', true, 150},
                               {'a', false, 170}, {'a', true, 200}, {'a', true, 210}}
            << 2 << 3 << qint64(110) << 83;
        // The gap of 3600 seconds is cut to 300, so two wins give a played time of 300 and a win
        // rate of 100.
        QTest::newRow("a break of an hour counts as five minutes")
            << QList<TimedBet>{{'a', true, 100}, {'a', true, 3700}} << 2 << 2 << qint64(300) << 100;
        // Game a reaches a streak of 3. Game b, played last, ends with a loss then a win, so the
        // current streak is 1 and the best is 3. Time is a's gaps 10 + 10 plus b's 10, giving 30.
        // Four wins out of five is 80.
        QTest::newRow("the current streak is the game played last") << QList<TimedBet>{{'a', true, 100},
                                                                                       {'a', true, 110},
                                                                                       {'a', true, 120},
                                                                                       {'b', false, 130},
                                                                                       {'b', true, 140}}
                                                                    << 1 << 3 << qint64(30) << 80;
        // The bets of a and b alternate five seconds apart. Each game's own gap is 10, so time is
        // 10 + 10 = 20, not the overall span of 15. Game b, played last, ends on two wins, giving
        // a current streak of 2. Three wins out of four is 75.
        QTest::newRow("games side by side: times do not add across games")
            << QList<TimedBet>{{'a', true, 100}, {'b', true, 105}, {'a', false, 110}, {'b', true, 115}} << 2 << 2
            << qint64(20) << 75;
        // The won middle bet gives a best streak of 1, and the final loss leaves the current
        // streak at 0. The gaps 1 + 1 give 2 seconds.
        QTest::newRow("one bet in three won rounds to 33")
            << QList<TimedBet>{{'a', false, 1}, {'a', true, 2}, {'a', false, 3}} << 0 << 1 << qint64(2) << 33;
    }

    void streaks_win_rate_and_time()
    {
        QFETCH(QList<TimedBet>, bets);
        QFETCH(int, streak);
        QFETCH(int, best_streak);
        QFETCH(qint64, played);
        QFETCH(int, percent);
        OwnResults results;
        for (const TimedBet& bet : bets)
            results.count_bet(game_id(bet.game), u"Ёж", Side::bot, bet.won, 100, bet.at);
        // Every figure is checked twice: on the live results and on a copy read back from their
        // own file text.
        for (const OwnResults& seen : {results, read_own_results(write_own_results(results)).results}) {
            const ResultsTotals totals = seen.totals();
            QCOMPARE(totals.streak, streak);
            QCOMPARE(totals.best_streak, best_streak);
            QCOMPARE(totals.played_seconds, played);
            // won_percent gives no value before any bet; that case becomes -1 here to match the
            // column.
            QCOMPARE(won_percent(totals.bets).value_or(-1), percent);
        }
    }

    // The chart draws the bank over the bets of the game played last and the one before;
    // only those two keep their banks in the file.
    void the_last_two_games_keep_their_banks()
    {
        OwnResults results;
        qint64 now = 100;
        // Game a gets three banks and b gets two. Then c gets one, so c is the game played last
        // and b the one before it.
        for (qint64 bank : {110, 90, 130})
            results.count_bet(game_id('a'), u"Ёж", Side::bot, true, bank, now++);
        for (qint64 bank : {120, 60})
            results.count_bet(game_id('b'), u"Ёж", Side::bot, true, bank, now++);
        results.count_bet(game_id('c'), u"Ёж", Side::bot, true, 140, now++);
        const ReadOwnResults read = read_own_results(write_own_results(results));
        QVERIFY(!read.damaged);
        const std::vector<GameTally> last = read.results.last_games();
        QCOMPARE(last.size(), std::size_t(2));
        // last_games lists the latest game first.
        QCOMPARE(last[0].game, game_id('c'));
        QCOMPARE(last[0].banks, std::vector<std::int64_t>{140});
        QCOMPARE(last[1].game, game_id('b'));
        QCOMPARE(last[1].banks, (std::vector<std::int64_t>{120, 60}));
        // Game a, older than the last two games, comes back from the file with no banks.
        QVERIFY(read.results.games()[0].banks.empty());

        // A long game keeps its latest banks only.
        OwnResults long_game;
        // Every bet is made at time 1, and the banks run 0, 1, 2 and on. Only the last kMostBanks
        // survive the file, so the first bank kept is 5.
        for (std::size_t i = 0; i < OwnResults::kMostBanks + 5; ++i)
            long_game.count_bet(game_id('d'), u"Ёж", Side::player, true, qint64(i), 1);
        const std::vector<std::int64_t> banks = read_own_results(write_own_results(long_game)).results.games()[0].banks;
        QCOMPARE(banks.size(), OwnResults::kMostBanks);
        QCOMPARE(banks.front(), qint64(5));
    }

    // A file written before streaks, time and banks were kept still reads whole, and is
    // written again in the new form.
    void a_first_version_file_still_reads()
    {
        const QByteArray old =
            "fortaklya-results 1\npast 3 1 2 3 4 500\ngame " + QByteArray(32, 'a') + " 10 20 300 1 0 2 1 Ёж Иглов\n";
        const ReadOwnResults read = read_own_results(std::string_view(old.constData(), std::size_t(old.size())));
        QVERIFY(!read.damaged);
        ResultsTotals totals = read.results.totals();
        QCOMPARE(totals.games, 4);
        QCOMPARE(totals.bets.won[0], 2);
        QCOMPARE(totals.bets.lost[1], 5);
        QCOMPARE(totals.best_bank, qint64(500));
        QCOMPARE(totals.played_seconds, qint64(0));
        QCOMPARE(read.results.games()[0].name, std::u16string(u"Ёж Иглов"));
        OwnResults results = read.results;
        // The new bet at 50 follows the game's 20, adding a 30-second gap. It raises the player's
        // wins to 3 + 2 + 1 = 6 and starts a streak of 1.
        results.count_bet(game_id('a'), u"Ёж Иглов", Side::player, true, 320, 50);
        const std::string text = write_own_results(results);
        // The rewritten text carries the version 2 header.
        QVERIFY(text.starts_with("fortaklya-results 2\n"));
        totals = read_own_results(text).results.totals();
        QCOMPARE(totals.bets.won[1], 6);
        QCOMPARE(totals.played_seconds, qint64(30));
        QCOMPARE(totals.streak, 1);
    }

    void the_best_games()
    {
        OwnResults results;
        // Twelve games, banks 110..220 played in a mixed order; two share the bank 300.
        for (int i = 0; i < 12; ++i) {
            // (i * 7) % 12 visits each of 0 to 11 once, because 7 and 12 share no factor. So the
            // twelve banks are 110 to 220, each once, in mixed order; for example, i = 1 gives
            // 180.
            const qint64 bank = 110 + ((i * 7) % 12) * 10;
            // Each game gets its own name by offsetting one Cyrillic letter by i, and the start
            // times run 100 to 111.
            results.count_bet(game_id(char('a' + i)), u"Игрок " + std::u16string(1, char16_t(u'А' + i)), Side::bot,
                              true, bank, 100 + i);
        }
        // Both of these games beat all twelve banks with 300. The one started at 50 ranks before
        // the one started at 500, so equal banks are ordered by the earlier start.
        results.count_bet(game_id('0'), u"Поздний", Side::bot, true, 300, 500);
        results.count_bet(game_id('1'), u"Ранний", Side::bot, true, 300, 50);
        const std::vector<GameTally> best = results.best_games();
        // Ten games are kept: the two at 300, then 220 down to 150. The games at 140, 130, 120 and
        // 110 fall off.
        QCOMPARE(best.size(), std::size_t(10));
        QCOMPARE(best[0].name, std::u16string(u"Ранний"));
        QCOMPARE(best[1].name, std::u16string(u"Поздний"));
        QCOMPARE(best[1].started_at, qint64(500));
        for (std::size_t i = 2; i < best.size(); ++i)
            QCOMPARE(best[i].best_bank, qint64(220 - 10 * (i - 2)));
    }

    void a_name_keeps_its_blanks_and_stays_on_its_line()
    {
        OwnResults results;
        results.count_bet(game_id('a'), u" Кот  в сапогах ", Side::player, true, 250, 7);
        results.count_bet(game_id('b'), u"два\nряда", Side::player, true, 250, 8);
        results.count_bet(game_id('c'), u"", Side::player, false, 50, 9);
        const ReadOwnResults read = read_own_results(write_own_results(results));
        QVERIFY(!read.damaged);
        QCOMPARE(read.results.games().size(), std::size_t(3));
        QCOMPARE(read.results.games()[0].name, std::u16string(u" Кот  в сапогах "));
        // The line feed inside the second name comes back as ?, while the blanks around and inside
        // the first name come back unchanged.
        QCOMPARE(read.results.games()[1].name, std::u16string(u"два?ряда"));
        QCOMPARE(read.results.games()[2].name, std::u16string());
        // started_at is the time of the game's first bet, 7.
        QCOMPARE(read.results.games()[0].started_at, qint64(7));
    }

    void damaged_files_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("damaged");
        QTest::addColumn<int>("games"); // what is kept of it

        // This version 1 file holds one game with a best bank of 300. Each damaged row adds a bad
        // line after it, and the games column counts what is still read.
        const QByteArray good =
            "fortaklya-results 1\npast 0 0 0 0 0 0\ngame " + QByteArray(32, 'a') + " 1 2 300 1 0 0 0 Ёж\n";
        // An empty text is treated as no file yet, not as damage.
        QTest::newRow("no file") << QByteArray() << false << 0;
        QTest::newRow("a good file") << good << false << 1;
        QTest::newRow("not ours at all") << QByteArray("\x89PNG\r\n\x1a\n....") << true << 0;
        // The added line is cut after two figures. It is refused and marks the file damaged, while
        // the good game before it is kept.
        QTest::newRow("a line cut short") << good + "game " + QByteArray(32, 'b') + " 1 2" << true << 1;
        QTest::newRow("a bad id") << good + "game xyz 1 2 300 1 0 0 0 Лис\n" << true << 1;
        QTest::newRow("a negative count") << good + "game " + QByteArray(32, 'b') + " 1 2 300 -1 0 0 0 Лис\n"
                                          << true << 1;
        // A second line for an id already read is damage. The first line's figures stay, so the
        // check below still finds 300, not 900.
        QTest::newRow("the same game twice") << good + "game " + QByteArray(32, 'a') + " 1 2 900 9 0 0 0 Ёж\n"
                                             << true << 1;
        QTest::newRow("invalid UTF-8 in a name") << good + "game " + QByteArray(32, 'b') + " 1 2 300 1 0 0 0 \xff\n"
                                                 << true << 1;
        QTest::newRow("zeros in the middle") << good + QByteArray(40, '\0') + "\n" << true << 1;

        // In version 2 the past line has eight figures, and a game line has three more figures
        // before the name. A banks line names a game by its id and then lists that game's banks.
        const QByteArray good2 = "fortaklya-results 2\npast 0 0 0 0 0 0 0 0\ngame " + QByteArray(32, 'a')
                                 + " 1 2 300 1 0 0 0 60 1 1 Ёж\nbanks " + QByteArray(32, 'a') + " 110 300\n";
        QTest::newRow("a good second version") << good2 << false << 1;
        QTest::newRow("a first version's game line in the second")
            << good2 + "game " + QByteArray(32, 'b') + " 1 2 300 1 0 0 0 Лис\n"
            << true << 1;
        // A banks line must name a game already read, appear once per game, hold only numbers and
        // belong to a version 2 file. Each breach marks the file damaged but keeps the good game.
        QTest::newRow("banks of no game") << good2 + "banks " + QByteArray(32, 'b') + " 1 2\n" << true << 1;
        QTest::newRow("banks twice") << good2 + "banks " + QByteArray(32, 'a') + " 5\n" << true << 1;
        QTest::newRow("banks that are not numbers")
            << "fortaklya-results 2\ngame " + QByteArray(32, 'a') + " 1 2 300 1 0 0 0 60 1 1 Ёж\nbanks "
                   + QByteArray(32, 'a') + " 110 x\n"
            << true << 1;
        QTest::newRow("banks in a first version file") << good + "banks " + QByteArray(32, 'a') + " 5\n" << true << 1;
    }

    void damaged_files()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, damaged);
        QFETCH(int, games);
        const ReadOwnResults read = read_own_results(std::string_view(text.constData(), std::size_t(text.size())));
        QCOMPARE(read.damaged, damaged);
        QCOMPARE(read.results.totals().games, games);
        // Every good game in these rows has a best bank of 300, so a kept game must be the
        // original line, not a later one.
        if (games == 1)
            QCOMPARE(read.results.games()[0].best_bank, qint64(300));
    }

    // A long history folds its old games into the totals; the figures and the best stay.
    void old_games_fold_into_the_totals()
    {
        OwnResults results;
        const qint64 day = 24 * 3600;
        for (int i = 0; i < 260; ++i) {
            std::string id = std::to_string(1000000 + i);
            id = std::string(32 - id.size(), '0') + id;
            // The oldest ones hold the best banks.
            results.count_bet(id, u"Ёж", Side::bot, true, i < 10 ? 10000 - i : 200 + i, i * day);
            results.count_bet(id, u"Ёж", Side::player, false, 150, i * day);
        }
        const ResultsTotals before = results.totals();
        const std::vector<GameTally> best_before = results.best_games();
        // Folding at day 300 leaves kMostGames games. The games, wins, losses and best bank must
        // still match, and best_games must list the same ids, including the old games that hold
        // the top banks.
        results.fold_old(300 * day);
        QCOMPARE(results.games().size(), OwnResults::kMostGames);
        const ResultsTotals after = results.totals();
        QCOMPARE(after.games, before.games);
        QCOMPARE(after.bets.won, before.bets.won);
        QCOMPARE(after.bets.lost, before.bets.lost);
        QCOMPARE(after.best_bank, before.best_bank);
        const std::vector<GameTally> best_after = results.best_games();
        QCOMPARE(best_after.size(), best_before.size());
        for (std::size_t i = 0; i < best_after.size(); ++i)
            QCOMPARE(best_after[i].game, best_before[i].game);
        // Through the file too.
        QCOMPARE(read_own_results(write_own_results(results)).results.totals().games, before.games);

        // Games played lately are never folded, however many.
        OwnResults recent;
        for (int i = 0; i < 250; ++i) {
            const std::string n = std::to_string(i);
            // There are 250 distinct ids, each of a's padded before the number, all played on day
            // 10. Checked at day 11, none is folded.
            recent.count_bet(std::string(32 - n.size(), 'a') + n, u"", Side::bot, true, 200, 10 * day);
        }
        recent.fold_old(11 * day);
        QCOMPARE(recent.games().size(), std::size_t(250));
    }
};

QTEST_APPLESS_MAIN(TestOwnResults)
#include "test_own_results.moc"
