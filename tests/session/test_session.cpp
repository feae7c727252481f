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
    explicit QuietView(Session& session) : session_(session) {}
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
        QTimer::singleShot(0, &session_, [this] { session_.message_closed(); });
    }
    void show_controls(const Controls&) override {}
    void keyboard_after_bet(int) override {}

private:
    Session& session_;
};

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
