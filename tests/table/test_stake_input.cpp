/*
 * Checks the table's stake box at the start of a bet, with a bank of 100, in either turn. Each
 * stake text goes through TableFixture::stake and then okay or value 7. A refused text must leave
 * the bank, the deck position and the saves as they were, show a single message and hand the
 * inputs back. An accepted text must announce the reduced bank once and settle the bet on the
 * first card. Further checks cover clicking into the box, the named-value label, and the three
 * ways of closing the message window.
 */
#include <QtTest>

#include "support/table_fixture.h"
#include "ui/texts.h"

using namespace fortaklya;
using namespace fortaklya::testing;

namespace {
// Builds the message text the answerer records after a bet, e.g. result(texts::kLost, 90) for a
// lost stake of 10.
QString result(const QString& headline, std::int64_t bank)
{
    return headline + QStringLiteral("\n Ваш банк: ") + QString::number(bank);
}
} // namespace

class TestStakeInput : public QObject {
    Q_OBJECT
private slots:
    // Each stake text at a bet's start, in either turn, with a bank of 100: okay in the
    // bot's turn, the bot hitting at once; value 7 in the player's turn, a hit at once.
    void stake_texts_data()
    {
        QTest::addColumn<bool>("player");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");    // empty: accepted
        // The stake is 100 minus this value. For example, "&H10" leaves 84, so the stake is 16,
        // and " 1 2" leaves 88, a stake of 12.
        QTest::addColumn<qint64>("bank_during"); // bank once the stake is taken
        const QString not_positive = QStringLiteral("Ставка не может быть равна или меньше нуля");
        const QString over_bank = QStringLiteral("Ставка превышает Ваш банк");
        struct Case {
            const char* name;
            const char* text;
            QString message;
            qint64 bank_during;
        };
        // As the rows expect, a fraction is cut off ("2.9" takes 2, "100.5" takes the whole 100),
        // the comma ends the number ("1,5" takes 1), and "0.9" counts as not positive.
        const Case cases[] = {
            {"hint", "ставка", not_positive, 100},
            {"empty", "", not_positive, 100},
            {"0", "0", not_positive, 100},
            {"0.9", "0.9", not_positive, 100},
            {"-5", "-5", not_positive, 100},
            {"150abc", "150abc", over_bank, 100},
            {"101", "101", over_bank, 100},
            {"100.5", "100.5", {}, 0},
            {"1e30", "1e30", over_bank, 100},
            {"blank 1 blank 2", " 1 2", {}, 88},
            {"1,5", "1,5", {}, 99},
            {"100", "100", {}, 0},
            {"2.9", "2.9", {}, 98},
            {"hex", "&H10", {}, 84},
        };
        // Every case runs once per turn, giving twenty-eight rows named such as "player, hex".
        for (bool player : {false, true})
            for (const Case& c : cases)
                QTest::addRow("%s, %s", player ? "player" : "bot", c.name)
                    << player << QString::fromUtf8(c.text) << c.message << c.bank_during;
    }
    void stake_texts()
    {
        QFETCH(bool, player);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(qint64, bank_during);
        TableFixture f;
        QVERIFY(f.between_bets_with_bank(100, player));
        f.answerer->texts.clear();
        f.saves.clear();
        const int deck_pos = f.position();
        // The first card hits: the bot's guess 5 in its turn, the player's 7 in theirs.
        f.bot_will_guess({5});
        // The card after the current position decides the bet at once, so one attempt settles it.
        f.lay_out(deck_pos + 1, {TableFixture::hit(player ? 7 : 5)});
        std::vector<QString> bank_announced;
        // Records the bank box text at each announcement, so what is checked is the bank shown
        // while the attempt runs, not the bank after it.
        QObject::connect(f.session.get(), &Session::announced,
                         [&f, &bank_announced] { bank_announced.push_back(f.bank_box()->text()); });
        auto place = [&f, player] {
            if (player)
                f.value_button(7);
            else
                f.okay();
        };
        f.sounds.clear();
        f.stake(text);
        place();
        QVERIFY(!f.answerer->texts.empty());
        if (message.isEmpty()) {
            // A player's hit pays back the stake and wins it, e.g. a stake of 16 ends at 116; a
            // bot's hit keeps the reduced bank.
            const std::int64_t stake = 100 - bank_during;
            QCOMPARE(bank_announced, std::vector<QString>{QStringLiteral("Bank:  %1").arg(bank_during)});
            QCOMPARE(f.answerer->texts, std::vector<QString>{player ? result(texts::kPlayerHit, 100 + stake)
                                                                    : result(texts::kLost, bank_during)});
            QCOMPARE(f.position(), deck_pos + 1);
            QCOMPARE(f.rules().side() == Side::player, player);
            return;
        }
        QCOMPARE(f.answerer->texts, std::vector<QString>{message});
        QVERIFY(bank_announced.empty());
        // The press of okay or the value button, the failure's alarm, then the okay that closes
        // the message.
        QCOMPARE(f.sounds, (std::vector<QString>{"button", "alarm", "button"}));
        QCOMPARE(f.rules().bank(), 100);
        QCOMPARE(f.bank_box()->text(), QStringLiteral("Bank:  100"));
        // A refused stake draws no card.
        QCOMPARE(f.position(), deck_pos);
        QCOMPARE(f.rules().side() == Side::player, player);
        QVERIFY(f.saves.empty());
        // Closing the message gives the inputs back: the same bet, corrected, goes through.
        QVERIFY(f.stake_box()->isEnabled());
        if (player)
            QVERIFY(f.values_enabled());
        else
            QVERIFY(f.stake_button()->isEnabled());
        f.answerer->texts.clear();
        // A valid stake through the same control proves the refusal left the bet ready: 110 after
        // the player's hit, 90 after the bot's.
        f.stake(QStringLiteral("10"));
        place();
        QCOMPARE(f.answerer->texts,
                 std::vector<QString>{player ? result(texts::kPlayerHit, 110) : result(texts::kLost, 90)});
    }

    void click_into_the_stake_box_empties_it()
    {
        TableFixture f;
        // The box holds "75" before the click, so an empty text afterwards shows the click cleared
        // it.
        f.stake("75");
        QTest::mouseClick(f.stake_box(), Qt::LeftButton);
        QCOMPARE(f.stake_box()->text(), QString());
    }

    void my_switch_names_values()
    {
        TableFixture f;
        f.window->view()->show_named_value(11);
        QCOMPARE(f.announcement_label()->text(), QStringLiteral("Валет"));
        f.window->view()->show_named_value(2);
        QCOMPARE(f.announcement_label()->text(), QStringLiteral("Двойка"));
        f.window->view()->show_named_value(13);
        QCOMPARE(f.announcement_label()->text(), QStringLiteral("Король"));
        // Values above 13 still name the king.
        f.window->view()->show_named_value(14);
        QCOMPARE(f.announcement_label()->text(), QStringLiteral("Король"));
        QCOMPARE(f.announcement_label()->palette().color(QPalette::WindowText), QColor(25, 25, 25));
    }

    // The message window goes as a message box does: Escape and the close box do what
    // «okay» does (its sound, then the table goes on), and it has no minimise or maximise box.
    void message_window_goes_as_okay_does_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("okay") << QStringLiteral("okay");
        QTest::newRow("Escape") << QStringLiteral("Escape");
        QTest::newRow("the close box") << QStringLiteral("close box");
    }

    void message_window_goes_as_okay_does()
    {
        QFETCH(QString, way);
        TableFixture f;
        const Qt::WindowFlags flags = f.message_window->windowFlags();
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(flags & Qt::WindowCloseButtonHint);

        QSignalSpy pressed(f.message_window, &MessageWindow::button_pressed);
        QSignalSpy finished(f.message_window, &QDialog::finished);
        bool tried = false;
        // Runs while the message is shown; the flag makes it act only on the first message.
        f.answerer->while_open = [&] {
            if (tried)
                return;
            tried = true;
            if (way == QLatin1String("Escape"))
                QTest::keyClick(f.message_window, Qt::Key_Escape);
            else if (way == QLatin1String("close box"))
                // What the window manager's close request becomes.
                f.message_window->close();
            else
                f.message_window->ok_button()->click();
            QVERIFY(!f.message_window->isVisible());
        };
        // An empty stake is refused in the bot's turn, so okay opens the message window.
        f.stake("");
        f.okay();
        QVERIFY(tried);
        QCOMPARE(pressed.count(), 1);
        QCOMPARE(finished.count(), 1);
        // Each of the three ways finishes the dialog as accepted, once, with one button_pressed
        // signal.
        QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
        QVERIFY(f.stake_box()->isEnabled());
    }
};

QTEST_MAIN(TestStakeInput)
#include "test_stake_input.moc"
