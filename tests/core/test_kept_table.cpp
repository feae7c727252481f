// The table kept across a quit: what is kept of a game, its text read back, and every
// hand-edited or damaged text refused whole, never read as a game the rules could not reach.
#include <QtTest>

#include "core/kept_table.h"

using namespace fortaklya;

namespace {

// A deck left in its fixed order and a bot that always names a king: its bets are won.
Game ordered_game()
{
    Game game([](Deck&) {}, [](int) { return 13; });
    game.new_deck();
    return game;
}

// The bot's bet won (13 misses), then three misses of the player's open bet.
Game game_with_open_bet()
{
    Game game = ordered_game();
    game.take_stake(10);
    while (game.begin_attempt())
        game.judge(game.bot_guess());
    game.finish_bet();
    game.take_stake(7);
    for (int i = 0; i < 3; ++i) {
        game.begin_attempt();
        game.judge(13);
    }
    return game;
}

std::string valid_text()
{
    return kept_table_text(*kept_table_of(game_with_open_bet(), std::string(32, 'a')));
}

// `text` with the line starting `key ` put as `line` (dropped when `line` is empty).
std::string with_line(std::string text, const std::string& key, const std::string& line)
{
    const auto at =
        text.find('\n' + key + ' ') != std::string::npos ? text.find('\n' + key + ' ') : text.find('\n' + key + '\n');
    if (at == std::string::npos)
        return text + line + '\n';
    const auto end = text.find('\n', at + 1);
    return text.replace(at + 1, end - at, line.empty() ? std::string() : line + '\n');
}

std::string deck_line(std::vector<std::string> codes)
{
    std::string line = "deck";
    for (const std::string& code : codes)
        line += ' ' + code;
    return line;
}

std::vector<std::string> ordered_codes()
{
    Deck deck;
    cards_construct(deck);
    return {deck.begin() + 1, deck.end()};
}

} // namespace

class TestKeptTable : public QObject {
    Q_OBJECT
private slots:
    // What is kept sits the next game at the same table: the same bank, turn, stake, open
    // bet, and the same cards coming.
    void kept_game_goes_on_alike()
    {
        Game played = game_with_open_bet();
        const std::optional<KeptTable> kept = kept_table_of(played, std::string(32, 'b'));
        QVERIFY(kept);
        QCOMPARE(kept->side, Side::player);
        QCOMPARE(kept->bank, played.bank());
        QCOMPARE(kept->stake, 7);
        QVERIFY(kept->bet_open);
        QCOMPARE(kept->missed.size(), std::size_t(3));

        const KeptTableReading read = read_kept_table(kept_table_text(*kept));
        QVERIFY(!read.damaged);
        QVERIFY(read.table);
        QVERIFY(*read.table == *kept);
        // The game so far goes with it: one bet decided, its best bank the 110 it won.
        QCOMPARE(kept->so_far, (GameSoFar{1, 110}));

        // A different deck before: the kept one replaces it.
        Game resumed([](Deck& deck) { std::reverse(deck.begin() + 1, deck.end()); }, [](int) { return 13; });
        resumed.new_deck();
        resume_table(resumed, *read.table);
        QCOMPARE(resumed.bank(), played.bank());
        QCOMPARE(resumed.so_far(), played.so_far());
        QCOMPARE(resumed.side(), played.side());
        QCOMPARE(resumed.stake(), played.stake());
        QCOMPARE(resumed.misses(), played.misses());
        QCOMPARE(resumed.card_number(), played.card_number());
        QCOMPARE(resumed.bet_cards().size(), played.bet_cards().size());
        QCOMPARE(resumed.take_stake(1), StakeVerdict::bet_under_way);
        // The rest of the bet plays out the same in both.
        for (Game* game : {&played, &resumed})
            while (game->begin_attempt())
                if (game->judge(13).bet != BetResult::going_on)
                    break;
        QCOMPARE(resumed.result(), played.result());
        QCOMPARE(resumed.finish_bet().turn, played.finish_bet().turn);
        QCOMPARE(resumed.bank(), played.bank());
        QCOMPARE(resumed.dealer().position(), played.dealer().position());
    }

    void what_is_not_kept()
    {
        // A spent bank with no bet: only «Заново» goes on from there.
        Game spent = ordered_game();
        spent.new_game(0);
        QVERIFY(!kept_table_of(spent, {}));
        // Inside a turn: the card drawn waits to be judged.
        Game drawn = ordered_game();
        drawn.take_stake(5);
        drawn.begin_attempt();
        QVERIFY(!kept_table_of(drawn, {}));
        // A bet open in the bot's turn never stands still between steps.
        Game bot = ordered_game();
        bot.take_stake(5);
        QVERIFY(!kept_table_of(bot, {}));
    }

    // A decided bet is kept the moment its result counts, as closing it will leave the table:
    // a kill while the result is shown brings back the bank the result told.
    void decided_bet_kept_as_closed_data()
    {
        QTest::addColumn<bool>("players_turn");
        QTest::addColumn<int>("guess");
        QTest::addColumn<bool>("paid_before");
        QTest::addColumn<std::int64_t>("start_bank");
        QTest::addColumn<bool>("kept");
        // The ordered deck starts with a two; a king (13) is never among the first cards, and
        // the player's guess 0 names the card drawn.
        QTest::newRow("bot misses all: won, the player's turn") << false << 13 << true << std::int64_t(100) << true;
        QTest::newRow("bot misses all, not paid yet") << false << 13 << false << std::int64_t(100) << true;
        QTest::newRow("bot hits: lost") << false << 2 << false << std::int64_t(100) << true;
        QTest::newRow("bot hits the whole bank: spent") << false << 2 << false << std::int64_t(5) << false;
        QTest::newRow("player hits: won") << true << 0 << true << std::int64_t(100) << true;
        QTest::newRow("player misses 13: lost, the bot's turn") << true << 13 << false << std::int64_t(100) << true;
    }

    void decided_bet_kept_as_closed()
    {
        QFETCH(bool, players_turn);
        QFETCH(int, guess);
        QFETCH(bool, paid_before);
        QFETCH(std::int64_t, start_bank);
        QFETCH(bool, kept);
        Game game([](Deck&) {}, [guess](int) { return guess; });
        game.new_deck();
        game.new_game(start_bank);
        if (players_turn) {
            game.take_stake(1);
            while (game.begin_attempt())
                game.judge(13);
            game.finish_bet();
            QCOMPARE(game.side(), Side::player);
        }
        game.take_stake(5);
        while (const std::optional<Dealer::Card> card = game.begin_attempt()) {
            const int named = !players_turn ? game.bot_guess() : guess == 0 ? card->value : guess;
            if (game.judge(named).bet != BetResult::going_on)
                break;
        }
        QVERIFY(game.bet_decided());
        if (paid_before)
            game.pay_out();
        const std::optional<KeptTable> at_result = kept_table_of(game, std::string(32, 'd'));
        game.finish_bet();
        const std::optional<KeptTable> closed = kept_table_of(game, std::string(32, 'd'));
        QCOMPARE(closed.has_value(), kept);
        QVERIFY(at_result == closed);
    }

    void reading_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("table");
        QTest::addColumn<bool>("damaged");
        const std::string valid = valid_text();
        const auto row = [](const char* name, const std::string& text, bool table, bool damaged) {
            QTest::newRow(name) << QByteArray::fromStdString(text) << table << damaged;
        };
        row("as written", valid, true, false);
        row("empty", "", false, false);
        row("blank lines only", "\n \r\n\t\n", false, false);
        std::string crlf;
        for (const char c : valid)
            crlf += c == '\n' ? std::string("  \r\n\n") : std::string(1, c);
        row("CRLF, blank lines, spaces at the ends", "\n" + crlf, true, false);
        row("a later version's key", valid + "colour green\n", true, false);
        row("spaces between the words", with_line(valid, "bank", "bank    40"), true, false);
        row("no game id: a new one", with_line(valid, "game", ""), true, false);
        row("the bot's turn, no bet",
            with_line(with_line(with_line(valid, "bet", ""), "turn", "turn bot"), "bank", "bank 100"), true, false);

        row("another header", "fortaklya-table 2\n" + valid.substr(valid.find('\n') + 1), false, true);
        row("no header", valid.substr(valid.find('\n') + 1), false, true);
        row("junk", "\x01\xff\xfe garbage\n", false, true);
        row("cut short", valid.substr(0, valid.size() / 2), false, true);
        row("a key twice", valid + "bank 5\n", false, true);
        row("a bad game id", with_line(valid, "game", "game XYZ"), false, true);
        row("game id with two words", with_line(valid, "game", "game " + std::string(32, 'a') + " x"), false, true);
        row("no bank", with_line(valid, "bank", ""), false, true);
        row("a negative bank", with_line(valid, "bank", "bank -5"), false, true);
        row("a bank in exponent", with_line(valid, "bank", "bank 1e3"), false, true);
        row("a bank past any number", with_line(valid, "bank", "bank 99999999999999999999"), false, true);
        row("a bank with a plus", with_line(valid, "bank", "bank +5"), false, true);
        row("a spent bank with no bet", with_line(with_line(valid, "bet", ""), "bank", "bank 0"), false, true);
        row("a bank and stake past the cap", with_line(valid, "bank", "bank 9223372036854775807"), false, true);
        row("no turn", with_line(valid, "turn", ""), false, true);
        row("an unknown turn", with_line(valid, "turn", "turn both"), false, true);
        row("position 0", with_line(valid, "position", "position 0"), false, true);
        row("position 49", with_line(valid, "position", "position 49"), false, true);
        row("position a word", with_line(valid, "position", "position ten"), false, true);
        std::vector<std::string> deck = ordered_codes();
        row("the same deck written anew", with_line(valid, "deck", deck_line(deck)), true, false);
        deck[1] = deck[0];
        row("a card twice in the deck", with_line(valid, "deck", deck_line(deck)), false, true);
        deck = ordered_codes();
        deck.pop_back();
        row("47 cards", with_line(valid, "deck", deck_line(deck)), false, true);
        deck.push_back("2_1");
        deck.push_back("13_4");
        row("49 cards", with_line(valid, "deck", deck_line(deck)), false, true);
        deck = ordered_codes();
        deck[0] = "02_1";
        row("a card written otherwise", with_line(valid, "deck", deck_line(deck)), false, true);
        deck[0] = "14_1";
        row("no such card", with_line(valid, "deck", deck_line(deck)), false, true);
        deck[0] = "1_1";
        row("an ace", with_line(valid, "deck", deck_line(deck)), false, true);
        row("a bet in the bot's turn", with_line(valid, "turn", "turn bot"), false, true);
        row("a bet with no stake", with_line(valid, "stake", "stake 0"), false, true);
        row("a bet whose cards are not the deck's last", with_line(valid, "bet", "bet 5_1 5_2 5_4"), false, true);
        row("a bet with a card twice", with_line(valid, "bet", "bet 5_3 5_3 5_3"), false, true);
        row("a bet with no card of ours", with_line(valid, "bet", "bet 5_3 5_4 6_9"), false, true);
        std::string thirteen = "bet";
        for (int position = 6; position <= 18; ++position)
            thirteen += ' ' + ordered_codes()[static_cast<std::size_t>(position - 1)];
        row("a bet of thirteen misses", with_line(with_line(valid, "bet", thirteen), "position", "position 18"), false,
            true);
        row("a bet of no misses yet", with_line(valid, "bet", "bet"), true, false);
        // Cards from before a reshuffle lie beyond the new deck's position.
        row("a bet across a reshuffle", with_line(with_line(valid, "bet", "bet 13_4 2_1"), "position", "position 1"),
            true, false);
        row("across a reshuffle, the new deck's card wrong",
            with_line(with_line(valid, "bet", "bet 2_1 13_4"), "position", "position 1"), false, true);
    }
    void reading()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, table);
        QFETCH(bool, damaged);
        const KeptTableReading read = read_kept_table(text.toStdString());
        QCOMPARE(read.table.has_value(), table);
        QCOMPARE(read.damaged, damaged);
        if (!read.table)
            return;
        QVERIFY(is_possible_table(*read.table));
        // What was read writes back as the same table.
        const KeptTableReading again = read_kept_table(kept_table_text(*read.table));
        QVERIFY(again.table && *again.table == *read.table);
        // And the game it gives goes on by the rules.
        Game game = ordered_game();
        resume_table(game, *read.table);
        QCOMPARE(game.bank(), read.table->bank);
        QCOMPARE(game.dealer().position(), read.table->position);
        // The time and a quit's settlement are the session's to add; a best bank below the
        // bank is the bank.
        KeptTable expected = *read.table;
        expected.seconds_played = 0;
        expected.settled.reset();
        expected.so_far.best_bank = std::max(expected.so_far.best_bank, expected.bank);
        QVERIFY(kept_table_of(game, read.table->game_id) == expected);
    }

    // How the game has gone and what a quit settled ride along: each line read alone, a bad
    // one costing itself only, never the table.
    void the_game_so_far_rides_along_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<int>("bets");
        QTest::addColumn<qint64>("best");
        QTest::addColumn<qint64>("played");
        QTest::addColumn<qint64>("settled"); // 0: none
        const auto row = [](const char* name, const char* lines, int bets, qint64 best, qint64 played, qint64 settled) {
            QTest::newRow(name) << QByteArray(lines) << bets << best << played << settled;
        };
        row("all of them", "bets 12\nbest 340\nplayed 845\nsettled +40\n", 12, 340, 845, 40);
        row("a loss settled", "settled -25\n", -1, -1, -1, -25);
        row("none: a table of an older game", "", 0, 0, 0, 0);
        row("a settlement without its sign", "settled 40\n", -1, -1, -1, 0);
        row("a settlement in words", "settled +forty\n", -1, -1, -1, 0);
        row("bets in words", "bets many\n", 0, -1, -1, 0);
        row("a negative time", "played -5\n", -1, -1, 0, 0);
    }
    void the_game_so_far_rides_along()
    {
        QFETCH(QByteArray, lines);
        QFETCH(int, bets);
        QFETCH(qint64, best);
        QFETCH(qint64, played);
        QFETCH(qint64, settled);
        // -1: as the game wrote it.
        const std::optional<KeptTable> written = kept_table_of(game_with_open_bet(), std::string(32, 'a'));
        std::string text = kept_table_text(*written);
        for (const char* key : {"bets", "best", "played", "settled"})
            if (lines.isEmpty() || lines.contains(QByteArray(key) + ' '))
                text = with_line(text, key, "");
        const KeptTableReading read = read_kept_table(text + lines.toStdString());
        QVERIFY(read.table && !read.damaged);
        QCOMPARE(read.table->so_far.bets, bets < 0 ? written->so_far.bets : bets);
        QCOMPARE(read.table->so_far.best_bank, best < 0 ? written->so_far.best_bank : best);
        QCOMPARE(read.table->seconds_played, played < 0 ? written->seconds_played : played);
        QCOMPARE(read.table->settled, settled ? std::optional<std::int64_t>(settled) : std::nullopt);
        // Written back, they read the same.
        QVERIFY(read_kept_table(kept_table_text(*read.table)).table == read.table);
    }
};

QTEST_APPLESS_MAIN(TestKeptTable)
#include "test_kept_table.moc"
