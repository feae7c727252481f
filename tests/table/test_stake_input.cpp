#include <QtTest>

#include "support/table_fixture.h"

using namespace fortaklya;
using namespace fortaklya::testing;

class TestStakeInput : public QObject {
    Q_OBJECT
private slots:
    // Each stake text pressed with okay in the bot's turn, the bot hitting at once.
    void stake_texts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");   // empty: accepted
        QTest::addColumn<qint64>("bank_during"); // bank once the stake is taken
        QTest::newRow("hint") << "ставка" << "Ставка не может быть равна или меньше нуля" << qint64(100);
        QTest::newRow("empty") << "" << "Ставка не может быть равна или меньше нуля" << qint64(100);
        QTest::newRow("0.9") << "0.9" << "Ставка не может быть равна или меньше нуля" << qint64(100);
        QTest::newRow("150abc") << "150abc" << "Ставка превышает Ваш банк" << qint64(100);
        QTest::newRow("blank 1 blank 2") << " 1 2" << "" << qint64(88);
        QTest::newRow("1,5") << "1,5" << "" << qint64(99);
        QTest::newRow("100") << "100" << "" << qint64(0);
        QTest::newRow("101") << "101" << "Ставка превышает Ваш банк" << qint64(100);
        QTest::newRow("-5") << "-5" << "Ставка не может быть равна или меньше нуля" << qint64(100);
        QTest::newRow("1e30") << "1e30" << "Ставка превышает Ваш банк" << qint64(100);
        QTest::newRow("2.9") << "2.9" << "" << qint64(98);
        QTest::newRow("hex") << "&H10" << "" << qint64(84);
    }
    void stake_texts()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(qint64, bank_during);
        TableFixture f;
        f.lay_out(2, {TableFixture::hit(f.bot_guesses()[0])});
        std::int64_t bank_seen = -1;
        f.answerer->while_open = [&f, &bank_seen] {
            if (bank_seen < 0)
                bank_seen = f.main.bank;
        };
        f.sounds.clear();
        f.stake(text);
        f.okay();
        QVERIFY(!f.answerer->texts.empty());
        if (message.isEmpty()) {
            QCOMPARE(bank_seen, bank_during);
            QCOMPARE(f.answerer->texts.front(), QStringLiteral("Вы проиграли, сударь\n Ваш банк: %1").arg(bank_during));
            QCOMPARE(f.state.deck_pos, 2);
        } else {
            QCOMPARE(f.answerer->texts, std::vector<QString>{message});
            QCOMPARE(f.sounds, (std::vector<QString>{"button", "alarm", "button"}));
            QCOMPARE(f.main.bank, 100);
            QCOMPARE(f.state.tries, 0);
            QCOMPARE(f.state.deck_pos, 1);
            // Closing the message gives the inputs back for another try.
            QVERIFY(f.window->txt_rate()->isEnabled());
            QVERIFY(f.window->cmd_rate_accept()->isEnabled());
        }
    }

    void refused_stake_in_the_players_turn_can_be_corrected()
    {
        TableFixture f;
        f.hand_turn_to_player();
        QVERIFY(f.state.player_turn);
        const std::int64_t bank = f.main.bank;
        f.stake("0");
        f.value_button(7);
        QCOMPARE(f.answerer->texts.back(), QStringLiteral("Ставка не может быть равна или меньше нуля"));
        QCOMPARE(f.main.bank, bank);
        QVERIFY(f.values_enabled());
        QVERIFY(f.window->txt_rate()->isEnabled());
        QCOMPARE(f.state.tries, 0);
    }

    void click_into_the_stake_box_empties_it()
    {
        TableFixture f;
        f.stake("75");
        QTest::mouseClick(f.window->txt_rate(), Qt::LeftButton);
        QCOMPARE(f.window->txt_rate()->text(), QString());
    }

    void my_switch_names_values()
    {
        TableFixture f;
        f.window->my_switch(11);
        QCOMPARE(f.window->lbl_num()->text(), QStringLiteral("Валет"));
        f.window->my_switch(2);
        QCOMPARE(f.window->lbl_num()->text(), QStringLiteral("Двойка"));
        f.window->my_switch(13);
        QCOMPARE(f.window->lbl_num()->text(), QStringLiteral("Король"));
        f.window->my_switch(14);
        QCOMPARE(f.window->lbl_num()->text(), QStringLiteral("Король"));
        QCOMPARE(f.window->lbl_num()->palette().color(QPalette::WindowText), QColor(25, 25, 25));
    }

    void message_window_ignores_escape_and_close()
    {
        TableFixture f;
        bool tried = false;
        f.answerer->while_open = [&f, &tried] {
            if (tried)
                return;
            tried = true;
            QTest::keyClick(f.form4, Qt::Key_Escape);
            f.form4->close();
            QVERIFY(f.form4->isVisible());
        };
        f.stake("");
        f.okay();
        QVERIFY(tried);
        QVERIFY(f.window->txt_rate()->isEnabled());
    }
};

QTEST_MAIN(TestStakeInput)
#include "test_stake_input.moc"
