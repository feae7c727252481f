// What the table shows and enables of its inputs, as one function of where the game stands.
#include <QtTest>

#include "session/controls.h"

using namespace fortaklya;

Q_DECLARE_METATYPE(fortaklya::TableState)
Q_DECLARE_METATYPE(fortaklya::Controls)

namespace {

// Controls in a row of the table: the stake box, okay shown and enabled, the value buttons
// shown and enabled, «Заново» offered in okay's place and in the menu, where the keys go.
Controls c(bool stake_box, bool okay_visible, bool okay_enabled, bool values_visible, bool values_enabled, bool offered,
           bool menu, KeyboardAt keyboard = KeyboardAt::stake_box)
{
    return {stake_box, okay_visible, okay_enabled, values_visible, values_enabled, offered, menu, keyboard};
}

TableState s(Side side, bool bet_open, bool bank_spent, TurnStage stage)
{
    return {side, bet_open, bank_spent, stage};
}

} // namespace

namespace QTest {
template <>
char* toString(const Controls& x)
{
    return qstrdup(QStringLiteral("stake %1 okay %2/%3 values %4/%5 offered %6 menu %7 keys %8")
                       .arg(x.stake_box_enabled)
                       .arg(x.okay_visible)
                       .arg(x.okay_enabled)
                       .arg(x.values_visible)
                       .arg(x.values_enabled)
                       .arg(x.new_game_offered)
                       .arg(x.new_game_enabled)
                       .arg(static_cast<int>(x.keyboard))
                       .toLatin1()
                       .constData());
}
} // namespace QTest

class TestControls : public QObject {
    Q_OBJECT
private slots:
    void controls_data()
    {
        QTest::addColumn<TableState>("state");
        QTest::addColumn<Controls>("controls");
        const Side bot = Side::bot, player = Side::player;
        // Between bets: the stake box and okay in the bot's turn, the value buttons in the
        // player's; in both the keys go to the stake box first.
        QTest::newRow("bot's turn, waiting")
            << s(bot, false, false, TurnStage::waiting) << c(true, true, true, false, true, false, false);
        QTest::newRow("player's turn, waiting")
            << s(player, false, false, TurnStage::waiting) << c(true, false, true, true, true, false, false);
        // A player's bet under way took its stake: only the values are left to press.
        QTest::newRow("player's bet after a miss")
            << s(player, true, false, TurnStage::waiting)
            << c(false, false, true, true, true, false, false, KeyboardAt::value_keys);
        // A turn running or telling takes nothing: a click queued before it is refused anyway.
        QTest::newRow("bot's bet running")
            << s(bot, true, false, TurnStage::running) << c(false, true, false, false, false, false, false);
        QTest::newRow("player's attempt running")
            << s(player, true, false, TurnStage::running) << c(false, false, false, true, false, false, false);
        QTest::newRow("stake refused, told")
            << s(bot, false, false, TurnStage::told) << c(false, true, false, false, false, false, false);
        QTest::newRow("bet lost, told") << s(bot, true, false, TurnStage::told)
                                        << c(false, true, false, false, false, false, false);
        // The whole bank staked: not spent while the bet runs.
        QTest::newRow("whole bank staked, running")
            << s(bot, true, true, TurnStage::running) << c(false, true, false, false, false, false, false);
        QTest::newRow("whole bank staked, player's bet open")
            << s(player, true, true, TurnStage::waiting)
            << c(false, false, true, true, true, false, false, KeyboardAt::value_keys);
        // A spent bank leaves «Заново» alone, in okay's place and in the menu.
        QTest::newRow("bank spent, waiting") << s(bot, false, true, TurnStage::waiting)
                                             << c(false, false, true, false, true, true, true, KeyboardAt::new_game);
        QTest::newRow("bank spent, told")
            << s(bot, false, true, TurnStage::told) << c(false, true, false, false, false, false, true);
    }
    void controls()
    {
        QFETCH(TableState, state);
        QFETCH(Controls, controls);
        QCOMPARE(controls_for(state), controls);
    }

    // Whatever the state, okay and the value buttons never show together, and nothing
    // but «Заново» is offered once it is.
    void never_two_ways_on()
    {
        for (Side side : {Side::bot, Side::player})
            for (bool open : {false, true})
                for (bool spent : {false, true})
                    for (TurnStage stage : {TurnStage::waiting, TurnStage::running, TurnStage::told}) {
                        const Controls got = controls_for({side, open, spent, stage});
                        QVERIFY(!(got.okay_visible && got.values_visible));
                        if (got.new_game_offered)
                            QVERIFY(!got.okay_visible && !got.values_visible && !got.stake_box_enabled);
                        if (stage != TurnStage::waiting)
                            QVERIFY(!got.stake_box_enabled && !got.okay_enabled && !got.values_enabled);
                    }
    }
};

QTEST_APPLESS_MAIN(TestControls)
#include "test_controls.moc"
