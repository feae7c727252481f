// The bet's script without any widget: a view of its own records what the script shows,
// plays and enables, and answers its messages.
#include <QElapsedTimer>
#include <QEventLoop>
#include <QtTest>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "audio/effect_files.h"
#include "core/game.h"
#include "core/random.h"
#include "session/bet_script.h"
#include "session/bet_view.h"
#include "table/message_texts.h"

using namespace fortaklya;

namespace {

QString code_of(Card card)
{
    return QString::fromStdString(card_code(card));
}

QString effect_name(Effect effect)
{
    return effect_file(effect).section(u'/', -1).section(u'.', 0, 0);
}

// The table as the script sees it, with every step it takes noted.
class NotingView : public BetView {
public:
    BetScript* script = nullptr;
    std::vector<QString> effects;
    std::vector<QString> messages;
    int steps = 0; // every call the script makes
    bool stake_box = true, okay_enabled = true, okay_visible = true;
    bool values_enabled = true, values_visible = false;
    bool new_game_enabled = false, new_game_offered = false;
    std::int64_t bank_shown = -1;
    std::vector<JudgedCard> bet_cards;
    // What was told on the table, and everything told in order, wherever it was told.
    std::vector<QString> on_table;
    std::vector<QString> said;
    std::optional<GameSummary> game_over;
    // Answers each message from the event loop, as a player's click would; a test may
    // choose to leave it open instead.
    bool answer_messages = true;

    // The sounds come as the script's signal; the view notes them as a step of its own.
    void listen(BetScript& to)
    {
        script = &to;
        QObject::connect(&to, &BetScript::effect,
                         [this](Effect effect) { ++steps, effects.push_back(effect_name(effect)); });
    }
    void show_counts(Side, int, std::int64_t bank) override { ++steps, bank_shown = bank; }
    void show_back() override { ++steps; }
    void show_face(Card) override { ++steps; }
    void show_announcement(int) override { ++steps; }
    void hide_announcement() override { ++steps; }
    void show_cross(int) override { ++steps; }
    void show_bet_cards(const std::vector<JudgedCard>& cards) override { ++steps, bet_cards = cards; }
    void show_new_game(std::int64_t) override { ++steps; }
    void tell(const Message& message) override
    {
        ++steps;
        // Worded as the table words it.
        messages.push_back(message_text(message));
        said.push_back(QStringLiteral("window: ") + message_text(message));
        if (answer_messages)
            QTimer::singleShot(0, script, [this] { script->message_closed(); });
    }
    void tell_on_table(const Message& message) override
    {
        ++steps;
        on_table.push_back(message_text(message));
        said.push_back(QStringLiteral("table: ") + message_text(message));
    }
    void show_turn_passed(Side side) override
    {
        ++steps;
        said.push_back(side == Side::player ? QStringLiteral("turn: player") : QStringLiteral("turn: bot"));
    }
    void show_game_over(const GameSummary& summary) override
    {
        ++steps;
        game_over = summary;
        said.push_back(QStringLiteral("game over"));
    }
    void show_settled_at_quit(std::int64_t) override { ++steps; }
    void show_controls(const Controls& c) override
    {
        ++steps;
        stake_box = c.stake_box_enabled;
        okay_enabled = c.okay_enabled;
        okay_visible = c.okay_visible;
        values_enabled = c.values_enabled;
        values_visible = c.values_visible;
        new_game_enabled = c.new_game_enabled;
        new_game_offered = c.new_game_offered;
    }
    void keyboard_after_bet(int) override { ++steps; }
};

bool settled(BetScript& script, int timeout_ms = 5000)
{
    if (!script.running())
        return true;
    QEventLoop loop;
    QObject::connect(&script, &BetScript::running_changed, &loop, [&loop](bool running) {
        if (!running)
            loop.quit();
    });
    QTimer::singleShot(timeout_ms, &loop, [&loop] { loop.exit(1); });
    return loop.exec() == 0;
}

// A game whose bot guesses `guesses` in turn and whose next cards have `values`; the
// script over it, with pauses multiplied by `pause_scale`.
struct Bench {
    explicit Bench(const std::vector<int>& guesses, const std::vector<int>& values, double pause_scale = 0)
        : game([](Deck&) {}, [guesses, this](int) { return guesses.at(asked++ % guesses.size()); })
    {
        game.new_deck();
        std::vector<std::string> codes;
        int suit[14] = {};
        for (int value : values)
            codes.push_back(std::to_string(value) + '_' + std::to_string(++suit[value]));
        if (!game.dealer().stack_next(codes))
            qFatal("the cards do not fit");
        script = std::make_unique<BetScript>(game, view, pause_scale);
        view.listen(*script);
    }
    // Runs the events until the turn has ended; false at the time-out.
    bool settle(int timeout_ms = 5000) { return settled(*script, timeout_ms); }

    std::size_t asked = 0;
    Game game;
    NotingView view;
    std::unique_ptr<BetScript> script;
};

const std::vector<int> kThirteen{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 2, 3};

// Cards for the bot's thirteen guesses: each misses, but the one at `hit_at` (1-based).
std::vector<int> cards_for_bot(int hit_at = 0)
{
    std::vector<int> values;
    for (int i = 0; i < 13; ++i)
        values.push_back(i + 1 == hit_at ? kThirteen[i] : kThirteen[i] + 1);
    return values;
}

// What a run of bets showed: the cards drawn, the messages and the bank after each bet.
struct Played {
    std::vector<QString> cards;
    std::vector<QString> messages;
    std::vector<std::int64_t> banks;
    bool operator==(const Played&) const = default;
};

// Bets of 10 from a game seeded with `seed`, at `pace`, okay in the bot's turn and the
// value 7 in the player's, `bets` clicks in all.
Played play_seeded(std::uint64_t seed, Pace pace, int bets)
{
    Rng rng(seed);
    Game game(rng);
    game.new_deck();
    NotingView view;
    BetScript script(game, view, 0);
    script.set_pace(pace);
    view.listen(script);
    Played played;
    QObject::connect(&script, &BetScript::drawn, [&](int, Card card) { played.cards.push_back(code_of(card)); });
    for (int i = 0; i < bets; ++i) {
        if (game.side() == Side::bot)
            script.okay(QStringLiteral("10"));
        else
            script.value_chosen(5, QStringLiteral("10"));
        if (!settled(script))
            qFatal("the bet did not end");
        played.banks.push_back(game.bank());
    }
    played.messages = view.messages;
    return played;
}

} // namespace

class TestBetScript : public QObject {
    Q_OBJECT
private slots:
    // A bet of the bot from the okay to the table waiting again, by its outcome.
    void bot_bet_data()
    {
        QTest::addColumn<int>("hit_at"); // 0: thirteen misses
        QTest::addColumn<QString>("message");
        QTest::addColumn<qint64>("bank");
        QTest::addColumn<bool>("players_turn");
        QTest::newRow("hit at once") << 1 << "Вы проиграли, сударь\r\n Ваш банк: 90" << qint64(90) << false;
        QTest::newRow("hit at the 13th") << 13 << "Вы проиграли, сударь\r\n Ваш банк: 90" << qint64(90) << false;
        QTest::newRow("thirteen misses") << 0 << "Поздравляю, Вы выиграли \r\n Ваш банк: 110" << qint64(110) << true;
    }
    void bot_bet()
    {
        QFETCH(int, hit_at);
        QFETCH(QString, message);
        QFETCH(qint64, bank);
        QFETCH(bool, players_turn);
        Bench b(kThirteen, cards_for_bot(hit_at));
        int won = 0;
        connect(b.script.get(), &BetScript::bet_ended, [&won](Side, bool bet_won) { won += bet_won; });
        b.script->okay(QStringLiteral("10"));
        // The click returns at once; the bet runs on from the event loop.
        QVERIFY(b.script->running());
        QVERIFY(!b.view.stake_box);
        QVERIFY(b.settle());
        QCOMPARE(b.view.messages, std::vector<QString>{message});
        QCOMPARE(b.game.bank(), bank);
        QCOMPARE(b.view.bank_shown, bank);
        QCOMPARE(b.game.side() == Side::player, players_turn);
        QCOMPARE(won, players_turn ? 1 : 0);
        QCOMPARE(b.view.effects.front(), QStringLiteral("button"));
        QCOMPARE(std::count(b.view.effects.begin(), b.view.effects.end(), QStringLiteral("card")),
                 qsizetype(hit_at ? hit_at : 13));
        QCOMPARE(b.view.effects.back(), QStringLiteral("ring"));
        QVERIFY(b.view.stake_box);
        QCOMPARE(b.view.okay_visible, !players_turn);
        QCOMPARE(b.view.values_visible, players_turn);
    }

    // With the results on the table every message of a bet is told there, word for word as
    // the window tells it and with the same sounds, and nothing waits to be closed.
    void told_on_the_table_as_in_the_window_data()
    {
        QTest::addColumn<int>("setup");
        QTest::newRow("the bot hits") << 0;
        QTest::newRow("the bot misses thirteen times") << 1;
        QTest::newRow("a stake over the bank") << 2;
        QTest::newRow("the deck runs out") << 3;
        QTest::newRow("the player hits") << 4;
        QTest::newRow("the player's thirteenth miss") << 5;
    }
    void told_on_the_table_as_in_the_window()
    {
        QFETCH(int, setup);
        const auto play = [setup](bool on_table) {
            auto b = std::make_unique<Bench>(kThirteen, setup == 0   ? cards_for_bot(1)
                                                        : setup >= 4 ? std::vector<int>{5}
                                                                     : cards_for_bot());
            b->script->set_results_on_table(on_table);
            // A bet of the player's with twelve misses so far, or the last card of the deck.
            std::vector<Card> twelve;
            for (int value = 2; value <= 13; ++value)
                twelve.push_back({value, 4});
            if (setup == 3)
                b->game.dealer().lay_out(b->game.dealer().cards(), kDeckSize);
            if (setup == 4)
                b->game.resume(90, Side::player, 10, false, {});
            if (setup == 5)
                b->game.resume(90, Side::player, 10, true, twelve);
            if (setup >= 4)
                b->script->value_chosen(setup == 4 ? 3 : 0, QStringLiteral("10"));
            else
                b->script->okay(setup == 2 ? QStringLiteral("101") : QStringLiteral("10"));
            if (!b->settle())
                qFatal("the bet did not end");
            return b;
        };
        const auto window = play(false);
        const auto table = play(true);
        QVERIFY(!window->view.messages.empty());
        QVERIFY(window->view.on_table.empty());
        QVERIFY(table->view.messages.empty());
        QCOMPARE(table->view.on_table, window->view.messages);
        QCOMPARE(table->view.effects, window->view.effects);
        QCOMPARE(table->game.bank(), window->game.bank());
        QCOMPARE(table->game.side(), window->game.side());
        // The table waits for the next stake as it does once the window is closed.
        QCOMPARE(table->view.stake_box, window->view.stake_box);
        QCOMPARE(table->view.okay_enabled, window->view.okay_enabled);
        QCOMPARE(table->view.values_visible, window->view.values_visible);
    }

    // The turn changing hands is said once the bet that passed it has been told, in both
    // modes; a bet that keeps the turn says nothing of it.
    void the_hand_over_is_said_after_the_result_data()
    {
        QTest::addColumn<bool>("on_table");
        QTest::addColumn<bool>("player");
        QTest::addColumn<bool>("lost");
        QTest::addColumn<QStringList>("said");
        const QString won_bot = QStringLiteral("Поздравляю, Вы выиграли \r\n Ваш банк: 110");
        const QString lost_player = QStringLiteral("Вы проиграли, сударь\r\n Ваш банк: 90");
        for (const bool on_table : {false, true}) {
            const QString where = on_table ? QStringLiteral("table: ") : QStringLiteral("window: ");
            const QByteArray mode = on_table ? " on the table" : " in the window";
            QTest::newRow("the bot misses all" + mode)
                << on_table << false << false << QStringList{where + won_bot, QStringLiteral("turn: player")};
            QTest::newRow("the bot hits" + mode)
                << on_table << false << true
                << QStringList{where + QStringLiteral("Вы проиграли, сударь\r\n Ваш банк: 90")};
            QTest::newRow("the player's thirteenth miss" + mode)
                << on_table << true << true << QStringList{where + lost_player, QStringLiteral("turn: bot")};
        }
    }
    void the_hand_over_is_said_after_the_result()
    {
        QFETCH(bool, on_table);
        QFETCH(bool, player);
        QFETCH(bool, lost);
        QFETCH(QStringList, said);
        Bench b(kThirteen, player ? std::vector<int>{5} : cards_for_bot(lost ? 4 : 0));
        b.script->set_results_on_table(on_table);
        if (player) {
            std::vector<Card> twelve;
            for (int value = 2; value <= 13; ++value)
                twelve.push_back({value, 4});
            b.game.resume(90, Side::player, 10, true, twelve);
            b.script->value_chosen(0, QString());
        } else {
            b.script->okay(QStringLiteral("10"));
        }
        QVERIFY(b.settle());
        QCOMPARE(QStringList(b.view.said.begin(), b.view.said.end()), said);
    }

    // A spent bank ends the game: once the loss is told, how the game went (the bets decided,
    // the best bank), in both modes; «Заново» is all that is left.
    void a_spent_bank_ends_the_game_with_its_summary_data()
    {
        QTest::addColumn<bool>("on_table");
        QTest::newRow("in the window") << false;
        QTest::newRow("on the table") << true;
    }
    void a_spent_bank_ends_the_game_with_its_summary()
    {
        QFETCH(bool, on_table);
        // The bot misses thirteen times (110, the player's turn), then the player stakes all
        // and misses thirteen times.
        std::vector<int> values = cards_for_bot();
        for (int value : {5, 6, 7, 8, 9, 10, 11, 12, 13, 5, 6, 7, 8})
            values.push_back(value);
        Bench b(kThirteen, values);
        b.script->set_results_on_table(on_table);
        b.script->set_played_time([] { return std::int64_t(754); });
        b.script->okay(QStringLiteral("10"));
        QVERIFY(b.settle());
        QVERIFY(!b.view.game_over);
        for (int miss = 0; miss < 13; ++miss) {
            b.script->value_chosen(0, QStringLiteral("110"));
            QVERIFY(b.settle());
        }
        QCOMPARE(b.game.bank(), 0);
        QCOMPARE(b.view.game_over, std::optional<GameSummary>(GameSummary{2, 110, 754}));
        QCOMPARE(b.view.said.back(), QStringLiteral("game over"));
        QVERIFY(b.view.said[b.view.said.size() - 3].endsWith(QStringLiteral("Ваш банк: 0")));
        QVERIFY(b.view.new_game_offered);
        QVERIFY(!b.view.stake_box);
    }

    // Stakes refused and a spent bank, through the script alone.
    void stake_refused_and_bank_spent()
    {
        Bench b({5}, {5});
        b.script->okay(QStringLiteral("101"));
        QVERIFY(b.settle());
        QCOMPARE(b.view.messages, std::vector<QString>{QStringLiteral("Ставка превышает Ваш банк")});
        QCOMPARE(b.view.effects, (std::vector<QString>{"button", "alarm"}));
        QVERIFY(b.view.stake_box && b.view.values_enabled);
        QCOMPARE(b.game.bank(), 100);

        b.script->okay(QStringLiteral("100"));
        QVERIFY(b.settle());
        QCOMPARE(b.game.bank(), 0);
        QVERIFY(b.view.new_game_enabled);
        QVERIFY(b.view.new_game_offered);
    }

    // A click or a key that waited in the queue while a turn paused reaches the script
    // during the turn: it starts no second bet, whichever input it comes from.
    void a_click_queued_during_a_pause_starts_no_second_bet_data()
    {
        QTest::addColumn<bool>("player");
        QTest::newRow("okay in the bot's bet") << false;
        QTest::newRow("a value in the player's attempt") << true;
    }
    void a_click_queued_during_a_pause_starts_no_second_bet()
    {
        QFETCH(bool, player);
        // Thirteen misses of the bot hand the turn over; then the player's card is a 7.
        std::vector<int> values = cards_for_bot();
        values.push_back(7);
        Bench b(kThirteen, values);
        if (player) {
            b.script->okay(QStringLiteral("10"));
            QVERIFY(b.settle());
            QVERIFY(b.game.side() == Side::player);
            b.view.effects.clear();
            b.view.messages.clear();
        }
        const std::int64_t bank = b.game.bank();
        int announced = 0;
        connect(b.script.get(), &BetScript::announced, [&] {
            if (announced++ > 0)
                return;
            QMetaObject::invokeMethod(
                b.script.get(),
                [&b] {
                    b.script->okay(QStringLiteral("50"));
                    b.script->value_chosen(5, QStringLiteral("50"));
                },
                Qt::QueuedConnection);
        });
        if (player)
            b.script->value_chosen(5, QStringLiteral("10")); // a 7: a hit
        else
            b.script->okay(QStringLiteral("10"));
        QVERIFY(b.settle());
        QCOMPARE(std::count(b.view.effects.begin(), b.view.effects.end(), QStringLiteral("button")), qsizetype(1));
        QCOMPARE(b.view.messages.size(), std::size_t(1));
        QCOMPARE(announced, player ? 1 : 13);
        QCOMPARE(b.game.bank(), bank + 10);
    }

    // A pause lasts its length times the scale, and the events keep flowing meanwhile.
    void pauses_keep_their_rhythm()
    {
        // One missed attempt of the player: announce 1.0, face 0.4, six strokes of 0.1, 0.2.
        std::vector<int> values = cards_for_bot();
        values.push_back(4);
        Bench b(kThirteen, values, 0);
        b.script->okay(QStringLiteral("10"));
        QVERIFY(b.settle());
        BetScript paced(b.game, b.view, 0.1);
        b.view.listen(paced);
        int fired = 0;
        QTimer::singleShot(10, [&fired] { ++fired; });
        QElapsedTimer clock;
        clock.start();
        paced.value_chosen(0, QStringLiteral("10")); // a 2 against the 4
        QCOMPARE(fired, 0);
        QVERIFY(settled(paced));
        QVERIFY2(clock.elapsed() >= 215, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(fired, 1);
        QCOMPARE(b.game.misses(), 1);
    }

    // The pace shortens the pauses a bet schedules and changes nothing else: the same seed
    // plays the same cards to the same banks at every pace, and at «Шустро» a bet of the
    // bot's thirteen misses schedules at most 8 s of pauses.
    void pace_data()
    {
        QTest::addColumn<int>("pace");
        QTest::addColumn<double>("factor"); // of the pauses as they always were
        QTest::newRow("Как есть") << int(Pace::as_is) << 1.0;
        QTest::newRow("Живее") << int(Pace::brisk) << 0.5;
        QTest::newRow("Шустро") << int(Pace::quick) << 7.75 / 40.3;
    }
    void pace()
    {
        QFETCH(int, pace);
        QFETCH(double, factor);
        const Played reference = play_seeded(2024, Pace::as_is, 40);
        const Played paced = play_seeded(2024, Pace(pace), 40);
        QVERIFY(paced.cards.size() > 60); // the deck ran out at least once
        QVERIFY(paced == reference);

        Bench b(kThirteen, cards_for_bot());
        b.script->set_pace(Pace(pace));
        std::vector<double> pauses;
        connect(b.script.get(), &BetScript::pause_scheduled, [&pauses](double seconds) { pauses.push_back(seconds); });
        b.script->okay(QStringLiteral("10"));
        QVERIFY(b.settle());
        QCOMPARE(b.game.bank(), std::int64_t{110});
        // Every step still pauses: 13 announcements, faces, 6 strokes and the wait after a miss.
        QCOMPARE(pauses.size(), std::size_t(13 * 9));
        QVERIFY(std::all_of(pauses.begin(), pauses.end(), [](double s) { return s >= 0.015; }));
        const double total = std::accumulate(pauses.begin(), pauses.end(), 0.0);
        QVERIFY2(std::abs(total - 40.3 * factor) < 1e-6, qPrintable(QString::number(total)));
        if (Pace(pace) == Pace::quick)
            QVERIFY2(total <= 8.0, qPrintable(QString::number(total)));
    }

    // Skipped in the middle, a bet ends as it would have: the same cards, result and bank,
    // the cards left silent, the result heard; the table shows every card of the bet.
    void a_skipped_bet_ends_as_it_would_have_data()
    {
        QTest::addColumn<int>("hit_at");  // 0: thirteen misses
        QTest::addColumn<int>("skip_at"); // the announcement during which Esc comes
        QTest::newRow("won, skipped at the 2nd card") << 0 << 2;
        QTest::newRow("lost at the 9th, skipped at the 3rd") << 9 << 3;
        QTest::newRow("lost at the 4th, skipped at the 4th") << 4 << 4;
    }
    void a_skipped_bet_ends_as_it_would_have()
    {
        QFETCH(int, hit_at);
        QFETCH(int, skip_at);
        Bench whole(kThirteen, cards_for_bot(hit_at));
        std::vector<QString> whole_cards;
        connect(whole.script.get(), &BetScript::drawn, [&](int, Card card) { whole_cards.push_back(code_of(card)); });
        whole.script->okay(QStringLiteral("10"));
        QVERIFY(whole.settle());

        // Real pauses: the skip finds the bet waiting on its timer.
        Bench skipped(kThirteen, cards_for_bot(hit_at), 1);
        skipped.script->set_pace(Pace::quick);
        std::vector<QString> skipped_cards;
        std::size_t sounds_before_skip = 0;
        connect(skipped.script.get(), &BetScript::drawn,
                [&](int, Card card) { skipped_cards.push_back(code_of(card)); });
        int announced = 0;
        connect(skipped.script.get(), &BetScript::announced, [&] {
            if (++announced == skip_at)
                QTimer::singleShot(0, skipped.script.get(), [&] {
                    sounds_before_skip = skipped.view.effects.size();
                    skipped.script->skip();
                });
        });
        QElapsedTimer clock;
        clock.start();
        skipped.script->okay(QStringLiteral("10"));
        QVERIFY(skipped.settle());
        QVERIFY(sounds_before_skip > 0);
        QCOMPARE(skipped_cards, whole_cards);
        QCOMPARE(skipped.view.messages, whole.view.messages);
        QCOMPARE(skipped.game.bank(), whole.game.bank());
        QCOMPARE(skipped.game.side(), whole.game.side());
        QCOMPARE(skipped.view.bank_shown, whole.view.bank_shown);
        QCOMPARE(skipped.view.bet_cards.size(), whole.view.bet_cards.size());
        // After the skip: the result's sound, then the bell of the table waiting again.
        const std::vector<QString> after(skipped.view.effects.begin() + qsizetype(sounds_before_skip),
                                         skipped.view.effects.end());
        const QString result = hit_at ? QStringLiteral("beep") : QStringLiteral("win");
        QCOMPARE(after, (std::vector<QString>{result, "ring"}));
        QCOMPARE(whole.view.effects.back(), QStringLiteral("ring"));
        QVERIFY(!skipped.script->skipping());
    }

    // A skip outside a turn does nothing, and the next bet is heard and paced again.
    void a_skip_lasts_one_turn()
    {
        // The bot names 2 and then 3: each bet ends at its first card.
        Bench b(kThirteen, {2, 3});
        b.script->skip();
        QVERIFY(!b.script->skipping());
        b.script->okay(QStringLiteral("10"));
        b.script->skip();
        QVERIFY(b.settle());
        QCOMPARE(b.game.bank(), std::int64_t{90});
        std::vector<double> pauses;
        connect(b.script.get(), &BetScript::pause_scheduled, [&pauses](double seconds) { pauses.push_back(seconds); });
        b.view.effects.clear();
        b.script->okay(QStringLiteral("10"));
        QVERIFY(b.settle());
        QCOMPARE(b.view.effects, (std::vector<QString>{"button", "ring", "card", "beep", "ring"}));
        QCOMPARE(pauses.size(), std::size_t(2));
        // The new bet shows its own card only.
        QCOMPARE(b.view.bet_cards.size(), std::size_t(1));
        QVERIFY(b.view.bet_cards[0].hit);
    }

    // A help window over the table holds the turn: it stands where it is until the window
    // is closed, then goes on to its end.
    void a_held_turn_stands_still()
    {
        Bench b(kThirteen, cards_for_bot(1), 0.02);
        b.script->okay(QStringLiteral("10"));
        b.script->hold(true);
        QTest::qWait(50);
        const int held_at = b.view.steps;
        QTest::qWait(300);
        QCOMPARE(b.view.steps, held_at);
        QVERIFY(b.script->running());
        b.script->hold(false);
        QVERIFY(b.settle());
        QVERIFY(b.view.steps > held_at);
        QCOMPARE(b.game.bank(), std::int64_t{90});
    }

    // Stopped anywhere, in a pause or with its message open, or gone with its owner, a
    // turn never takes another step.
    void a_cancelled_turn_takes_no_step_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("in a pause") << "pause";
        QTest::newRow("message open") << "message";
        QTest::newRow("script destroyed in a pause") << "destroyed";
    }
    void a_cancelled_turn_takes_no_step()
    {
        QFETCH(QString, where);
        Bench b(kThirteen, cards_for_bot(), 0.05);
        b.view.answer_messages = where != QLatin1String("message");
        if (where == QLatin1String("message")) {
            b.script->okay(QStringLiteral("0"));
            QTRY_COMPARE(b.view.messages.size(), std::size_t(1));
        } else {
            b.script->okay(QStringLiteral("10"));
            QTRY_VERIFY(b.view.effects.size() >= 3); // the first card is up
        }
        QVERIFY(b.script->running());
        const int steps = b.view.steps;
        if (where == QLatin1String("destroyed")) {
            b.script.reset();
        } else {
            b.script->cancel();
            QVERIFY(!b.script->running());
            // A late answer to the message resumes nothing either.
            b.script->message_closed();
        }
        QTest::qWait(300);
        QCOMPARE(b.view.steps, steps);
        if (b.script) {
            // The table takes clicks again.
            b.view.answer_messages = true;
            b.script->okay(QStringLiteral("0"));
            QVERIFY(b.settle());
            QVERIFY(b.view.steps > steps);
        }
    }
};

QTEST_GUILESS_MAIN(TestBetScript)
#include "test_bet_script.moc"
