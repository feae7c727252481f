// «Итог на столе»: the results on a plate over the card, the reshuffle on the status line, the
// turn changing hands said, a spent bank's end with how the game went; and no window to close.
#include <QtTest>

#include "support/table_fixture.h"
#include "table/fitted_label.h"
#include "table/message_texts.h"
#include "ui/texts.h"

using namespace fortaklya;
using namespace fortaklya::testing;

namespace {

QString plate_text(const QString& headline, std::int64_t bank)
{
    return headline.trimmed() + QStringLiteral("\nВаш банк: ") + QString::number(bank);
}

// A word group as the table writes it, unbroken.
QString nbsp(QString text)
{
    return text.replace(u' ', QChar::Nbsp);
}

// Whether the label's text is drawn within its own box, in its font or a smaller one.
bool drawn_within(FittedLabel* label)
{
    const QRect box = label->text_box();
    return !box.isEmpty() && label->contentsRect().contains(box)
           && label->fitted_font().pointSizeF() <= label->font().pointSizeF();
}

} // namespace

class TestToldOnTable : public QObject {
    Q_OBJECT
private slots:
    // Bets of every outcome, a reshuffle and a spent bank: each told on the table, read there
    // until the next click goes on, and not one window opened.
    void an_evening_without_a_window()
    {
        TableFixture f;
        f.session->set_results_on_table(true);
        auto* plate = f.control<FittedLabel>(QStringLiteral("lbl_result"));
        auto* game_over = f.control<FittedLabel>(QStringLiteral("lbl_game_over"));
        auto* status = f.control<QLabel>(QStringLiteral("statusLine"));
        int opened = 0;
        QObject::connect(f.message_window, &QDialog::finished, [&opened] { ++opened; });

        // The bot hits at its second guess: the loss on the plate, over the card that decided it.
        f.bot_will_guess({4, 6});
        f.lay_out(2, {TableFixture::miss(4), TableFixture::hit(6)});
        f.stake(QStringLiteral("10"));
        f.okay();
        QVERIFY(plate->isVisible());
        QCOMPARE(plate->text(), plate_text(texts::kLost, 90));
        QCOMPARE(status->text(), QStringLiteral("Вы проиграли, сударь. Ваш банк: 90"));
        QVERIFY(f.card_picture()->picture_name() != QLatin1String("back"));
        QVERIFY(f.card_picture()->geometry().contains(plate->geometry()));
        QVERIFY(plate->geometry().top() > f.card_picture()->geometry().center().y());
        QCOMPARE(f.sounds.back(), QStringLiteral("ring"));
        QVERIFY(std::find(f.sounds.begin(), f.sounds.end(), QStringLiteral("beep")) != f.sounds.end());
        // The keyboard waits in the stake box: the next stake typed and Enter start the next bet.
        QCOMPARE(QApplication::focusWidget(), f.stake_box());

        // The deck runs out in the next bet, whose bot misses thirteen times: the reshuffle on
        // the status line, the win on the plate, then the hand-over said.
        f.move_to(46);
        f.bot_will_guess(TableFixture::thirteen_guesses());
        f.lay_out(47, {TableFixture::miss(2), TableFixture::miss(3)});
        std::vector<TableFixture::Want> rest;
        for (std::size_t i = 2; i < TableFixture::thirteen_guesses().size(); ++i)
            rest.push_back(TableFixture::miss(TableFixture::thirteen_guesses()[i]));
        f.after_reshuffle(rest);
        QStringList at_draws;
        bool plate_while_running = true;
        QObject::connect(f.session.get(), &Session::drawn, [&] {
            at_draws << status->text();
            plate_while_running = plate_while_running && plate->isVisible();
        });
        QTest::keyClicks(f.stake_box(), QStringLiteral("20"));
        QTest::keyClick(f.stake_box(), Qt::Key_Return);
        f.settle();
        QVERIFY(!plate_while_running);
        QCOMPARE(at_draws.value(2), QString(texts::kReshuffle));
        QCOMPARE(f.rules().bank(), 110);
        QCOMPARE(plate->text(), plate_text(texts::kBotMissedAll, 110));
        QCOMPARE(status->text(), QStringLiteral("Ход переходит к вам"));
        QVERIFY(f.values_shown());

        // The player's hit, then a bet of the whole bank lost at the thirteenth miss.
        f.lay_out(f.next_position(), {TableFixture::hit(7)});
        f.stake(QStringLiteral("10"));
        f.value_button(7);
        QCOMPARE(plate->text(), plate_text(texts::kPlayerHit, 120));
        std::vector<TableFixture::Want> misses(13, TableFixture::miss(5));
        f.lay_out(f.next_position(), misses);
        f.stake(QStringLiteral("120"));
        for (int miss = 0; miss < 13; ++miss) {
            f.value_button(5);
            QVERIFY(!plate->isVisible());
        }
        QCOMPARE(f.rules().bank(), 0);
        // The game's end on the card: the bets, the best bank, the time; «Заново» beneath.
        QVERIFY(game_over->isVisible());
        QVERIFY(!plate->isVisible());
        QVERIFY(game_over->text().startsWith(QString(texts::kGameOver)));
        QVERIFY(game_over->text().contains(nbsp(QStringLiteral("Ставок: 4\n"))));
        QVERIFY(game_over->text().contains(nbsp(QStringLiteral("Лучший банк: 120\n"))));
        QVERIFY(game_over->text().contains(nbsp(QStringLiteral("В игре: 0 мин"))));
        QVERIFY(game_over->text().endsWith(QStringLiteral("«Заново» начнет новую игру")));
        QVERIFY(drawn_within(game_over));
        QVERIFY(f.card_picture()->geometry().contains(game_over->geometry()));
        QVERIFY(status->text().startsWith(QString(texts::kGameOver)));
        QVERIFY(f.new_game_button()->isVisible());
        QCOMPARE(QApplication::focusWidget(), f.new_game_button());

        QCOMPARE(opened, 0);
        QVERIFY(f.answerer->texts.empty());
        // «Заново» clears the card.
        f.new_game_button()->click();
        QVERIFY(!game_over->isVisible());
        QVERIFY(!plate->isVisible());
        QCOMPARE(f.rules().bank(), kStartingBank);
    }

    // The message window stays the default; the hand-over is said there too, once it is closed.
    void the_hand_over_is_said_in_the_window_mode_too_data()
    {
        QTest::addColumn<bool>("to_player");
        QTest::newRow("to the player") << true;
        QTest::newRow("to the bot") << false;
    }
    void the_hand_over_is_said_in_the_window_mode_too()
    {
        QFETCH(bool, to_player);
        TableFixture f;
        QVERIFY(!f.session->results_on_table());
        auto* status = f.control<QLabel>(QStringLiteral("statusLine"));
        QVERIFY(f.hand_turn_to_player());
        QCOMPARE(f.answerer->texts.size(), std::size_t(1));
        QCOMPARE(status->text(), QStringLiteral("Ход переходит к вам"));
        if (to_player)
            return;
        f.lay_out(f.next_position(), std::vector<TableFixture::Want>(13, TableFixture::miss(9)));
        f.stake(QStringLiteral("10"));
        for (int miss = 0; miss < 13; ++miss)
            f.value_button(9);
        QCOMPARE(f.answerer->texts.back(), QString(texts::kLost) + QStringLiteral("\n Ваш банк: 100"));
        QCOMPARE(status->text(), QStringLiteral("Ход переходит к боту"));
        QVERIFY(!f.control<FittedLabel>(QStringLiteral("lbl_result"))->isVisible());
    }

    // The longest results fit their plate, and the game over its card, in either language's
    // words, at every bank.
    void the_plates_hold_the_longest_texts()
    {
        TableFixture f;
        auto* plate = f.control<FittedLabel>(QStringLiteral("lbl_result"));
        auto* game_over = f.control<FittedLabel>(QStringLiteral("lbl_game_over"));
        f.session->set_results_on_table(true);
        f.rules().new_game(4'000'000'000);
        f.session->show_counts();
        f.bot_will_guess(TableFixture::thirteen_guesses());
        f.lay_out(f.next_position(), TableFixture::cards_for(TableFixture::thirteen_guesses(), 0));
        f.stake(QStringLiteral("4000000000"));
        f.okay();
        QCOMPARE(plate->text(), plate_text(texts::kBotMissedAll, 8'000'000'000));
        QVERIFY(drawn_within(plate));
        plate->setText(QStringLiteral("Поздравляем, Вы угадали карту!\nВаш банк: 9223372036854775807"));
        QVERIFY(drawn_within(plate));
        game_over->setText(game_over_text({12345, 9'223'372'036'854'775'807, 400'000}));
        game_over->show();
        QVERIFY(drawn_within(game_over));
    }
};

QTEST_MAIN(TestToldOnTable)
#include "test_told_on_table.moc"
