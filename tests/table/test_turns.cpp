/*
 * Runs whole bets through TableFixture in the default message-window mode. Each test scripts the
 * bot's guesses with bot_will_guess and the cards with lay_out or after_reshuffle before it types
 * a stake, then starts the bet with okay on the bot's turn or value_button on the player's. Every
 * message the bet raises is collected in answerer->texts, and while_open runs code while a message
 * is up, so a test can read the table in the middle of a bet. The checks then read the rules'
 * bank, side and attempt count, the deck position, the saves, the controls and the sounds played.
 */
#include <QtTest>
#include <limits>
#include <set>

#include "support/table_fixture.h"
#include "ui/texts.h"

using namespace fortaklya;
using namespace fortaklya::testing;
using W = TableFixture::Want;

namespace {
// Builds a result message as the window shows it: the headline, a newline, a space, then the bank.
// The plate text on the table has no space after the newline, so window texts and plate texts do
// not compare equal.
QString result(const QString& headline, std::int64_t bank)
{
    return headline + QStringLiteral("\n Ваш банк: ") + QString::number(bank);
}
} // namespace

// Each slot builds its own TableFixture, so no state carries from test to test. A fresh fixture
// starts with a bank of 100 and the bot to guess.
class TestTurns : public QObject {
    Q_OBJECT
private slots:
    // --- the bot's turn ---

    void bot_hits_data()
    {
        // hit_at counts attempts from 1, and cards_for lays the hit at that attempt.
        QTest::addColumn<int>("hit_at");
        QTest::newRow("first attempt") << 1;
        QTest::newRow("fifth attempt") << 5;
        QTest::newRow("thirteenth attempt") << 13;
    }
    void bot_hits()
    {
        QFETCH(int, hit_at);
        TableFixture f;
        const auto guesses = TableFixture::thirteen_guesses();
        f.bot_will_guess(guesses);
        // Cards go down from position 2, so a hit at attempt n leaves the position at 1 + n; for
        // example, a hit at the fifth attempt leaves it at 6.
        f.lay_out(2, TableFixture::cards_for(guesses, hit_at));
        std::vector<QString> bank_shown;
        // while_open records the bank box while the result message is up, which shows the bank is
        // redrawn before the message appears.
        f.answerer->while_open = [&f, &bank_shown] { bank_shown.push_back(f.bank_box()->text()); };
        f.stake("10");
        f.okay();
        // The bot's hit is the player's loss: 100 less the stake of 10 gives 90, and only this one
        // message is raised.
        QCOMPARE(f.answerer->texts, std::vector<QString>{result(texts::kLost, 90)});
        QCOMPARE(bank_shown, std::vector<QString>{"Bank:  90"});
        QCOMPARE(f.rules().bank(), 90);
        // The attempt counter goes back to 0 when a bet ends, and the bot keeps the turn with the
        // stake button offered again.
        QCOMPARE(f.rules().attempts_counted(), 0);
        QVERIFY(f.rules().side() == Side::bot);
        QCOMPARE(f.position(), 1 + hit_at);
        QVERIFY(f.stake_button()->isEnabled());
        QVERIFY(!f.stake_button()->isHidden());
        QVERIFY(f.stake_box()->isEnabled());
        QVERIFY(f.values_hidden());
        // The guessed card stays face up.
        QCOMPARE(f.card_picture()->picture_name(), f.drawn_card());
        QCOMPARE(f.turn_label()->text(), QStringLiteral("Угадывает бот"));
        QCOMPARE(f.attempt_label()->text(), QStringLiteral("Карта № 1"));
        // The test expects no save after a loss; the bot's thirteen misses below expect a single
        // save of 110.
        QVERIFY(f.saves.empty());
        QVERIFY(!f.new_game_action()->isEnabled());
        // The bot was asked once per attempt, each time after its previous guess.
        std::vector<int> after{1};
        // The first ask of each bet is recorded as 1, and each later ask receives the bot's
        // previous guess. For a hit at the third attempt that gives {1, guesses[0], guesses[1]}.
        after.insert(after.end(), guesses.begin(), guesses.begin() + hit_at - 1);
        QCOMPARE(f.asked_after, after);
    }

    void bot_misses_thirteen_times()
    {
        TableFixture f;
        f.bot_will_guess(TableFixture::thirteen_guesses());
        // Hit index 0 lays a miss for every scripted guess, from position 2 through 14.
        f.lay_out(2, TableFixture::cards_for(TableFixture::thirteen_guesses(), 0));
        std::vector<QString> labels;
        // Only the final message opens, so the label read at that moment still shows the
        // thirteenth card.
        f.answerer->while_open = [&f, &labels] { labels.push_back(f.attempt_label()->text()); };
        f.stake("10");
        f.okay();
        // Thirteen misses pay back twice the stake: 100 − 10 + 20 = 110.
        QCOMPARE(f.answerer->texts, std::vector<QString>{result(texts::kBotMissedAll, 110)});
        QCOMPARE(labels, std::vector<QString>{"Карта № 13"});
        QCOMPARE(f.rules().bank(), 110);
        QCOMPARE(f.saves, std::vector<std::int64_t>{110});
        // The turn passes to the player, who picks values with the value buttons in place of the
        // stake button. The card lies face down and all six cross lines are cleared.
        QVERIFY(f.rules().side() == Side::player);
        QCOMPARE(f.rules().attempts_counted(), 0);
        QCOMPARE(f.position(), 14);
        QVERIFY(f.stake_button()->isHidden());
        QVERIFY(f.values_shown());
        QVERIFY(f.values_enabled());
        QVERIFY(f.stake_box()->isEnabled());
        QCOMPARE(f.card_picture()->picture_name(), QStringLiteral("back"));
        for (int i = 0; i < 6; ++i)
            QVERIFY(f.cross_line(i)->isHidden());
        QCOMPARE(f.turn_label()->text(), QStringLiteral("Угадывает игрок"));
        QCOMPARE(f.attempt_label()->text(), QStringLiteral("Карта № 1"));
        QCOMPARE(f.asked_after.size(), std::size_t(13));
    }

    // The first guess of a bet is free: it may repeat the last guess of the bet before.
    void every_bet_starts_the_bots_guessing_afresh()
    {
        TableFixture f;
        // The first bet misses on 5 and hits on 6, and the second bet hits 6 at once. That repeat
        // is allowed because the second bet's first ask gets 1, not the 6 that ended the first
        // bet.
        f.bot_will_guess({5, 6, 6});
        f.lay_out(2, {TableFixture::miss(5), TableFixture::hit(6), TableFixture::hit(6)});
        f.stake("10");
        f.okay();
        f.stake("10");
        f.okay();
        QCOMPARE(f.asked_after, (std::vector<int>{1, 5, 1}));
        QCOMPARE(f.answerer->texts, (std::vector<QString>{result(texts::kLost, 90), result(texts::kLost, 80)}));
    }

    // The bot's own rule, through the program's generator.
    void bot_never_guesses_a_king_nor_repeats_itself()
    {
        // Runs the real generator over 150 seeds, and all collects every value seen across them.
        std::set<int> all;
        for (std::uint64_t seed = 1; seed <= 150; ++seed) {
            TableFixture f(seed);
            std::vector<int> guesses;
            // announced carries each guessed value in order.
            QObject::connect(f.session.get(), &Session::announced, [&guesses](int value) { guesses.push_back(value); });
            f.stake("1");
            f.okay();
            // A bet with a stake of 1 ends within thirteen guesses.
            QVERIFY(!guesses.empty() && guesses.size() <= 13);
            for (std::size_t i = 0; i < guesses.size(); ++i) {
                // Only values 2 to 12 appear, so 13, the king, never does, and no guess equals the
                // one just before it.
                QVERIFY(guesses[i] >= 2 && guesses[i] <= 12);
                if (i > 0)
                    QVERIFY(guesses[i] != guesses[i - 1]);
                all.insert(guesses[i]);
            }
        }
        // All 11 values from 2 to 12 turned up across the seeds, so no value besides the king is
        // barred.
        QCOMPARE(int(all.size()), 11);
    }

    // --- the player's turn ---

    void player_hits_data()
    {
        QTest::addColumn<int>("hit_at");
        QTest::newRow("first attempt") << 1;
        QTest::newRow("thirteenth attempt") << 13;
    }
    void player_hits()
    {
        QFETCH(int, hit_at);
        TableFixture f;
        QVERIFY(f.hand_turn_to_player("10")); // bank 110
        // Clearing the texts and saves from the hand-over leaves only this bet's messages and
        // saves to compare.
        f.answerer->texts.clear();
        f.saves.clear();
        const int first = f.next_position();
        // hit_at − 1 misses of 7, then the hit; for hit_at 1 the list holds only the hit.
        std::vector<W> cards(hit_at - 1, TableFixture::miss(7));
        cards.push_back(TableFixture::hit(7));
        f.lay_out(first, cards);
        f.stake("10");
        for (int attempt = 1; attempt < hit_at; ++attempt) {
            f.value_button(7);
            // Each miss counts one attempt and takes no more money. The stake of 10 came off at
            // the first click, so the bank stays 100 while the stake box stays locked and the
            // value buttons stay live.
            QCOMPARE(f.rules().attempts_counted(), attempt);
            QCOMPARE(f.rules().bank(), 100);
            QVERIFY(f.values_enabled());
            QVERIFY(!f.stake_box()->isEnabled());
            QCOMPARE(f.card_picture()->picture_name(), QStringLiteral("back"));
            QCOMPARE(f.attempt_label()->text(), QStringLiteral("Карта № %1").arg(attempt + 1));
        }
        f.value_button(7);
        // 100 + 2 × 10 = 120, saved once. The player keeps the turn, and the drawn seven stays
        // face up.
        QCOMPARE(f.answerer->texts, std::vector<QString>{result(texts::kPlayerHit, 120)});
        QCOMPARE(f.rules().bank(), 120);
        QCOMPARE(f.saves, std::vector<std::int64_t>{120});
        QVERIFY(f.rules().side() == Side::player);
        QCOMPARE(f.rules().attempts_counted(), 0);
        QVERIFY(f.values_enabled());
        QVERIFY(f.stake_box()->isEnabled());
        QCOMPARE(f.card_picture()->picture_name(), f.drawn_card());
        QCOMPARE(card_value(f.drawn_card().toStdString()), 7);
    }

    void player_misses_thirteen_times()
    {
        TableFixture f;
        QVERIFY(f.hand_turn_to_player("10")); // bank 110
        f.answerer->texts.clear();
        f.lay_out(f.next_position(), std::vector<W>(13, TableFixture::miss(5)));
        f.stake("10");
        // Twelve misses raise no message; only the thirteenth ends the bet.
        for (int attempt = 1; attempt <= 12; ++attempt)
            f.value_button(5);
        QCOMPARE(f.rules().attempts_counted(), 12);
        QVERIFY(f.answerer->texts.empty());
        f.value_button(5);
        // The lost stake leaves 110 − 10 = 100, and the turn goes back to the bot with the stake
        // button shown.
        QCOMPARE(f.answerer->texts, std::vector<QString>{result(texts::kLost, 100)});
        QVERIFY(f.rules().side() == Side::bot);
        QCOMPARE(f.rules().attempts_counted(), 0);
        QVERIFY(f.values_hidden());
        QVERIFY(!f.stake_button()->isHidden());
        QVERIFY(f.stake_button()->isEnabled());
        QVERIFY(f.stake_box()->isEnabled());
        QCOMPARE(f.turn_label()->text(), QStringLiteral("Угадывает бот"));
    }

    void whole_bank_lost_enables_new_game_and_refuses_every_stake()
    {
        TableFixture f;
        QVERIFY(f.hand_turn_to_player("10")); // bank 110
        f.answerer->texts.clear();
        f.lay_out(f.next_position(), std::vector<W>(13, TableFixture::miss(9)));
        // The stake is the whole bank of 110.
        f.stake("110");
        for (int attempt = 1; attempt <= 13; ++attempt)
            f.value_button(9);
        QCOMPARE(f.rules().bank(), 0);
        QCOMPARE(f.answerer->texts.back(), result(texts::kLost, 0));
        // Only a bank of 0 here enables the new-game action; in bot_hits a loss down to 90 left it
        // disabled.
        QVERIFY(f.new_game_action()->isEnabled());
        QCOMPARE(f.bank_box()->text(), QStringLiteral("Bank:  0"));
        // Every stake, 0 included, is refused with a message starting «Ставка», and the bank stays
        // at 0.
        for (const char* stake : {"1", "50", "0"}) {
            f.stake(stake);
            f.okay();
            QVERIFY(f.answerer->texts.back().startsWith(QStringLiteral("Ставка")));
            QCOMPARE(f.rules().bank(), 0);
        }
        // Triggering the action starts a new game with a bank of 100.
        f.new_game_action()->trigger();
        QCOMPARE(f.rules().bank(), 100);
    }

    void later_attempts_take_no_money_whatever_the_box_holds()
    {
        TableFixture f;
        QVERIFY(f.hand_turn_to_player("10")); // bank 110
        f.answerer->texts.clear();
        f.lay_out(f.next_position(), {TableFixture::miss(3), TableFixture::hit(3)});
        f.stake("10");
        f.value_button(3);
        QCOMPARE(f.rules().bank(), 100);
        // Changing the box in the middle of a bet has no effect: the hit pays on the 10 taken at
        // the first click, 100 + 20 = 120, not on 100.
        f.stake_box()->setText("100");
        f.value_button(3);
        QCOMPARE(f.answerer->texts, std::vector<QString>{result(texts::kPlayerHit, 120)});
    }

    // --- a bank at the top of its range ---

    // Twice the stake comes back up to the largest bank the game can hold, and no further:
    // the bank stops there instead of wrapping round to a debt.
    void credit_stops_at_the_largest_bank_data()
    {
        QTest::addColumn<bool>("player");
        QTest::addColumn<qint64>("bank_before"); // the stake is 10
        QTest::addColumn<qint64>("bank_after");
        // kTop is the largest qint64, and each row stakes 10 and wins 20 back. kTop − 11 ends
        // exactly at kTop − 1 and kTop − 10 lands on kTop. kTop − 9 and kTop itself would pass the
        // top by 1 and by 10, so both stop at kTop.
        constexpr qint64 kTop = std::numeric_limits<qint64>::max();
        for (bool player : {false, true}) {
            const char* turn = player ? "player" : "bot";
            QTest::addRow("%s, one below the top", turn) << player << kTop - 11 << kTop - 1;
            QTest::addRow("%s, exactly the top", turn) << player << kTop - 10 << kTop;
            QTest::addRow("%s, one past the top", turn) << player << kTop - 9 << kTop;
            QTest::addRow("%s, from the top", turn) << player << kTop << kTop;
        }
    }
    void credit_stops_at_the_largest_bank()
    {
        QFETCH(bool, player);
        QFETCH(qint64, bank_before);
        QFETCH(qint64, bank_after);
        TableFixture f;
        QVERIFY(f.between_bets_with_bank(bank_before, player));
        f.answerer->texts.clear();
        f.saves.clear();
        f.bot_will_guess(TableFixture::thirteen_guesses());
        // The player wins with a single hit on 7, and the bot pays out by missing all thirteen
        // scripted guesses. Both credit twice the stake.
        f.lay_out(f.next_position(), player ? std::vector<W>{TableFixture::hit(7)}
                                            : TableFixture::cards_for(TableFixture::thirteen_guesses(), 0));
        f.stake("10");
        if (player)
            f.value_button(7);
        else
            f.okay();
        QCOMPARE(f.answerer->texts,
                 std::vector<QString>{result(player ? texts::kPlayerHit : texts::kBotMissedAll, bank_after)});
        // The stopped bank is what is saved and what the bank box shows.
        QCOMPARE(f.saves, std::vector<std::int64_t>{bank_after});
        QCOMPARE(f.bank_box()->text(), QStringLiteral("Bank:  %1").arg(bank_after));
    }

    // Near the top a typed stake reads as the nearest double: the whole of the largest
    // bank in digits reads as 2^63, which no bank can hold, and is refused; the largest
    // double below it is taken exactly, and winning it back stops at the top.
    void stakes_against_the_largest_bank_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<qint64>("bank_after");
        constexpr qint64 kTop = std::numeric_limits<qint64>::max();
        // The digits of kTop read as a double round up to 2^63, which is more than the bank holds.
        // The stake is refused with kStakeOverBank, and the bank stays at kTop.
        QTest::newRow("the whole bank in digits") << QString::number(kTop) << QString(texts::kStakeOverBank) << kTop;
        // 9223372036854774784 is 2^63 − 1024. Taking it from kTop leaves 1023, and the hit's
        // credit of twice that stake then stops at kTop.
        QTest::newRow("largest double below 2^63") << "9223372036854774784" << result(texts::kPlayerHit, kTop) << kTop;
    }
    void stakes_against_the_largest_bank()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(qint64, bank_after);
        TableFixture f;
        QVERIFY(f.between_bets_with_bank(std::numeric_limits<qint64>::max(), true));
        f.answerer->texts.clear();
        f.lay_out(f.next_position(), {TableFixture::hit(7)});
        std::vector<QString> bank_announced;
        // Records the bank box at the announcement, after the stake is taken and before any
        // credit.
        QObject::connect(f.session.get(), &Session::announced,
                         [&f, &bank_announced] { bank_announced.push_back(f.bank_box()->text()); });
        f.stake(text);
        f.value_button(7);
        QCOMPARE(f.answerer->texts, std::vector<QString>{message});
        QCOMPARE(f.rules().bank(), bank_after);
        // The refused row raises no announcement to check, so it is skipped here.
        if (message != texts::kStakeOverBank)
            QCOMPARE(bank_announced, std::vector<QString>{QStringLiteral("Bank:  1023")});
    }

    // --- the deck running out ---

    void reshuffle_in_a_bots_bet()
    {
        TableFixture f;
        // Positions 47 and 48 take the first two misses. The deck then reshuffles, and the third
        // draw is at position 1, which must be f.deck()[1].
        f.move_to(46);
        f.bot_will_guess({4, 6, 8});
        f.lay_out(47, {TableFixture::miss(4), TableFixture::miss(6)});
        f.after_reshuffle({TableFixture::hit(8)});
        std::vector<std::pair<int, QString>> draws;
        QObject::connect(f.session.get(), &Session::drawn, [&draws](int position, Card card) {
            draws.push_back({position, QString::fromStdString(card_code(card))});
        });
        std::vector<QString> seen;
        bool clean_back = false;
        // while_open runs for each message, and seen.empty() limits the card check to the first
        // one, the reshuffle notice.
        f.answerer->while_open = [&f, &seen, &clean_back] {
            // During the notice the card lies face down with no cross from the last miss.
            if (seen.empty()) {
                clean_back = f.card_picture()->picture_name() == QLatin1String("back");
                for (int i = 0; i < 6; ++i)
                    clean_back = clean_back && f.cross_line(i)->isHidden();
            }
            seen.push_back(f.attempt_label()->text());
            // Typing into the stake box must not reach the running bet.
            f.stake_box()->setText("90");
        };
        f.stake("10");
        f.okay();
        // The notice comes before the result, and a bank of 90 is the original stake of 10 lost.
        QCOMPARE(f.answerer->texts, (std::vector<QString>{texts::kReshuffle, result(texts::kLost, 90)}));
        // The attempt label already reads the third card while the notice is up.
        QCOMPARE(seen.front(), QStringLiteral("Карта № 3"));
        QVERIFY(clean_back);
        QCOMPARE(draws.size(), std::size_t(3));
        QCOMPARE(draws[0].first, 47);
        QCOMPARE(draws[1].first, 48);
        QCOMPARE(draws[2], std::make_pair(1, QString::fromStdString(f.deck()[1])));
        QCOMPARE(card_value(draws[2].second.toStdString()), 8);
        QCOMPARE(f.rules().bank(), 90);
    }

    void reshuffle_in_a_players_bet_keeps_tries_and_stake()
    {
        TableFixture f;
        QVERIFY(f.hand_turn_to_player("10")); // bank 110
        f.answerer->texts.clear();
        // The first click draws at 48, the last position before the reshuffle.
        f.move_to(47);
        f.lay_out(48, {TableFixture::miss(4)});
        f.after_reshuffle({TableFixture::hit(4)});
        f.stake("10");
        f.value_button(4); // position 48, a miss
        QCOMPARE(f.rules().attempts_counted(), 1);
        QCOMPARE(f.rules().bank(), 100);

        // -1 marks that nothing has been read yet, so the lambda acts on the first notice only.
        int tries_during_notice = -1;
        f.answerer->while_open = [&] {
            if (tries_during_notice < 0) {
                tries_during_notice = f.rules().attempts_counted();
                f.stake_box()->setText("100");
            }
        };
        f.value_button(4);
        // The second attempt is not yet counted during the notice; the count is still 1 from the
        // miss at 48.
        QCOMPARE(tries_during_notice, 1);
        // The hit is drawn at position 1 after the reshuffle and is a four.
        QCOMPARE(f.position(), 1);
        QCOMPARE(f.drawn_card(), QString::fromStdString(f.deck()[1]));
        QCOMPARE(card_value(f.drawn_card().toStdString()), 4);
        // The hit pays twice the stake taken at the bet's start, not the typed 100.
        QCOMPARE(f.answerer->texts, (std::vector<QString>{texts::kReshuffle, result(texts::kPlayerHit, 120)}));
    }

    void stake_box_stays_disabled_after_the_notice_until_the_bet_ends()
    {
        TableFixture f;
        QVERIFY(f.hand_turn_to_player("10"));
        f.move_to(48);
        // With the position at 48, the next draw needs a reshuffle, so the first click raises the
        // notice before its card is drawn.
        f.after_reshuffle({TableFixture::miss(2)});
        int card_effects = 0;
        f.answerer->while_open = [&f] {
            // The notice's button gives the inputs back; a click now must not nest a
            // second attempt inside the running one.
            QMetaObject::invokeMethod(
                f.window.get(), [&f] { f.value_control(3)->click(); }, Qt::QueuedConnection);
        };
        f.sounds.clear();
        f.stake("10");
        f.value_button(2);
        // One "card" sound, one attempt counted and position 1 together show that the queued click
        // drew no second card. The stake box stays disabled because the bet is still running.
        for (const QString& s : f.sounds)
            card_effects += s == QLatin1String("card");
        QCOMPARE(card_effects, 1);
        QCOMPARE(f.rules().attempts_counted(), 1);
        QCOMPARE(f.position(), 1);
        QVERIFY(!f.stake_box()->isEnabled());
        QVERIFY(f.values_enabled());
    }

    // --- effects ---

    void effects_of_one_attempt_of_each_side()
    {
        TableFixture f;
        f.bot_will_guess({4, 6});
        f.lay_out(2, {TableFixture::miss(4), TableFixture::hit(6)});
        f.sounds.clear();
        f.stake("10");
        f.okay();
        // In the bot's bet, a miss plays "card" then "pencil", and the hit plays "card" then
        // "beep". The list opens and closes with "button" then "ring".
        QCOMPARE(f.sounds,
                 (std::vector<QString>{"button", "ring", "card", "pencil", "card", "beep", "button", "ring"}));

        QVERIFY(f.hand_turn_to_player("10"));
        f.lay_out(f.next_position(), {TableFixture::miss(8), TableFixture::hit(8)});
        f.sounds.clear();
        f.stake("10");
        f.value_button(8);
        // The player's first click plays "button" and "ring", then the missed card's "card" and
        // "pencil".
        QCOMPARE(f.sounds, (std::vector<QString>{"button", "ring", "card", "pencil"}));
        f.sounds.clear();
        f.value_button(8);
        // A later click plays only "button" before its card. The hit adds "win", and the end of
        // the bet adds another "button" and "ring".
        QCOMPARE(f.sounds, (std::vector<QString>{"button", "card", "win", "button", "ring"}));
    }
};

QTEST_MAIN(TestTurns)
#include "test_turns.moc"
