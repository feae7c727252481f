// The session: the game's id, the player and the bank travel with each bet that ends; a new
// game takes a new id, never inside a turn; the pace is said once per change.
#include <QtTest>

#include "core/random.h"
#include "session/bet_view.h"
#include "session/session.h"

using namespace fortaklya;

namespace {

// A table that shows nothing and answers each message from the event loop.
class QuietView : public BetView {
public:
    // `answers`: each message is closed from the event loop; otherwise it stays open.
    explicit QuietView(Session& session, bool answers = true) : session_(session), answers_(answers) {}
    void show_counts(Side, int, std::int64_t) override {}
    void show_back() override {}
    void show_face(Card) override {}
    void show_announcement(int) override {}
    void hide_announcement() override {}
    void show_cross(int) override {}
    void show_bet_cards(const std::vector<JudgedCard>&) override {}
    void show_new_game(std::int64_t) override {}
    void tell(const Message&) override
    {
        ++told;
        if (answers_)
            QTimer::singleShot(0, &session_, [this] { session_.message_closed(); });
    }
    void tell_on_table(const Message&) override { ++told; }
    void show_turn_passed(Side) override {}
    void show_game_over(const GameSummary&) override {}
    void show_settled_at_quit(std::int64_t change) override { settled = change; }
    void show_controls(const Controls&) override {}
    void keyboard_after_bet(int) override {}

    int told = 0;
    std::optional<std::int64_t> settled;

private:
    Session& session_;
    bool answers_;
};

// Where a game stands after its bets, and what its bets said.
struct Outcome {
    qint64 bank = 0;
    Side side = Side::bot;
    int position = 0;
    QList<bool> won;
    bool operator==(const Outcome&) const = default;
};

Outcome outcome_of(const Session& session, const QList<bool>& won)
{
    return {session.game().bank(), session.game().side(), session.game().dealer().position(), won};
}

struct Ended {
    Side side;
    bool won;
    qint64 bank;
    QString game_id;
    QString name;
};

} // namespace

class TestSession : public QObject {
    Q_OBJECT
private slots:
    void a_bet_ends_with_its_game_and_player()
    {
        Rng rng(5);
        Session session(rng, 0);
        QuietView view(session);
        session.set_view(view);
        QStringList started;
        connect(&session, &Session::game_started, [&](const QString& id) { started << id; });
        std::vector<Ended> ended;
        connect(&session, &Session::bet_ended,
                [&](Side side, bool won, qint64 bank, const QString& id, const QString& name) {
                    ended.push_back({side, won, bank, id, name});
                });
        session.deal();
        QCOMPARE(started.size(), 1);
        QCOMPARE(session.game_id(), started.front());
        QCOMPARE(started.front().size(), 32);
        session.seat(QStringLiteral("Лис"));
        QCOMPARE(session.player_name(), QStringLiteral("Лис"));

        // The bot names the five it is dealt: the bet of 10 is lost at once.
        session.game().set_guesser([](int) { return 5; });
        QVERIFY(session.game().dealer().stack_next({"5_1"}));
        session.okay(QStringLiteral("10"));
        QVERIFY(session.running());
        QTRY_VERIFY(!session.running());
        QCOMPARE(ended.size(), std::size_t(1));
        QVERIFY(ended[0].side == Side::bot && !ended[0].won);
        QCOMPARE(ended[0].bank, 90);
        QCOMPARE(ended[0].game_id, started.front());
        QCOMPARE(ended[0].name, QStringLiteral("Лис"));

        // Inside a turn «Заново» changes nothing; after it, a new game has a new id.
        QVERIFY(session.game().dealer().stack_next({"5_2"}));
        session.okay(QStringLiteral("10"));
        session.new_game();
        QCOMPARE(started.size(), 1);
        QCOMPARE(session.game().bank(), 80);
        QTRY_VERIFY(!session.running());
        session.new_game();
        QCOMPARE(started.size(), 2);
        QVERIFY(started[1] != started[0]);
        QCOMPARE(session.game_id(), started[1]);
        QCOMPARE(session.game().bank(), kStartingBank);
        // The player stays seated across games.
        QCOMPARE(session.player_name(), QStringLiteral("Лис"));
    }

    // Quitting midway plays the rest of the turn at once: the same bank, turn and deck as the
    // same seed played through, so leaving never undoes a loss.
    void a_turn_finished_at_once_ends_as_played_through_data()
    {
        QTest::addColumn<int>("waited_ms");
        QTest::addColumn<bool>("until_told");
        QTest::newRow("at the click") << 0 << false;
        QTest::newRow("during the first pause") << 40 << false;
        QTest::newRow("the result message open") << 0 << true;
    }
    void a_turn_finished_at_once_ends_as_played_through()
    {
        QFETCH(int, waited_ms);
        QFETCH(bool, until_told);
        int won = 0;
        for (quint64 seed = 1; seed <= 6; ++seed) {
            Rng through_rng(seed);
            Session through(through_rng, 0);
            QuietView through_view(through);
            through.set_view(through_view);
            QList<bool> through_won;
            connect(&through, &Session::bet_ended, [&](Side, bool w) { through_won << w; });
            through.deal();
            through.okay(QStringLiteral("10"));
            QTRY_VERIFY(!through.running());

            Rng quit_rng(seed);
            // Real pauses, unless it waits for the result, which it never closes.
            Session quit(quit_rng, until_told ? 0 : 1);
            QuietView quit_view(quit, false);
            quit.set_view(quit_view);
            QList<bool> quit_won;
            QList<bool> running;
            connect(&quit, &Session::bet_ended, [&](Side, bool w) { quit_won << w; });
            connect(&quit, &Session::running_changed, [&](bool on) { running << on; });
            quit.deal();
            quit.okay(QStringLiteral("10"));
            if (until_told)
                QTRY_COMPARE(quit_view.told, 1);
            else
                QTest::qWait(waited_ms);
            QVERIFY(quit.running());
            // Inside the turn nothing is kept, until the bet is decided: its result counts
            // from then on, so the table kept is the one played through.
            const std::optional<KeptTable> inside = quit.kept_table();
            QCOMPARE(inside.has_value(), until_told);
            if (inside)
                QCOMPARE(inside->bank, through.game().bank());
            quit.finish_turn();
            QVERIFY(!quit.running());
            QCOMPARE(running, (QList<bool>{true, false}));
            // Told nothing more than it had.
            QCOMPARE(quit_view.told, until_told ? 1 : 0);
            QCOMPARE(outcome_of(quit, quit_won), outcome_of(through, through_won));
            QVERIFY(!quit.game().bet_open());
            won += through_won.value(0);
            // What is kept of it now is the table played through.
            const std::optional<KeptTable> kept = quit.kept_table();
            QVERIFY(kept);
            QCOMPARE(kept->bank, through.game().bank());
            // What the quit did to the bank goes with it, unless the result was told already;
            // the next session at that table says it.
            const std::optional<std::int64_t> settled =
                until_told ? std::nullopt : std::optional<std::int64_t>(through.game().bank() - kStartingBank);
            QCOMPARE(kept->settled, settled);
            Rng next_rng(seed);
            Session next(next_rng, 0);
            QuietView next_view(next);
            next.set_view(next_view);
            next.deal();
            next.resume(*kept);
            QCOMPARE(next_view.settled, settled);
            // Said once: the next table kept no longer carries it.
            QCOMPARE(next.kept_table()->settled, std::nullopt);
        }
        // The seeds hold both a won and a lost bet.
        QVERIFY(won > 0 && won < 6);
    }

    // A kept table sits the next session at the same table, under the same game id.
    void a_kept_table_is_sat_at_again()
    {
        Rng rng(3);
        Session first(rng, 0);
        QuietView first_view(first);
        first.set_view(first_view);
        first.deal();
        // The bot misses thirteen times: the turn is the player's, who then misses twice.
        first.game().set_guesser([](int) { return 13; });
        QVERIFY(first.game().dealer().stack_next({"2_1", "3_1", "4_1", "5_1", "6_1", "7_1", "8_1", "9_1", "10_1",
                                                  "11_1", "12_1", "2_2", "3_2", "4_2", "5_2"}));
        first.okay(QStringLiteral("10"));
        QTRY_VERIFY(!first.running());
        QCOMPARE(first.game().side(), Side::player);
        first.value_chosen(0, QStringLiteral("25"));
        QTRY_VERIFY(!first.running());
        first.value_chosen(0, QString());
        QTRY_VERIFY(!first.running());
        const std::optional<KeptTable> kept = first.kept_table();
        QVERIFY(kept);
        QCOMPARE(kept->game_id, first.game_id().toStdString());
        QVERIFY(kept->bet_open);
        QCOMPARE(kept->missed.size(), std::size_t(2));
        QCOMPARE(kept->bank, 110 - 25);

        Rng other_rng(99);
        Session next(other_rng, 0);
        QuietView next_view(next);
        next.set_view(next_view);
        next.deal();
        QStringList started;
        connect(&next, &Session::game_started, [&](const QString& id) { started << id; });
        next.resume(*kept);
        QCOMPARE(started, QStringList{first.game_id()});
        QCOMPARE(next.game_id(), first.game_id());
        QVERIFY(next.kept_table() == kept);
        // The open bet goes on with the cards the first game would have drawn.
        QList<int> drawn[2];
        connect(&first, &Session::drawn, [&](int position) { drawn[0] << position; });
        connect(&next, &Session::drawn, [&](int position) { drawn[1] << position; });
        for (Session* session : {&first, &next}) {
            session->value_chosen(0, QString());
            QTRY_VERIFY(!session->running());
        }
        QCOMPARE(drawn[1], drawn[0]);
        QCOMPARE(next.game().bank(), first.game().bank());
        QCOMPARE(next.game().misses(), first.game().misses());
        // An impossible table is refused: nothing changes.
        KeptTable impossible = *kept;
        impossible.position = 0;
        next.resume(impossible);
        QCOMPARE(started.size(), 1);
    }

    void the_pace_is_said_once_per_change()
    {
        Rng rng(5);
        Session session(rng, 0);
        std::vector<Pace> said;
        connect(&session, &Session::pace_changed, [&](Pace pace) { said.push_back(pace); });
        session.set_pace(Pace::brisk);
        session.set_pace(Pace::brisk);
        session.set_pace(Pace::as_is);
        QCOMPARE(said, (std::vector<Pace>{Pace::brisk, Pace::as_is}));
        QCOMPARE(session.pace(), Pace::as_is);
    }
};

QTEST_GUILESS_MAIN(TestSession)
#include "test_session.moc"
