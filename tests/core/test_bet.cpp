/*
 * Tests the betting rules of Game and the card handling of Dealer with QtTest: stakes read from
 * text, the bot's and the player's bets, payouts and the bank cap, the bot's guesser, reshuffles
 * when the deck runs out, and calls made out of order. Most tests build a Table, whose Game has a
 * shuffler that keeps the deck's fixed order and a ScriptedBot whose guesses are known in advance.
 * A test predicts those guesses with upcoming, asks cards_against for cards that hit or miss them,
 * and lays the cards with stack_next. It then drives the game through take_stake, begin_attempt,
 * judge, pay_out and finish_bet in that order. Pairs of Rng built from one seed check that a real
 * game draws its shuffles and guesses from one generator in a fixed order.
 */
#include <QtTest>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <set>

#include "core/dealer.h"
#include "core/game.h"

using namespace fortaklya;

namespace {

// Short name for the bank ceiling used by the stake and payout rows; the row that takes a stake of
// 2^62 at this bank expects the ceiling to be at least 2^62.
constexpr qint64 kCap = kBankCap;

// The bot guesses from a script; every guess asked for records the previous guess
// the game handed over.
struct ScriptedBot {
    // Guesses cycle through this list; a test may replace it before a bet, as
    // every_bet_starts_the_bot_afresh does.
    std::vector<int> script{2, 3};
    // The argument of each call, in call order, so a test can check which previous guess the game
    // passed, for example 1 at the start of each bet.
    std::vector<int> previous_seen;
    // Count of guesses handed out so far; it is never reset, so it indexes the script modulo its
    // size and lets tests check whether the bot was asked at all.
    std::size_t next = 0;

    Guesser guesser()
    {
        // Captures this, so the returned Guesser works only while this ScriptedBot lives at the
        // same address.
        return [this](int previous) {
            previous_seen.push_back(previous);
            // The previous guess is recorded but has no effect on the answer: the script alone
            // decides it.
            return script[next++ % script.size()];
        };
    }
};

// A game whose decks keep the fixed order unless a test stacks them, with a
// scripted bot. Stays where it was built: the guesser points back into it.
struct Table {
    Table() = default;
    // Copying is removed because game holds a guesser that captured the address of bot; a copy
    // would go on asking the original's bot.
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // An unused card whose value fits: from the lowest values up, or (for misses,
    // so they leave the low values to the hits) from the kings down.
    std::string card_where(const std::function<bool(int)>& fits, bool from_kings)
    {
        // Walks every slot once; the first fitting card not yet taken wins, so calls within one
        // stack never return the same code twice.
        for (int i = 0; i < kDeckSize; ++i) {
            // With from_kings, i = 0 maps to the last slot, so the search starts at the highest
            // value in the last suit and works down.
            const int slot = from_kings ? kDeckSize - 1 - i : i;
            // Slots run value by value: each value takes kSuits consecutive slots, with suits
            // numbered from 1, so slot 0 is the lowest value in suit 1.
            const std::string code = card_code(kMinValue + slot / kSuits, 1 + slot % kSuits);
            // insert reports false for a code already taken in this stack, which skips it; callers
            // clear the set between stacks.
            if (fits(card_value(code)) && used.insert(code).second)
                return code;
        }
        // Reached only when the predicate rejected every card still free; the run stops instead of
        // handing back a card that breaks the test's plan.
        qFatal("no card left that fits");
    }

    // Cards against `guesses`: attempt `hit_at` (1-based; 0 for none) shows the value
    // guessed, every other attempt a different one.
    std::vector<std::string> cards_against(const std::vector<int>& guesses, int hit_at)
    {
        std::vector<std::string> cards;
        for (std::size_t i = 0; i < guesses.size(); ++i) {
            const int guess = guesses[i];
            // i counts from 0 while hit_at counts from 1, so hit_at 0 matches no attempt and every
            // card becomes a miss.
            const bool hit = int(i) + 1 == hit_at;
            // A hit card must carry the guessed value and a miss card any other; with guess 3 and
            // a miss, the search from the kings down takes a king first.
            cards.push_back(card_where([guess, hit](int value) { return (value == guess) == hit; }, !hit));
        }
        return cards;
    }

    // The next `count` guesses of the script.
    std::vector<int> upcoming(int count) const
    {
        std::vector<int> guesses;
        // Reads the script without moving next, so the bot later produces exactly these guesses,
        // as long as nothing else asks it first.
        for (int i = 0; i < count; ++i)
            guesses.push_back(bot.script[(bot.next + i) % bot.script.size()]);
        return guesses;
    }

    // Plays the open bet of the bot to its decision.
    std::vector<Judgement> play_bot_attempts()
    {
        std::vector<Judgement> judgements;
        // begin_attempt gives no card once the bet is decided, which ends the loop; each card is
        // judged before the next draw, because a draw is refused while a card waits.
        while (game.begin_attempt())
            judgements.push_back(game.judge(game.bot_guess()));
        return judgements;
    }

    // A bot's bet of `stake` with 13 misses: the player holds the turn afterwards.
    void hand_turn_to_player(double stake)
    {
        // Clears the chosen codes so this stack may reuse cards laid for an earlier one.
        used.clear();
        // Thirteen miss cards against the next thirteen scripted guesses; with no hit the bot's
        // bet is won, which gives the player the turn.
        QVERIFY(game.dealer().stack_next(cards_against(upcoming(kAttemptsPerBet), 0)));
        QCOMPARE(game.take_stake(stake), StakeVerdict::taken);
        play_bot_attempts();
        QCOMPARE(game.finish_bet().turn, Side::player);
    }

    // The game at `bank`, with `side` to guess and no bet open.
    void reach(Side side, std::int64_t bank)
    {
        // A fresh game already starts on the bot's side, so no bet is needed.
        if (side == Side::bot) {
            game.new_game(bank);
            return;
        }
        // Starts one below the goal, because the bot's won bet of 1 takes 1 and pays back 2: for
        // bank 100 the game goes 99, then 98 during the bet, then 100.
        game.new_game(bank - 1);
        hand_turn_to_player(1);
        QCOMPARE(game.bank(), bank);
    }

    // Declared before game so that it is built first: game's initializer calls bot.guesser().
    ScriptedBot bot;
    // The empty shuffler keeps the deck in its constructed order, so cards are placed only by
    // stacking.
    Game game{[](Deck&) {}, bot.guesser()};
    // Codes already chosen by card_where for the stack being built.
    std::set<std::string> used;
};

// Checks that positions 1 onward hold the same codes as a freshly constructed deck and that slot 0
// stays empty.
bool is_permutation(const Deck& deck)
{
    // Compared as sets, so only which codes are present counts, not their order.
    std::set<std::string> seen(deck.begin() + 1, deck.end());
    Deck fresh;
    cards_construct(fresh);
    return deck[0].empty() && seen == std::set<std::string>(fresh.begin() + 1, fresh.end());
}

} // namespace

// Registers the enums with Qt's meta-type system so they can be data columns and be read back with
// QFETCH.
Q_DECLARE_METATYPE(fortaklya::Side)
Q_DECLARE_METATYPE(fortaklya::StakeVerdict)
Q_DECLARE_METATYPE(fortaklya::BetResult)

class TestBet : public QObject {
    Q_OBJECT
private slots:
    // --- the stake ---

    void stake_texts_data()
    {
        QTest::addColumn<Side>("side");
        QTest::addColumn<qint64>("bank");
        QTest::addColumn<QString>("text");
        QTest::addColumn<StakeVerdict>("verdict");
        QTest::addColumn<qint64>("bank_after");
        struct Row {
            const char* name;
            qint64 bank;
            const char* text;
            StakeVerdict verdict;
            qint64 bank_after;
        };
        // Expected readings follow from bank minus bank_after: fractions round down, so 0.9 is
        // refused and 2.9 takes 2, 1,5 takes 1, and texts such as 150abc, 1e30 and 1e999 are
        // refused as over the bank.
        const Row rows[] = {
            {"hint", 100, "ставка", StakeVerdict::not_positive, 100},
            {"empty", 100, "", StakeVerdict::not_positive, 100},
            {"0.9 rounds down to 0", 100, "0.9", StakeVerdict::not_positive, 100},
            {"-0.5 rounds down to -1", 100, "-0.5", StakeVerdict::not_positive, 100},
            {"-5", 100, "-5", StakeVerdict::not_positive, 100},
            {"2.9 rounds down to 2", 100, "2.9", StakeVerdict::taken, 98},
            {"blank 1 blank 2", 100, " 1 2", StakeVerdict::taken, 88},
            {"1,5 reads 1", 100, "1,5", StakeVerdict::taken, 99},
            {"hex", 100, "&H10", StakeVerdict::taken, 84},
            {"whole bank", 100, "100", StakeVerdict::taken, 0},
            {"one over the bank", 100, "101", StakeVerdict::over_bank, 100},
            {"150abc", 100, "150abc", StakeVerdict::over_bank, 100},
            {"1e30", 100, "1e30", StakeVerdict::over_bank, 100},
            {"exponent overflow", 100, "1e999", StakeVerdict::over_bank, 100},
            {"empty bank", 0, "1", StakeVerdict::over_bank, 0},
            // Banks a double cannot hold exactly: the check must not round them up.
            {"one over a bank past 2^53", 9007199254740995, "9007199254740996", StakeVerdict::over_bank,
             9007199254740995},
            {"whole bank at the cap", kCap, "9223372036854775807", StakeVerdict::over_bank, kCap},
            {"2^62 at the cap", kCap, "4611686018427387904", StakeVerdict::taken, kCap - (qint64(1) << 62)},
        };
        // Every row runs once for each side; the player's variants reach the same bank through a
        // won bot bet first.
        for (Side side : {Side::bot, Side::player})
            for (const Row& row : rows) {
                // The player's turn starts after a won bet: its bank is never below 2.
                if (side == Side::player && row.bank < 2)
                    continue;
                // Row names carry the side, for example "player: whole bank", so a failure shows
                // which turn was tested.
                QTest::addRow("%s: %s", side == Side::bot ? "bot" : "player", row.name)
                    << side << row.bank << QString::fromUtf8(row.text) << row.verdict << row.bank_after;
            }
    }
    void stake_texts()
    {
        QFETCH(Side, side);
        QFETCH(qint64, bank);
        QFETCH(QString, text);
        QFETCH(StakeVerdict, verdict);
        QFETCH(qint64, bank_after);
        Table t;
        t.reach(side, bank);
        // Dealer position before the stake, kept to prove below that taking a stake draws no card.
        const int position = t.game.dealer().position();
        // read_stake turns the text into a double before the game judges it; " 1 2" must read 12
        // for the bank to fall from 100 to 88, and "&H10" must read 16 for 84.
        QCOMPARE(t.game.take_stake(read_stake(text.toStdString())), verdict);
        QCOMPARE(t.game.bank(), bank_after);
        QCOMPARE(t.game.side(), side);
        // Only an accepted stake opens a bet; every refusal leaves no bet open.
        QCOMPARE(t.game.bet_open(), verdict == StakeVerdict::taken);
        if (verdict == StakeVerdict::taken)
            QCOMPARE(t.game.stake(), bank - bank_after);
        // No card is drawn by the check.
        QCOMPARE(t.game.dealer().position(), position);
    }

    void stakes_that_are_no_number()
    {
        Table t;
        QCOMPARE(t.game.take_stake(std::numeric_limits<double>::quiet_NaN()), StakeVerdict::not_positive);
        QCOMPARE(t.game.take_stake(std::numeric_limits<double>::infinity()), StakeVerdict::over_bank);
        QCOMPARE(t.game.take_stake(-std::numeric_limits<double>::infinity()), StakeVerdict::not_positive);
        // None of these refusals touches the starting bank.
        QCOMPARE(t.game.bank(), kStartingBank);
        QVERIFY(!t.game.bet_open());
    }

    void a_bet_under_way_takes_no_second_stake()
    {
        Table t;
        QCOMPARE(t.game.take_stake(10), StakeVerdict::taken);
        // A second stake is refused while the first bet is open, both before and after its first
        // card.
        QCOMPARE(t.game.take_stake(10), StakeVerdict::bet_under_way);
        QVERIFY(t.game.begin_attempt());
        QCOMPARE(t.game.take_stake(10), StakeVerdict::bet_under_way);
        // Only the first stake of 10 left the bank of 100.
        QCOMPARE(t.game.bank(), 90);
        QCOMPARE(t.game.stake(), 10);
    }

    // --- the bot's bet ---

    void bot_bet_data()
    {
        QTest::addColumn<int>("hit_at"); // 0: the bot misses all 13
        QTest::addColumn<BetResult>("result");
        QTest::addColumn<qint64>("bank_after");
        QTest::addColumn<Side>("turn_after");
        QTest::newRow("bot hits at once") << 1 << BetResult::lost << qint64(90) << Side::bot;
        QTest::newRow("bot hits at the fifth") << 5 << BetResult::lost << qint64(90) << Side::bot;
        QTest::newRow("bot hits at the thirteenth") << 13 << BetResult::lost << qint64(90) << Side::bot;
        QTest::newRow("bot misses thirteen times") << 0 << BetResult::won << qint64(110) << Side::player;
    }
    void bot_bet()
    {
        QFETCH(int, hit_at);
        QFETCH(BetResult, result);
        QFETCH(qint64, bank_after);
        QFETCH(Side, turn_after);
        Table t;
        // The guesses the bot will make, read ahead so the cards can be built to hit or miss them.
        const std::vector<int> guesses = t.upcoming(kAttemptsPerBet);
        const std::vector<std::string> cards = t.cards_against(guesses, hit_at);
        QVERIFY(t.game.dealer().stack_next(cards));
        QCOMPARE(t.game.take_stake(10), StakeVerdict::taken);
        QCOMPARE(t.game.attempts_counted(), 0);
        QCOMPARE(t.game.card_number(), 1);

        // The bet ends at the bot's hit or after all kAttemptsPerBet misses.
        const int attempts = hit_at == 0 ? kAttemptsPerBet : hit_at;
        for (int attempt = 1; attempt <= attempts; ++attempt) {
            const auto card = t.game.begin_attempt();
            QVERIFY(card);
            // The dealer starts on position 1, so attempt n draws position n + 1.
            QCOMPARE(card->position, attempt + 1);
            QCOMPARE(card->code, cards[attempt - 1]);
            QVERIFY(!card->reshuffled);
            QCOMPARE(t.game.attempt(), attempt);
            QCOMPARE(t.game.attempts_counted(), attempt);
            // In the bot's bet card_number follows the attempt; in the player's bet below it
            // follows the misses.
            QCOMPARE(t.game.card_number(), attempt);
            // bot_guess is called twice per attempt here; the second call returns the guess
            // already made and does not advance the script.
            QCOMPARE(t.game.bot_guess(), guesses[attempt - 1]);
            const Judgement judgement = t.game.judge(t.game.bot_guess());
            QCOMPARE(judgement.hit, attempt == hit_at);
            QCOMPARE(judgement.bet, attempt < attempts ? BetResult::going_on : result);
            // The stake stays out of the bank until the bet is settled.
            QCOMPARE(t.game.bank(), 90);
        }
        // A decided bet draws no further card.
        QVERIFY(!t.game.begin_attempt());
        QCOMPARE(t.game.dealer().position(), attempts + 1);
        // A lost bet adds nothing and leaves 90; a won bet adds twice the stake: 90 + 20 = 110.
        QCOMPARE(t.game.pay_out(), bank_after);
        // The table shows the last attempt with the settled bank before closing the bet.
        QCOMPARE(t.game.card_number(), attempts);
        QCOMPARE(t.game.side(), Side::bot);

        // finish_bet resets the counters and passes the turn to the player only when the bot
        // missed all 13.
        const BetEnd end = t.game.finish_bet();
        QCOMPARE(end.result, result);
        QCOMPARE(end.turn, turn_after);
        QCOMPARE(end.turn_passed, turn_after != Side::bot);
        QCOMPARE(t.game.side(), turn_after);
        QCOMPARE(t.game.bank(), bank_after);
        QVERIFY(!t.game.bet_open());
        QCOMPARE(t.game.attempts_counted(), 0);
        QCOMPARE(t.game.card_number(), 1);
    }

    void a_king_is_always_a_miss_for_the_bot()
    {
        // A real generator with a fixed seed drives both shuffling and guessing, so the run
        // repeats exactly.
        Rng rng(99);
        Game game(rng);
        game.new_deck();
        for (int bet = 0; bet < 40; ++bet) {
            // Each bet starts a new game, so the bank is back at the start and a stake of 1 is
            // always taken.
            game.new_game();
            QCOMPARE(game.take_stake(1), StakeVerdict::taken);
            while (const auto card = game.begin_attempt()) {
                const Judgement judgement = game.judge(game.bot_guess());
                // A king never equals the bot's guess, which the guesser tests below keep between
                // 2 and 12.
                if (card->value == kMaxValue)
                    QVERIFY(!judgement.hit);
            }
            game.finish_bet();
        }
    }

    // --- the player's bet ---

    void player_bet_data()
    {
        QTest::addColumn<int>("hit_at"); // 0: 13 misses
        QTest::addColumn<BetResult>("result");
        QTest::addColumn<qint64>("bank_after");
        QTest::addColumn<Side>("turn_after");
        QTest::newRow("hit at once") << 1 << BetResult::won << qint64(120) << Side::player;
        QTest::newRow("hit at the second") << 2 << BetResult::won << qint64(120) << Side::player;
        QTest::newRow("hit at the thirteenth") << 13 << BetResult::won << qint64(120) << Side::player;
        QTest::newRow("thirteen misses") << 0 << BetResult::lost << qint64(100) << Side::bot;
    }
    void player_bet()
    {
        QFETCH(int, hit_at);
        QFETCH(BetResult, result);
        QFETCH(qint64, bank_after);
        QFETCH(Side, turn_after);
        Table t;
        t.hand_turn_to_player(10); // bank 110
        // Guesses handed out during the bot's bet, kept to show at the end that the player's bet
        // asked for none.
        const std::size_t bot_guesses = t.bot.next;
        t.used.clear();
        // The player guesses 7 every time, and the cards are built against that.
        const std::vector<int> guesses(kAttemptsPerBet, 7);
        QVERIFY(t.game.dealer().stack_next(t.cards_against(guesses, hit_at)));
        QCOMPARE(t.game.take_stake(10), StakeVerdict::taken);
        QCOMPARE(t.game.attempts_counted(), 0);
        QCOMPARE(t.game.card_number(), 1);

        const int attempts = hit_at == 0 ? kAttemptsPerBet : hit_at;
        for (int attempt = 1; attempt <= attempts; ++attempt) {
            QVERIFY(t.game.begin_attempt());
            QCOMPARE(t.game.attempt(), attempt);
            // The player's turn counts misses: nothing changes until the card is judged.
            QCOMPARE(t.game.attempts_counted(), attempt - 1);
            // bot_guess gives 0 on the player's side.
            QCOMPARE(t.game.bot_guess(), 0);
            const Judgement judgement = t.game.judge(7);
            QCOMPARE(judgement.hit, attempt == hit_at);
            QCOMPARE(judgement.bet, attempt < attempts ? BetResult::going_on : result);
            // A hit does not count as a miss: a hit at attempt 2 leaves one miss.
            QCOMPARE(t.game.misses(), judgement.hit ? attempt - 1 : attempt);
            QCOMPARE(t.game.attempts_counted(), t.game.misses());
            // card_number is misses + 1 here, so after two misses it reads 3.
            QCOMPARE(t.game.card_number(), t.game.misses() + 1);
            // The stake of 10 stays out of the bank of 110 for the whole bet.
            QCOMPARE(t.game.bank(), 100);
        }
        QVERIFY(!t.game.begin_attempt());
        // A won bet pays twice the stake, 100 + 20 = 120; a lost one leaves 100.
        QCOMPARE(t.game.pay_out(), bank_after);
        const BetEnd end = t.game.finish_bet();
        QCOMPARE(end.result, result);
        QCOMPARE(end.turn, turn_after);
        // The turn passes only when the player misses all 13.
        QCOMPARE(end.turn_passed, turn_after != Side::player);
        QCOMPARE(t.game.bank(), bank_after);
        QCOMPARE(t.game.attempts_counted(), 0);
        QCOMPARE(t.game.card_number(), 1);
        // The bot was never asked in the player's turn.
        QCOMPARE(t.bot.next, bot_guesses);
    }

    void losing_the_whole_bank_refuses_every_stake_until_a_new_game()
    {
        Table t;
        t.hand_turn_to_player(10); // bank 110
        t.used.clear();
        // Thirteen cards that all differ from 9, so the player, always guessing 9, loses the whole
        // bank.
        QVERIFY(t.game.dealer().stack_next(t.cards_against(std::vector<int>(kAttemptsPerBet, 9), 0)));
        QCOMPARE(t.game.take_stake(110), StakeVerdict::taken);
        while (t.game.begin_attempt())
            t.game.judge(9);
        QCOMPARE(t.game.finish_bet().turn, Side::bot);
        QCOMPARE(t.game.bank(), 0);
        // Stakes of 1 and 50 exceed a bank of 0 and a stake of 0 is not positive, so none is
        // taken.
        for (double stake : {1.0, 50.0, 0.0})
            QVERIFY(t.game.take_stake(stake) != StakeVerdict::taken);
        // Only a new game brings the bank back.
        t.game.new_game();
        QCOMPARE(t.game.bank(), kStartingBank);
        QCOMPARE(t.game.side(), Side::bot);
        QCOMPARE(t.game.take_stake(1), StakeVerdict::taken);
    }

    // A bank of 0 is spent: it refuses every stake, and only a new game goes on. Any
    // other bank takes a stake of 1.
    void a_spent_bank_leaves_only_a_new_game_data()
    {
        QTest::addColumn<qint64>("bank");
        QTest::addColumn<bool>("spent");
        QTest::newRow("0") << qint64(0) << true;
        QTest::newRow("a debt, kept at 0") << qint64(-5) << true;
        QTest::newRow("1") << qint64(1) << false;
        QTest::newRow("the starting bank") << qint64(kStartingBank) << false;
        QTest::newRow("the largest bank") << kCap << false;
    }
    void a_spent_bank_leaves_only_a_new_game()
    {
        QFETCH(qint64, bank);
        QFETCH(bool, spent);
        Table t;
        // new_game keeps a negative bank at 0, so -5 counts as spent just like 0.
        t.game.new_game(bank);
        QCOMPARE(t.game.bank_spent(), spent);
        QCOMPARE(t.game.take_stake(1) == StakeVerdict::taken, !spent);
        t.game.new_game();
        QVERIFY(!t.game.bank_spent());
    }

    // --- the payout ---

    void payout_data()
    {
        QTest::addColumn<qint64>("bank");
        QTest::addColumn<qint64>("stake");
        QTest::addColumn<qint64>("bank_after");
        QTest::newRow("ordinary") << qint64(100) << qint64(10) << qint64(110);
        QTest::newRow("whole bank") << qint64(100) << qint64(100) << qint64(200);
        // Bank kCap - 10 less a stake of 9 is kCap - 19, and the payout of 18 gives kCap - 1; with
        // a stake of 11 the sum would be kCap + 1 and is held at kCap.
        QTest::newRow("one below the cap") << kCap - 10 << qint64(9) << kCap - 1;
        QTest::newRow("exactly the cap") << kCap - 10 << qint64(10) << kCap;
        QTest::newRow("one past the cap") << kCap - 10 << qint64(11) << kCap;
        // Bank 3·2^61 less a stake of 2^62 leaves 2^61; twice the stake, 2^63, does not fit in a
        // qint64, and the bank is still expected to end at kCap.
        QTest::newRow("far past the cap") << qint64(3) * (qint64(1) << 61) << (qint64(1) << 62) << kCap;
        QTest::newRow("at the cap") << kCap << qint64(1) << kCap;
    }
    void payout()
    {
        QFETCH(qint64, bank);
        QFETCH(qint64, stake);
        QFETCH(qint64, bank_after);
        Table t;
        t.game.new_game(bank);
        QVERIFY(t.game.dealer().stack_next(t.cards_against(t.upcoming(kAttemptsPerBet), 0)));
        // The stake is passed as a double; 2^62 and the other stakes here are exactly
        // representable.
        QCOMPARE(t.game.take_stake(double(stake)), StakeVerdict::taken);
        t.play_bot_attempts();
        // Thirteen miss cards make every row a won bet.
        QCOMPARE(t.game.result(), BetResult::won);
        QCOMPARE(t.game.pay_out(), bank_after);
        // Paid once, however often asked.
        QCOMPARE(t.game.pay_out(), bank_after);
        t.game.finish_bet();
        QCOMPARE(t.game.bank(), bank_after);
    }

    void finishing_a_won_bet_pays_it_when_nobody_did()
    {
        Table t;
        QVERIFY(t.game.dealer().stack_next(t.cards_against(t.upcoming(kAttemptsPerBet), 0)));
        QCOMPARE(t.game.take_stake(10), StakeVerdict::taken);
        t.play_bot_attempts();
        // The stake stays out of the bank until finish_bet settles the won bet itself.
        QCOMPARE(t.game.bank(), 90);
        t.game.finish_bet();
        QCOMPARE(t.game.bank(), 110);
    }

    void a_lost_bet_pays_nothing()
    {
        Table t;
        // One card carrying the bot's first guess: the bot hits at once and the bet is lost.
        QVERIFY(t.game.dealer().stack_next(t.cards_against(t.upcoming(1), 1)));
        QCOMPARE(t.game.take_stake(10), StakeVerdict::taken);
        t.play_bot_attempts();
        QCOMPARE(t.game.result(), BetResult::lost);
        // pay_out on a lost bet returns the bank as it stands, 100 minus the stake.
        QCOMPARE(t.game.pay_out(), 90);
        t.game.finish_bet();
        QCOMPARE(t.game.bank(), 90);
    }

    // --- the bot's guess ---

    void random_guesser_never_names_a_king_nor_repeats()
    {
        std::set<int> seen;
        for (std::uint64_t seed = 1; seed <= 200; ++seed) {
            Rng rng(seed);
            Guesser guess = random_guesser(rng);
            // Starts from 1, outside the guess range, so the first guess may be any value.
            int previous = 1;
            for (int i = 0; i < kAttemptsPerBet; ++i) {
                const int next = guess(previous);
                QVERIFY2(next >= 2 && next <= 12, qPrintable(QString::number(next)));
                QVERIFY(next != previous);
                seen.insert(next);
                previous = next;
            }
        }
        // Across all seeds, each of the 11 values from 2 to 12 turned up.
        QCOMPARE(int(seen.size()), 11);
    }

    // 10 degrees of freedom: the 99.9th percentile of the chi-square distribution is 29.6.
    void random_guesser_is_uniform_over_two_to_twelve()
    {
        Rng rng(20261213);
        Guesser guess = random_guesser(rng);
        // 55000 rounds give an expected 5000 per value.
        constexpr int kRounds = 55000;
        std::array<int, 13> counts{};
        // Passing 1 every time excludes no value, so all 11 should be equally likely; counts is
        // indexed by the guessed value itself.
        for (int i = 0; i < kRounds; ++i)
            ++counts[guess(1)];
        const double expected = kRounds / 11.0;
        double chi2 = 0;
        for (int value = 2; value <= 12; ++value)
            chi2 += (counts[value] - expected) * (counts[value] - expected) / expected;
        QVERIFY2(chi2 < 29.6, qPrintable(QString("chi-square %1").arg(chi2)));
    }

    void every_bet_starts_the_bot_afresh()
    {
        Table t;
        // Three guesses; the first bet hits on the last of them, so the second bet's first guess,
        // 4, comes from the wrapped script.
        t.bot.script = {4, 6, 8};
        // First bet: the bot hits at its third guess (8).
        QVERIFY(t.game.dealer().stack_next(t.cards_against({4, 6, 8}, 3)));
        QCOMPARE(t.game.take_stake(1), StakeVerdict::taken);
        t.play_bot_attempts();
        t.game.finish_bet();
        // Second bet: its first guess is free again, whatever the last one was.
        t.used.clear();
        QVERIFY(t.game.dealer().stack_next(t.cards_against({4}, 1)));
        QCOMPARE(t.game.take_stake(1), StakeVerdict::taken);
        t.play_bot_attempts();
        // The first bet passed 1, 4 and 6 (its guess 8 was the hit that ended it); the second bet
        // passed 1 again, not 8.
        QCOMPARE(t.bot.previous_seen, (std::vector<int>{1, 4, 6, 1}));
    }

    void the_bot_guesses_once_per_attempt()
    {
        Table t;
        QCOMPARE(t.game.bot_guess(), 0); // no bet
        QCOMPARE(t.game.take_stake(1), StakeVerdict::taken);
        QCOMPARE(t.game.bot_guess(), 0); // no card yet
        QVERIFY(t.game.begin_attempt());
        const int guess = t.game.bot_guess();
        // Asking again returns the same guess, and the script moved on only once.
        QCOMPARE(t.game.bot_guess(), guess);
        QCOMPARE(t.bot.next, std::size_t(1));
    }

    // A seeded game shuffles and guesses from the one generator in a fixed order:
    // the new deck, then per attempt the card (with any reshuffle) before the guess.
    void a_seeded_game_draws_in_a_fixed_order()
    {
        for (std::uint64_t seed : {7u, 8u, 2026u}) {
            // expected replays the same seed to predict each draw the game makes from rng.
            Rng rng(seed), expected(seed);
            Game game(rng);
            game.new_deck();
            Deck first;
            cards_construct(first);
            // Shuffling a fresh deck with the twin generator must give exactly the game's new
            // deck.
            shuffle_deck(first, expected);
            QVERIFY(game.dealer().cards() == first);

            // A king at position 48 keeps the bet going into the reshuffle.
            QVERIFY(game.dealer().move_to(47));
            // The king is laid right after position 47, so it is the next card drawn, and laying
            // it uses no random numbers.
            QVERIFY(game.dealer().stack_next({"13_2"}));
            QCOMPARE(game.take_stake(1), StakeVerdict::taken);
            // Built after the first shuffle so it draws from expected in the same order as the
            // game's guesser.
            Guesser guess = random_guesser(expected);

            const auto card = game.begin_attempt();
            QVERIFY(card);
            QCOMPARE(card->code, std::string("13_2"));
            // The first guess comes after the first card, with 1 as the previous guess.
            const int first_guess = guess(1);
            QCOMPARE(game.bot_guess(), first_guess);
            QCOMPARE(game.judge(first_guess).bet, BetResult::going_on);

            const auto after = game.begin_attempt();
            QVERIFY(after && after->reshuffled);
            Deck second;
            cards_construct(second);
            // The reshuffle uses the generator before the second guess, so its deck is predicted
            // first.
            shuffle_deck(second, expected);
            // After a reshuffle the first card comes from position 1, not 2.
            QCOMPARE(after->code, second[1]);
            // The second guess is asked with the first guess as the previous one.
            QCOMPARE(game.bot_guess(), guess(first_guess));
        }
    }

    // --- the deck running out ---

    void reshuffle_in_a_players_bet_keeps_its_count_and_stake()
    {
        Table t;
        t.hand_turn_to_player(10); // bank 110
        // The shuffler used at the reshuffle lays 4_3 at position 1.
        t.game.dealer().set_shuffler([](Deck& deck) { stack_cards(deck, 1, {"4_3"}); });
        // Position 47: the next draw is the last card, 48, and the one after that runs out and
        // reshuffles.
        QVERIFY(t.game.dealer().move_to(47));
        QVERIFY(t.game.dealer().stack_next({"5_1"}));
        QCOMPARE(t.game.take_stake(10), StakeVerdict::taken);

        auto card = t.game.begin_attempt();
        QVERIFY(card);
        QCOMPARE(card->position, 48);
        QVERIFY(!card->reshuffled);
        // 5_1 shows 5, not the player's 4, so it is a miss.
        QCOMPARE(t.game.judge(4).bet, BetResult::going_on);

        card = t.game.begin_attempt();
        QVERIFY(card && card->reshuffled);
        QCOMPARE(card->position, 1);
        QCOMPARE(card->code, std::string("4_3"));
        QCOMPARE(card->value, 4);
        // The attempt count carries across the reshuffle.
        QCOMPARE(t.game.attempt(), 2);
        QCOMPARE(t.game.misses(), 1);
        QCOMPARE(t.game.stake(), 10);
        QCOMPARE(t.game.bank(), 100);
        QCOMPARE(t.game.judge(4).bet, BetResult::won);
        // The won bet pays 20 onto the bank of 100.
        QCOMPARE(t.game.pay_out(), 120);
    }

    void reshuffle_in_a_bots_bet_goes_on_counting()
    {
        Table t;
        // Two cards before the end: draws at 47 and 48 come before the reshuffle.
        QVERIFY(t.game.dealer().move_to(46));
        QVERIFY(t.game.dealer().stack_next({"13_1", "13_2"}));
        // Kings lie at positions 1 and 2 after the reshuffle; the scripted guesses 2 and 3 miss
        // all four kings.
        t.game.dealer().set_shuffler([](Deck& deck) { stack_cards(deck, 1, {"13_3", "13_4"}); });
        QCOMPARE(t.game.take_stake(10), StakeVerdict::taken);
        std::vector<std::pair<int, bool>> draws;
        while (const auto card = t.game.begin_attempt()) {
            draws.push_back({card->position, card->reshuffled});
            // Stops after four draws, before the bet goes on to 13 attempts.
            if (t.game.judge(t.game.bot_guess()).bet != BetResult::going_on || draws.size() == 4)
                break;
        }
        QCOMPARE(draws, (std::vector<std::pair<int, bool>>{{47, false}, {48, false}, {1, true}, {2, false}}));
        QCOMPARE(t.game.attempt(), 4);
        // In the bot's bet every miss is counted too, across the reshuffle.
        QCOMPARE(t.game.misses(), 4);
        QCOMPARE(t.game.bank(), 90);
    }

    // --- the dealer ---

    void the_first_card_of_a_new_deck_lies_at_position_two()
    {
        int shuffles = 0;
        // Counts the shuffler's calls and lays 9_1 and 9_2 at positions 1 and 2.
        Dealer dealer([&shuffles](Deck& deck) {
            ++shuffles;
            stack_cards(deck, 1, {"9_1", "9_2"});
        });
        dealer.new_deck();
        QCOMPARE(shuffles, 1);
        // A new deck rests on position 1, so the card lying there is passed over.
        QCOMPARE(dealer.position(), 1);
        const Dealer::Card card = dealer.draw();
        QCOMPARE(card.position, 2);
        QCOMPARE(card.code, std::string("9_2"));
        QCOMPARE(card.value, 9);
        QVERIFY(!card.reshuffled);
    }

    void the_deck_is_rebuilt_before_it_is_shuffled_again()
    {
        std::vector<Deck> given;
        // Records the deck it was handed, then reverses positions 1 onward.
        Dealer dealer([&given](Deck& deck) {
            given.push_back(deck);
            std::reverse(deck.begin() + 1, deck.end());
        });
        QVERIFY(dealer.move_to(47));
        QVERIFY(dealer.stack_next({"12_4"}));
        QCOMPARE(dealer.draw().code, std::string("12_4"));
        const Dealer::Card card = dealer.draw();
        QVERIFY(card.reshuffled);
        QCOMPARE(card.position, 1);
        // The reversal put the fresh deck's last card, 13_4, at position 1, and the draw after the
        // reshuffle takes that slot.
        QCOMPARE(card.code, std::string("13_4"));
        Deck fresh;
        cards_construct(fresh);
        // One shuffle in all: neither building the Dealer nor moving it called the shuffler.
        QCOMPARE(given.size(), std::size_t(1));
        // The deck handed to the shuffler was freshly constructed, not the order left by the used
        // deck.
        QVERIFY(given[0] == fresh);
        QVERIFY(is_permutation(dealer.cards()));
        // After the draw from position 1, drawing goes on at 2.
        QCOMPARE(dealer.draw().position, 2);
    }

    void the_deck_rests_only_on_a_card()
    {
        Dealer dealer([](Deck&) {});
        // 0 is the empty slot, 49 lies past the last card, and -1 is negative; each move is
        // refused.
        for (int position : {0, 49, -1})
            QVERIFY(!dealer.move_to(position));
        // Refused moves leave the dealer on position 1.
        QCOMPARE(dealer.position(), 1);
        QVERIFY(dealer.move_to(48));
        // Resting on the last card, the next draw reshuffles.
        QVERIFY(dealer.draw().reshuffled);
        QVERIFY(dealer.move_to(1));
        QCOMPARE(dealer.draw().position, 2);
    }

    void stacking_cards_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<bool>("laid");
        // first is the position of the first laid card; a row fails when a code repeats, names a
        // value outside the deck such as 14 or 1, or would start at slot 0 or run past 48.
        QTest::newRow("two at 5") << 5 << QStringList{"13_1", "2_1"} << true;
        QTest::newRow("already in place") << 1 << QStringList{"2_1", "2_2"} << true;
        QTest::newRow("one at the last slot") << 48 << QStringList{"7_3"} << true;
        QTest::newRow("nothing") << 10 << QStringList{} << true;
        QTest::newRow("a card twice") << 5 << QStringList{"13_1", "13_1"} << false;
        QTest::newRow("no such card") << 5 << QStringList{"14_1"} << false;
        QTest::newRow("an ace-like 1") << 5 << QStringList{"1_1"} << false;
        QTest::newRow("past the end") << 48 << QStringList{"7_3", "7_4"} << false;
        QTest::newRow("before the first slot") << 0 << QStringList{"7_3"} << false;
    }
    void stacking_cards()
    {
        QFETCH(int, first);
        QFETCH(QStringList, codes);
        QFETCH(bool, laid);
        Rng rng(3);
        Deck deck;
        cards_construct(deck);
        shuffle_deck(deck, rng);
        // Kept to prove that a refused stack leaves the deck untouched.
        const Deck before = deck;
        std::vector<std::string> wanted;
        for (const QString& code : codes)
            wanted.push_back(code.toStdString());
        QCOMPARE(stack_cards(deck, first, wanted), laid);
        // Laid or not, the deck still holds each card once.
        QVERIFY(is_permutation(deck));
        if (!laid) {
            QVERIFY(deck == before);
            return;
        }
        for (std::size_t i = 0; i < wanted.size(); ++i)
            QCOMPARE(deck[first + int(i)], wanted[i]);
    }

    // --- steps out of order ---

    void steps_out_of_order_change_nothing()
    {
        Table t;
        // No bet: no card is drawn, nothing is judged.
        QVERIFY(!t.game.begin_attempt());
        // With no bet, judge and finish_bet report going_on and change nothing.
        QCOMPARE(t.game.judge(2).bet, BetResult::going_on);
        QCOMPARE(t.game.finish_bet().result, BetResult::going_on);
        QCOMPARE(t.game.dealer().position(), 1);
        QCOMPARE(t.game.bank(), 100);

        QVERIFY(t.game.dealer().stack_next({"13_1", "13_2"}));
        QCOMPARE(t.game.take_stake(10), StakeVerdict::taken);
        // Judging before any card is drawn counts no miss.
        QCOMPARE(t.game.judge(13).bet, BetResult::going_on); // no card yet
        QCOMPARE(t.game.misses(), 0);
        QVERIFY(t.game.begin_attempt());
        // A drawn card must be judged before the next draw; the refused draw leaves the dealer at
        // 2.
        QVERIFY(!t.game.begin_attempt()); // the card waits to be judged
        QCOMPARE(t.game.dealer().position(), 2);
        QCOMPARE(t.game.attempt(), 1);
        QVERIFY(!t.game.judge(2).hit);
        // A second judgement of the same card is ignored, even though 13 would match the king
        // 13_1.
        QCOMPARE(t.game.judge(13).hit, false); // judged already
        QCOMPARE(t.game.misses(), 1);

        // An undecided bet cannot be closed or paid.
        const BetEnd end = t.game.finish_bet();
        QCOMPARE(end.result, BetResult::going_on);
        QVERIFY(!end.turn_passed);
        QVERIFY(t.game.bet_open());
        // pay_out on an open bet returns the bank without the stake: 100 - 10 = 90.
        QCOMPARE(t.game.pay_out(), 90);
        QCOMPARE(t.game.attempt(), 1);
    }

    void a_new_game_starts_over_but_keeps_the_deck()
    {
        Table t;
        t.hand_turn_to_player(50); // bank 150
        const int position = t.game.dealer().position();
        t.game.new_game();
        QCOMPARE(t.game.bank(), kStartingBank);
        QCOMPARE(t.game.side(), Side::bot);
        QVERIFY(!t.game.bet_open());
        // A new game leaves the dealer where it was.
        QCOMPARE(t.game.dealer().position(), position);
        // A negative starting bank is held at 0.
        t.game.new_game(-5);
        QCOMPARE(t.game.bank(), 0);
    }
};

// Runs the test class without creating a QApplication; the moc include below supplies the code
// generated for TestBet's Q_OBJECT.
QTEST_APPLESS_MAIN(TestBet)
#include "test_bet.moc"
