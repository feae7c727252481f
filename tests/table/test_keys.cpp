// The keyboard at the table: the value keys press the value buttons exactly as a click
// does, Enter in the stake box goes on, and Tab follows the layout.
#include <QApplication>
#include <QSignalSpy>
#include <QtTest>

#include "support/table_fixture.h"
#include "table/value_keys.h"
#include "ui/commands.h"

using namespace fortaklya;
using namespace fortaklya::testing;

namespace {

void press(QWidget* target, int key, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
           bool repeat = false)
{
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text, repeat);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, text, repeat);
    QApplication::sendEvent(target, &up);
}

// Where a key goes once the table is the active window again: the widget that has the
// focus in it, else the window. (Offscreen, a closed message does not hand activation
// back as a window manager does.)
QWidget* keyboard_target(TableFixture& f)
{
    QWidget* focus = f.window->focusWidget();
    return focus ? focus : f.window.get();
}

// Focus works only in the active window; the message window was active last.
bool make_active(TableFixture& f)
{
    QApplication::setActiveWindow(f.window.get());
    return QTest::qWaitForWindowActive(f.window.get());
}

} // namespace

class TestKeys : public QObject {
    Q_OBJECT
private slots:
    // Each key in the player's turn, pressed with the focus on the table: the value it
    // guesses, or 0 when it presses nothing.
    void keys_of_the_players_turn_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<int>("value");
        const int none = Qt::NoModifier, shift = Qt::ShiftModifier;
        for (int digit = 2; digit <= 9; ++digit)
            QTest::addRow("%d", digit) << int(Qt::Key_0 + digit) << QString::number(digit) << none << false << digit;
        QTest::newRow("0 is the ten") << int(Qt::Key_0) << "0" << none << false << 10;
        QTest::newRow("keypad 7") << int(Qt::Key_7) << "7" << int(Qt::KeypadModifier) << false << 7;
        QTest::newRow("в") << 0x0412 << "в" << none << false << 11;
        QTest::newRow("В with shift") << 0x0412 << "В" << shift << false << 11;
        QTest::newRow("д") << 0x0414 << "д" << none << false << 12;
        QTest::newRow("к") << 0x041A << "к" << none << false << 13;
        QTest::newRow("j") << int(Qt::Key_J) << "j" << none << false << 11;
        QTest::newRow("Q with shift") << int(Qt::Key_Q) << "Q" << shift << false << 12;
        QTest::newRow("k") << int(Qt::Key_K) << "k" << none << false << 13;
        QTest::newRow("1 is no card") << int(Qt::Key_1) << "1" << none << false << 0;
        QTest::newRow("a") << int(Qt::Key_A) << "a" << none << false << 0;
        QTest::newRow("л") << 0x041B << "л" << none << false << 0;
        QTest::newRow("Ctrl+5") << int(Qt::Key_5) << "" << int(Qt::ControlModifier) << false << 0;
        QTest::newRow("Alt+к") << 0x041A << "к" << int(Qt::AltModifier) << false << 0;
        QTest::newRow("held 5 repeating") << int(Qt::Key_5) << "5" << none << true << 0;
    }
    void keys_of_the_players_turn()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(int, modifiers);
        QFETCH(bool, repeat);
        QFETCH(int, value);
        TableFixture f;
        QVERIFY(f.hand_turn_to_player());
        QVERIFY(make_active(f));
        // The focus on a value button, as after Tab or a click; the key reaches the table.
        f.value_control(0)->setFocus();
        const int position = f.position();
        const std::int64_t bank = f.rules().bank();
        if (value)
            f.lay_out(position + 1, {TableFixture::hit(value)});
        QSignalSpy announced(f.session.get(), &Session::announced);
        f.sounds.clear();
        f.answerer->texts.clear();

        press(keyboard_target(f), key, text, Qt::KeyboardModifiers(modifiers), repeat);
        f.settle();

        if (value == 0) {
            QCOMPARE(announced.count(), 0);
            QVERIFY(f.sounds.empty());
            QCOMPARE(f.position(), position);
            return;
        }
        // The same road as a click: the button sound, the stake taken, one attempt with
        // this value, and a win paid.
        QCOMPARE(announced.count(), 1);
        QCOMPARE(announced.front().front().toInt(), value);
        QCOMPARE(f.sounds.front(), QStringLiteral("button"));
        QCOMPARE(f.position(), position + 1);
        QCOMPARE(f.rules().bank(), bank + 10);
        QCOMPARE(f.answerer->texts.front(),
                 QStringLiteral("Поздравляем, Вы угадали карту!\n Ваш банк: %1").arg(bank + 10));
    }

    // In the bot's turn the value buttons are hidden, and so their keys do nothing.
    void value_keys_in_the_bots_turn_press_nothing()
    {
        TableFixture f;
        QVERIFY(make_active(f));
        f.stake_button()->setFocus();
        f.sounds.clear();
        press(keyboard_target(f), Qt::Key_5, QStringLiteral("5"));
        press(keyboard_target(f), Qt::Key_K, QStringLiteral("k"));
        QVERIFY(f.sounds.empty());
        QCOMPARE(f.position(), 1);
        QCOMPARE(f.rules().bank(), 100);
    }

    // A key while an attempt runs is ignored as a click is: one attempt, one sound,
    // also after the reshuffle notice has handed the inputs back for a moment.
    void key_during_a_running_attempt_data()
    {
        QTest::addColumn<bool>("reshuffle");
        QTest::newRow("plain attempt") << false;
        QTest::newRow("attempt after the reshuffle notice") << true;
    }
    void key_during_a_running_attempt()
    {
        QFETCH(bool, reshuffle);
        TableFixture f;
        QVERIFY(f.hand_turn_to_player());
        QVERIFY(make_active(f));
        if (reshuffle)
            f.move_to(kDeckSize);
        const int position = f.position();
        const std::int64_t bank = f.rules().bank();
        int pressed = 0;
        bool enabled_when_pressed = true;
        connect(f.session.get(), &Session::announced, f.window.get(), [&f, &pressed, &enabled_when_pressed] {
            if (pressed++ == 0) {
                enabled_when_pressed = f.value_control(5)->isEnabled();
                // Force the worst case: the button enabled, as a message's okay leaves it.
                f.value_control(5)->setEnabled(true);
                press(f.window.get(), Qt::Key_7, QStringLiteral("7"));
            }
        });
        f.sounds.clear();
        f.answerer->texts.clear();
        f.stake(QStringLiteral("10"));
        press(f.window.get(), Qt::Key_5, QStringLiteral("5"));
        f.settle();

        QCOMPARE(pressed, 1);
        QVERIFY2(!enabled_when_pressed, "the value buttons were enabled during the attempt");
        QCOMPARE(f.position(), reshuffle ? 1 : position + 1);
        // One attempt only: either a miss (tries 1, stake taken) or a hit (tries 0, won).
        const bool hit = f.rules().attempts_counted() == 0;
        QCOMPARE(f.rules().bank(), hit ? bank + 10 : bank - 10);
        if (!hit)
            QCOMPARE(f.rules().attempts_counted(), 1);
        // The key's own press, then the okay of each message: no sound for the ignored key.
        QCOMPARE(std::count(f.sounds.begin(), f.sounds.end(), QStringLiteral("button")),
                 1 + qsizetype(f.answerer->texts.size()));
        QCOMPARE(f.answerer->texts.size(), std::size_t(reshuffle) + std::size_t(hit));
    }

    // Enter in the stake box: okay in the bot's turn; in the player's the focus goes on to
    // the value buttons, where the value keys act.
    void enter_in_the_stake_box()
    {
        TableFixture f;
        QVERIFY(make_active(f));
        f.bot_will_guess(TableFixture::thirteen_guesses());
        f.lay_out(2, {TableFixture::hit(TableFixture::thirteen_guesses()[0])});
        f.stake_box()->setFocus();
        f.stake_box()->clear();
        QTest::keyClicks(f.stake_box(), QStringLiteral("25"));
        QCOMPARE(f.stake_box()->text(), QStringLiteral("25")); // typed, no value pressed
        QCOMPARE(f.position(), 1);
        f.sounds.clear();
        press(f.stake_box(), Qt::Key_Return, QStringLiteral("\r"));
        f.settle();
        QCOMPARE(f.sounds.front(), QStringLiteral("button"));
        QCOMPARE(f.answerer->texts.back(), QStringLiteral("Вы проиграли, сударь\n Ваш банк: 75"));

        TableFixture g;
        QVERIFY(g.hand_turn_to_player());
        QVERIFY(make_active(g));
        g.stake_box()->setFocus();
        g.stake_box()->clear();
        const int position = g.position();
        QTest::keyClicks(g.stake_box(), QStringLiteral("5"));
        QCOMPARE(g.stake_box()->text(), QStringLiteral("5"));
        QCOMPARE(g.position(), position);
        press(g.stake_box(), Qt::Key_Return, QStringLiteral("\r"));
        g.settle();
        QCOMPARE(QApplication::focusWidget(), g.value_control(0));
        const std::int64_t bank = g.rules().bank();
        g.lay_out(g.next_position(), {TableFixture::hit(9)});
        press(keyboard_target(g), Qt::Key_9, QStringLiteral("9"));
        g.settle();
        QCOMPARE(g.rules().bank(), bank + 5);
        QCOMPARE(g.position(), position + 1);
    }

    // A spent bank: «Заново» stands in okay's place, with the keyboard, until a new game
    // starts (by Enter on it, a click or Ctrl+N); then the stake box has the keyboard with
    // its hint selected, and a typed stake with Enter starts a bet at once.
    void bank_spent_then_new_game_then_a_typed_stake_data()
    {
        QTest::addColumn<bool>("lost_in_players_turn");
        QTest::addColumn<QString>("how");
        QTest::newRow("bot's turn, Enter") << false << "Enter";
        QTest::newRow("bot's turn, click") << false << "click";
        QTest::newRow("player's turn, Ctrl+N") << true << "Ctrl+N";
        QTest::newRow("player's turn, Enter") << true << "Enter";
    }
    void bank_spent_then_new_game_then_a_typed_stake()
    {
        QFETCH(bool, lost_in_players_turn);
        QFETCH(QString, how);
        TableFixture f;
        const std::vector<int> guesses = TableFixture::thirteen_guesses();
        if (lost_in_players_turn) {
            QVERIFY(f.between_bets_with_bank(50, true));
            f.stake(QStringLiteral("50"));
            f.lay_out(f.next_position(), std::vector<TableFixture::Want>(13, TableFixture::miss(5)));
            for (int i = 0; i < 13; ++i)
                f.value_button(5);
        } else {
            f.bot_will_guess(guesses);
            f.lay_out(2, {TableFixture::hit(guesses[0])});
            f.stake(QStringLiteral("100"));
            f.okay();
        }
        QCOMPARE(f.rules().bank(), 0);
        QCOMPARE(f.answerer->texts.back(), QStringLiteral("Вы проиграли, сударь\n Ваш банк: 0"));
        QVERIFY(make_active(f));

        QPushButton* again = f.new_game_button();
        QVERIFY(again->isVisible() && again->isEnabled());
        QCOMPARE(again->text(), QStringLiteral("Заново"));
        QCOMPARE(again->accessibleDescription(), QStringLiteral("Начать новую игру с банком 100"));
        QCOMPARE(again->geometry(), f.stake_button()->geometry());
        QVERIFY(f.stake_button()->isHidden());
        QVERIFY(f.values_hidden());
        QVERIFY(!f.stake_box()->isEnabled());
        QVERIFY(f.new_game_action()->isEnabled());
        QCOMPARE(f.window->focusWidget(), again);

        f.sounds.clear();
        if (how == QLatin1String("Enter"))
            press(keyboard_target(f), Qt::Key_Return, QStringLiteral("\r"));
        else if (how == QLatin1String("click"))
            again->click();
        else
            QTest::keyClick(keyboard_target(f), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(f.rules().bank(), 100);
        QCOMPARE(f.sounds.front(), QStringLiteral("button"));
        QVERIFY(again->isHidden());
        QVERIFY(f.stake_button()->isVisible() && f.stake_button()->isEnabled());
        QVERIFY(!f.new_game_action()->isEnabled());
        QLineEdit* stake_box = f.stake_box();
        QVERIFY(stake_box->isEnabled());
        QCOMPARE(QApplication::focusWidget(), stake_box);
        QCOMPARE(stake_box->selectedText(), QStringLiteral("ставка"));

        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("20"));
        QCOMPARE(stake_box->text(), QStringLiteral("20"));
        f.bot_will_guess(guesses);
        f.lay_out(f.next_position(), {TableFixture::hit(guesses[0])});
        press(keyboard_target(f), Qt::Key_Return, QStringLiteral("\r"));
        f.settle();
        QCOMPARE(f.rules().bank(), 80);
        QCOMPARE(f.answerer->texts.back(), QStringLiteral("Вы проиграли, сударь\n Ваш банк: 80"));
    }

    // A whole game by keys alone: the focus follows the game, from the stake box to the
    // value buttons and back, and the hint gives way to the first stake typed.
    void keys_alone_play_both_turns()
    {
        TableFixture f;
        QVERIFY(make_active(f));
        f.stake_box()->setFocus(Qt::ActiveWindowFocusReason);
        QCoreApplication::processEvents();
        QCOMPARE(f.stake_box()->text(), QStringLiteral("ставка"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("10"));
        QCOMPARE(f.stake_box()->text(), QStringLiteral("10"));

        // The bot misses thirteen times: the turn goes to the player, the keyboard to the
        // stake box first, selected; Enter moves on to the value buttons.
        f.bot_will_guess(TableFixture::thirteen_guesses());
        f.lay_out(2, TableFixture::cards_for(TableFixture::thirteen_guesses(), 0));
        press(keyboard_target(f), Qt::Key_Return, QStringLiteral("\r"));
        f.settle();
        QVERIFY(f.rules().side() == Side::player);
        QCOMPARE(f.window->focusWidget(), f.stake_box());
        QCOMPARE(f.stake_box()->selectedText(), QStringLiteral("10"));
        press(keyboard_target(f), Qt::Key_Return, QStringLiteral("\r"));
        QCOMPARE(f.window->focusWidget(), f.value_control(0));

        // A hit with Д: the bet is won, and the keyboard is back in the stake box.
        f.lay_out(f.next_position(), {TableFixture::hit(12)});
        press(keyboard_target(f), 0x0414, QStringLiteral("д"));
        f.settle();
        QCOMPARE(f.rules().bank(), 120);
        QCOMPARE(f.window->focusWidget(), f.stake_box());

        // «20» typed at once is the new stake, not a guess with the old one.
        press(keyboard_target(f), Qt::Key_2, QStringLiteral("2"));
        press(keyboard_target(f), Qt::Key_0, QStringLiteral("0"));
        f.settle();
        QCOMPARE(f.stake_box()->text(), QStringLiteral("20"));
        QCOMPARE(f.rules().bank(), 120);
        QVERIFY(!f.rules().bet_open());
        press(keyboard_target(f), Qt::Key_Return, QStringLiteral("\r"));
        QCOMPARE(f.window->focusWidget(), f.value_control(0));

        // Thirteen misses with 5, one key each, at the new stake: the turn goes back and so
        // does the keyboard.
        std::vector<TableFixture::Want> misses(13, TableFixture::miss(5));
        f.lay_out(f.next_position(), misses);
        for (int i = 0; i < 13; ++i) {
            press(keyboard_target(f), Qt::Key_5, QStringLiteral("5"));
            f.settle();
        }
        QVERIFY(f.rules().side() == Side::bot);
        QCOMPARE(f.rules().bank(), 100);
        QCOMPARE(f.answerer->texts.back(), QStringLiteral("Вы проиграли, сударь\n Ваш банк: 100"));
        QCOMPARE(f.window->focusWidget(), f.stake_box());
        QCOMPARE(f.stake_box()->selectedText(), f.stake_box()->text());
    }

    // Tab goes through the controls in the order they are laid out, in either turn.
    void tab_follows_the_layout()
    {
        auto tab_round = [](TableFixture& f) {
            QStringList names;
            f.stake_box()->setFocus();
            for (int i = 0; i < 16; ++i) {
                names << QApplication::focusWidget()->objectName();
                press(QApplication::focusWidget(), Qt::Key_Tab, QString());
                if (QApplication::focusWidget() == f.stake_box())
                    break;
            }
            return names;
        };
        TableFixture f;
        QVERIFY(make_active(f));
        QCOMPARE(tab_round(f), (QStringList{"txt_rate", "cmd_rate_accept"}));

        TableFixture g;
        QVERIFY(g.hand_turn_to_player());
        QVERIFY(make_active(g));
        QStringList expected{"txt_rate"};
        for (int i = 0; i < 12; ++i)
            expected << QStringLiteral("Command2(%1)").arg(i);
        QCOMPARE(tab_round(g), expected);
    }

    // What the tooltips and the accessible descriptions promise is what the keys do.
    void buttons_name_their_keys()
    {
        TableFixture f;
        for (int i = 0; i < 12; ++i) {
            QPushButton* button = f.value_control(i);
            const QString hint = button->toolTip();
            QCOMPARE(button->accessibleDescription(), hint);
            QVERIFY2(hint.startsWith(QStringLiteral("Клавиш")), qPrintable(hint));
            // The first line names the keys; the second says where they go after a bet.
            const QStringList lines = hint.split(u'\n');
            QCOMPARE(lines.size(), 2);
            QVERIFY2(lines[1].contains(enter_key_text()), qPrintable(hint));
            const QStringList words = lines[0].split(u' ');
            int keys = 0;
            for (const QString& word : words.mid(1)) {
                if (word.size() != 1 || word == QStringLiteral("и"))
                    continue;
                ++keys;
                QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, word.toLower());
                QCOMPARE(value_button_for_key(key), i);
            }
            QCOMPARE(keys, i >= 9 ? 2 : 1);
            QVERIFY(button->accessibleName().isEmpty() || button->accessibleName() == button->text());
        }
        QVERIFY(f.stake_button()->toolTip().contains(QLatin1String("Enter")));
    }
};

QTEST_MAIN(TestKeys)
#include "test_keys.moc"
