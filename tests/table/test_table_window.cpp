#include <QAccessible>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>
#include <algorithm>
#include <optional>

#include "support/table_fixture.h"
#include "table/bet_cards_strip.h"
#include "table/fitted_label.h"
#include "table/message_texts.h"
#include "table/message_window.h"
#include "ui/scale.h"
#include "ui/texts.h"
#include "ui/translation.h"

using namespace fortaklya;
using namespace fortaklya::testing;

class TestTableWindow : public QObject {
    Q_OBJECT
private slots:
    void load_prepares_the_table()
    {
        TableFixture f;
        QCOMPARE(f.rules().bank(), 100);
        QCOMPARE(f.position(), 1);
        QCOMPARE(f.rules().attempts_counted(), 0);
        QVERIFY(f.rules().side() == Side::bot);
        // The deck is built and shuffled: every card once, no longer in the built order.
        Deck built;
        cards_construct(built);
        QCOMPARE(f.deck()[0], std::string());
        QVERIFY(f.deck() != built);
        QVERIFY(std::is_permutation(f.deck().begin() + 1, f.deck().end(), built.begin() + 1));
        QVERIFY(!f.new_game_action()->isEnabled());
        QVERIFY(f.values_hidden());
        for (int i = 0; i < 6; ++i)
            QVERIFY(f.cross_line(i)->isHidden());
        QCOMPARE(f.stake_box()->text(), QStringLiteral("ставка"));
        QCOMPARE(f.announcement_label()->text(), QStringLiteral("Let's Play"));
        QCOMPARE(f.card_picture()->picture_name(), QStringLiteral("back"));
        QCOMPARE(f.bank_box()->text(), QStringLiteral("Bank:  100"));
        QCOMPARE(f.attempt_label()->text(), QStringLiteral("Карта № 1"));
        QCOMPARE(f.window->windowTitle(), QStringLiteral("Фортакля ()"));
        // The load asks for the ring and then the shuffle.
        QCOMPARE(f.sounds, (std::vector<QString>{"ring", "shuffle"}));
    }

    void every_control_has_its_name()
    {
        TableFixture f;
        QStringList names{"img_card", "lbl_num", "Label1", "Label2", "txt_rate", "cmd_rate_accept", "txt_bank"};
        for (int i = 0; i < 6; ++i)
            names << QStringLiteral("Line1(%1)").arg(i);
        for (int i = 0; i < 12; ++i)
            names << QStringLiteral("Command2(%1)").arg(i);
        for (const QString& name : names)
            QVERIFY2(f.window->findChild<QWidget*>(name), qPrintable(name));
        for (const char* name : {"New_Game", "ten", "Exit", "sounds", "music", "Rules", "Autors"})
            QVERIFY2(f.window->findChild<QAction*>(name), name);
        QCOMPARE(f.window->objectName(), QStringLiteral("Form2"));
        QCOMPARE(f.window->findChild<QAction*>("Exit")->shortcut(), QKeySequence("Ctrl+X"));
        QCOMPARE(f.window->findChild<QAction*>("Rules")->shortcut(), QKeySequence("F1"));
        QVERIFY(f.window->sounds_action()->isCheckable() && f.window->music_action()->isCheckable());
        QCOMPARE(f.window->centralWidget()->size(), QSize(350, 405));
        QCOMPARE(f.card_picture()->geometry(), QRect(104, 56, 153, 201));
        QCOMPARE(f.value_control(11)->geometry(), QRect(240, 336, 73, 25));
    }

    // Every message, in either language and with a long bank, keeps inside the paper's
    // inner frame (drawn 9 pixels in from the window's edges), whole.
    void messages_keep_inside_the_paper_frame_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<int>("tell");
        for (const bool english : {false, true})
            for (const Tell tell : {Tell::stake_not_positive, Tell::stake_over_bank, Tell::reshuffle, Tell::player_hit,
                                    Tell::bot_missed_all, Tell::lost})
                QTest::addRow("%s %d", english ? "en" : "ru", int(tell)) << english << int(tell);
    }
    void messages_keep_inside_the_paper_frame()
    {
        QFETCH(bool, english);
        QFETCH(int, tell);
        std::optional<Translations> translations;
        if (english)
            translations.emplace(Language::english);
        MessageWindow window;
        window.show_message(message_text(Message{Tell(tell), 1234567}));
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QLabel* label = window.text_label();
        const int frame = 10;
        QVERIFY(label->geometry().left() >= frame);
        QVERIFY(label->geometry().right() < window.width() - frame);
        const QRect needed = label->fontMetrics().boundingRect(
            label->contentsRect(), int(label->alignment()) | Qt::TextWordWrap, label->text());
        QVERIFY2(
            label->contentsRect().contains(needed),
            qPrintable(QStringLiteral("%1: needs %2x%3").arg(label->text()).arg(needed.width()).arg(needed.height())));
        const QString dir = qEnvironmentVariable("FORTAKLYA_GRAB_DIR");
        if (!dir.isEmpty())
            window.grab().save(
                QDir(dir).filePath(QStringLiteral("message-%1-%2.png").arg(english ? "en" : "ru").arg(tell)));
        window.done(QDialog::Accepted);
    }

    // The cross keeps to the card it crosses out, its round ends included, and the card's
    // corners are rounded off, so no dark square of its picture shows on the cloth.
    void the_cross_and_the_corners_keep_to_the_card()
    {
        TableFixture f;
        const QRectF card = f.card_picture()->geometry();
        const double half_pen = 2.5;
        for (int i = 0; i < 6; ++i) {
            const QLineF drawn = f.cross_line(i)->drawn();
            QVERIFY(drawn.length() > 50);
            for (const QPointF& end : {drawn.p1(), drawn.p2()})
                QVERIFY2(card.adjusted(half_pen, half_pen, -half_pen, -half_pen).contains(end),
                         qPrintable(QStringLiteral("Line1(%1) ends at %2, %3").arg(i).arg(end.x()).arg(end.y())));
        }
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        // The card alone, over nothing.
        QImage shown(f.card_picture()->size(), QImage::Format_ARGB32_Premultiplied);
        shown.fill(Qt::transparent);
        f.card_picture()->render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);
        // A corner pixel is left to what lies under the card; the middle of an edge is card.
        QCOMPARE(qAlpha(shown.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(shown.pixel(shown.width() - 1, shown.height() - 1)), 0);
        QCOMPARE(qAlpha(shown.pixel(shown.width() / 2, 1)), 255);
    }

    // Screen readers read buttons and menu items by their captions, text boxes by their
    // names, and the labels' own texts.
    void controls_speak_to_assistive_technology()
    {
        TableFixture f;
        auto name = [](QObject* object) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(object);
            return a ? a->text(QAccessible::Name) : QString();
        };
        QCOMPARE(name(f.stake_button()), QStringLiteral("okay"));
        QCOMPARE(name(f.value_control(9)), QStringLiteral("Валет"));
        QVERIFY(!name(f.stake_box()).isEmpty());
        QVERIFY(!name(f.bank_box()).isEmpty());
        for (QLabel* label : f.window->findChildren<QLabel*>()) {
            QVERIFY2(label->accessibleName().isEmpty(), qPrintable(label->objectName()));
            QCOMPARE(name(label), label->text());
        }
        QCOMPARE(name(f.attempt_label()), QStringLiteral("Карта № 1"));
        QCOMPARE(name(f.message_window->ok_button()), QStringLiteral("okay"));
    }

    // The card is named as it shows, face down or up. The status line says the guess, the
    // card and the result, and screen readers read it as its name.
    void the_card_and_the_status_line_speak()
    {
        TableFixture f;
        auto name = [](QObject* object) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(object);
            return a ? a->text(QAccessible::Name) : QString();
        };
        QCOMPARE(name(f.card_picture()), QStringLiteral("Рубашка"));
        auto* status = f.control<QLabel>(QStringLiteral("statusLine"));
        QCOMPARE(name(status), QStringLiteral("Угадывает бот"));

        // The bot names a 5 against the queen of spades: a miss, then a hit on the 6 of hearts.
        f.bot_will_guess({5, 6});
        QVERIFY(f.rules().dealer().stack_next({"12_1", "6_3"}));
        QStringList said;
        QStringList card_names;
        QObject::connect(f.session.get(), &Session::drawn, [&] { said << status->text(); });
        QObject::connect(f.session.get(), &Session::announced, [&] {
            said << status->text();
            card_names << name(f.card_picture());
        });
        f.answerer->while_open = [&] { said << status->text(); };
        f.stake(QStringLiteral("10"));
        f.okay();
        // Before each guess the card lies face down; the last one stays face up.
        QCOMPARE(card_names, (QStringList{"Рубашка", "Рубашка"}));
        QCOMPARE(name(f.card_picture()), QStringLiteral("Шестерка червей"));
        QCOMPARE(said, (QStringList{"Угадывает бот", "Бот называет: Пятерка", "Открыта: Дама пик",
                                    "Бот называет: Шестерка", "Вы проиграли, сударь. Ваш банк: 90"}));
        QCOMPARE(name(status), QStringLiteral("Вы проиграли, сударь. Ваш банк: 90"));
        QVERIFY(status->accessibleName().isEmpty());

        // The bet's cards read as a list, the miss said so.
        auto* strip = f.control<QWidget>(QStringLiteral("bet_cards"));
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(strip);
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->childCount(), 2);
        QCOMPARE(list->child(0)->role(), QAccessible::ListItem);
        QCOMPARE(list->child(0)->text(QAccessible::Name), QStringLiteral("Дама пик, мимо"));
        QCOMPARE(list->child(1)->text(QAccessible::Name), QStringLiteral("Шестерка червей"));
    }

    // Assistive technology hears each new name of the card and of the status line. Qt
    // passes events on only while a screen reader's bridge is active (AT-SPI on a desktop
    // session): elsewhere, as offscreen, there is nothing to hear and the check is skipped.
    // Run by hand with an AT-SPI bus: see docs/architecture.md, "What the table tells".
    void changes_are_heard()
    {
        static std::vector<std::pair<QObject*, QString>> heard;
        heard.clear();
        QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
            if (event->type() == QAccessible::NameChanged) {
                QAccessibleInterface* a = event->accessibleInterface();
                heard.emplace_back(event->object(), a ? a->text(QAccessible::Name) : QString());
            }
        });
        struct Restore {
            ~Restore() { QAccessible::installUpdateHandler(nullptr); }
        } restore;
        TableFixture f;
        // On X11 with an AT-SPI bus Qt's bridge comes up from the event loop.
        if (QGuiApplication::platformName() != QLatin1String("offscreen"))
            (void)QTest::qWaitFor([] { return QAccessible::isActive(); }, 3000);
        if (!QAccessible::isActive())
            QSKIP("no accessibility bridge is active on this platform");
        // What the bet changes, from here on.
        heard.clear();
        f.bot_will_guess({5, 6});
        QVERIFY(f.rules().dealer().stack_next({"12_1", "6_3"}));
        f.stake(QStringLiteral("10"));
        f.okay();
        auto* status = f.control<QLabel>(QStringLiteral("statusLine"));
        QStringList card, line;
        for (const auto& [from, text] : heard) {
            if (from == f.card_picture())
                card << text;
            if (from == status)
                line << text;
        }
        QCOMPARE(card, (QStringList{"Дама пик", "Рубашка", "Шестерка червей"}));
        QCOMPARE(line, (QStringList{"Бот называет: Пятерка", "Открыта: Дама пик", "Бот называет: Шестерка",
                                    "Открыта: Шестерка червей", "Вы проиграли, сударь. Ваш банк: 90"}));
    }

    // The strip holds the cards of the bet under way, crossed where they missed, and starts
    // again with the next bet; the turn it passes to is said in the status line.
    void the_bet_cards_beside_the_card()
    {
        TableFixture f;
        auto* strip = f.control<QWidget>(QStringLiteral("bet_cards"));
        QCOMPARE(strip->geometry(), QRect(4, 56, 96, 201));
        QVERIFY(strip->geometry().right() < f.card_picture()->geometry().left());
        QVERIFY(f.hand_turn_to_player());
        const QList<BetCard*> cards = strip->findChildren<BetCard*>();
        QCOMPARE(cards.size(), 13);
        for (BetCard* card : cards) {
            QVERIFY(card->missed());
            QVERIFY(strip->rect().contains(card->geometry()));
        }
        // The turn changing hands is said once the bet is told.
        QCOMPARE(f.control<QLabel>(QStringLiteral("statusLine"))->text(), QStringLiteral("Ход переходит к вам"));
        // The player's bet: one card at each click, the strip cleared at its first.
        f.lay_out(f.next_position(), {TableFixture::miss(7), TableFixture::hit(7)});
        f.stake(QStringLiteral("10"));
        f.value_button(7);
        QCOMPARE(strip->findChildren<BetCard*>().size(), 1);
        f.value_button(7);
        const QList<BetCard*> now = strip->findChildren<BetCard*>();
        QCOMPARE(now.size(), 2);
        QVERIFY(now[0]->missed() && !now[1]->missed());
        QVERIFY(now[0]->geometry().left() < now[1]->geometry().left());
        f.window->findChild<QAction*>(QStringLiteral("New_Game"))->setEnabled(true);
        f.new_game_action()->trigger();
        QCOMPARE(strip->findChildren<BetCard*>().size(), 0);
    }

    // «Темп» shows one pace of three; choosing one, from the menu or by its key, asks the
    // session, which owns it, and the mark follows the session's pace.
    void pace_menu()
    {
        TableFixture f;
        auto* as_is = f.window->findChild<QAction*>(QStringLiteral("pace_as_is"));
        auto* quick = f.window->findChild<QAction*>(QStringLiteral("pace_quick"));
        QVERIFY(as_is && quick && f.window->findChild<QAction*>(QStringLiteral("pace_brisk")));
        QVERIFY(as_is->isChecked() && !quick->isChecked());
        QCOMPARE(quick->text(), QStringLiteral("&Шустро"));
        std::vector<Pace> asked;
        QObject::connect(f.session.get(), &Session::pace_changed, [&](Pace pace) { asked.push_back(pace); });
        quick->trigger();
        QCOMPARE(asked, std::vector<Pace>{Pace::quick});
        QCOMPARE(f.session->pace(), Pace::quick);
        QVERIFY(!as_is->isChecked() && quick->isChecked());
        f.session->set_pace(Pace::as_is);
        QVERIFY(as_is->isChecked() && !quick->isChecked());

        // Each pace has its key, with the stake box holding the keyboard.
        QApplication::setActiveWindow(f.window.get());
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        f.stake_box()->setFocus();
        QTest::keyClick(f.stake_box(), Qt::Key_2, Qt::ControlModifier);
        QCOMPARE(f.session->pace(), Pace::brisk);
        QTest::keyClick(f.stake_box(), Qt::Key_3, Qt::ControlModifier);
        QCOMPARE(f.session->pace(), Pace::quick);
        QTest::keyClick(f.stake_box(), Qt::Key_1, Qt::ControlModifier);
        QCOMPARE(f.session->pace(), Pace::as_is);
        QVERIFY(as_is->isChecked());
        QCOMPARE(f.stake_box()->text(), QStringLiteral("ставка"));
    }

    // Esc in a turn, or a click on the card, ends it at its result; Esc between turns
    // leaves full screen.
    void esc_and_a_click_on_the_card_skip_to_the_result_data()
    {
        QTest::addColumn<bool>("by_click");
        QTest::newRow("Esc") << false;
        QTest::newRow("click on the card") << true;
    }
    void esc_and_a_click_on_the_card_skip_to_the_result()
    {
        QFETCH(bool, by_click);
        TableFixture f;
        f.bot_will_guess(TableFixture::thirteen_guesses());
        f.lay_out(f.next_position(), TableFixture::cards_for(TableFixture::thirteen_guesses(), 0));
        f.rules(); // as laid out
        TableWindow& window = *f.window;
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        int announced = 0;
        QObject::connect(f.session.get(), &Session::announced, [&] {
            if (++announced != 2)
                return;
            QTimer::singleShot(0, &window, [&] {
                if (by_click)
                    QTest::mouseClick(f.table_surface(), Qt::LeftButton, {}, f.card_picture()->geometry().center());
                else
                    QTest::keyClick(&window, Qt::Key_Escape);
            });
        });
        f.session->set_pace(Pace::as_is);
        f.stake(QStringLiteral("10"));
        f.okay();
        QCOMPARE(f.rules().bank(), 110);
        QCOMPARE(f.answerer->texts.back(), QStringLiteral("Поздравляю, Вы выиграли \n Ваш банк: 110"));
        // Only the first card was heard turned up; the win was heard.
        QCOMPARE(std::count(f.sounds.begin(), f.sounds.end(), QStringLiteral("card")), qsizetype(1));
        QVERIFY(std::find(f.sounds.begin(), f.sounds.end(), QStringLiteral("win")) != f.sounds.end());
        QCOMPARE(f.control<QWidget>(QStringLiteral("bet_cards"))->findChildren<BetCard*>().size(), 13);
    }

    void esc_between_turns_leaves_full_screen()
    {
        TableFixture f;
        f.window->showFullScreen();
        QTRY_VERIFY(f.window->isFullScreen());
        QTest::keyClick(f.window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!f.window->isFullScreen());
        QVERIFY(!f.turn_running);
    }

    void redraw_data()
    {
        // Stakes of the whole bank: the bank shown is 0 while a bet runs.
        QTest::addColumn<bool>("player_turn");
        QTest::addColumn<int>("stake"); // 0: between bets
        QTest::addColumn<int>("misses");
        QTest::addColumn<QString>("label1");
        QTest::addColumn<QString>("label2");
        QTest::addColumn<QString>("bank");
        QTest::addColumn<bool>("ring");
        QTest::newRow("bot, between bets") << false << 0 << 0 << "Угадывает бот"
                                           << "Карта № 1"
                                           << "Bank:  100" << true;
        QTest::newRow("bot, attempt 7") << false << 100 << 6 << "Угадывает бот"
                                        << "Карта № 7"
                                        << "Bank:  0" << false;
        QTest::newRow("player, between bets") << true << 0 << 0 << "Угадывает игрок"
                                              << "Карта № 1"
                                              << "Bank:  110" << true;
        QTest::newRow("player, after 4 misses") << true << 110 << 4 << "Угадывает игрок"
                                                << "Карта № 5"
                                                << "Bank:  0" << false;
    }
    void redraw()
    {
        QFETCH(bool, player_turn);
        QFETCH(int, stake);
        QFETCH(int, misses);
        QFETCH(QString, label1);
        QFETCH(QString, label2);
        QFETCH(QString, bank);
        QFETCH(bool, ring);
        TableFixture f;
        // The rules are brought to the moment by hand: 1 names no card, so it always misses.
        Game& game = f.rules();
        auto miss = [&game](int times) {
            for (int i = 0; i < times; ++i) {
                QVERIFY(game.begin_attempt());
                QCOMPARE(game.judge(1).hit, false);
            }
        };
        if (player_turn) {
            QCOMPARE(game.take_stake(10), StakeVerdict::taken);
            miss(13);
            QVERIFY(game.finish_bet().turn_passed);
        }
        if (stake > 0) {
            QCOMPARE(game.take_stake(stake), StakeVerdict::taken);
            miss(misses);
            // The bot's attempt under way is counted once its card is drawn.
            if (!player_turn)
                QVERIFY(game.begin_attempt());
        }
        f.session->seat(QStringLiteral("  "));
        f.sounds.clear();
        f.session->show_counts();
        QCOMPARE(f.turn_label()->text(), label1);
        QCOMPARE(f.attempt_label()->text(), label2);
        QCOMPARE(f.bank_box()->text(), bank);
        QCOMPARE(f.window->windowTitle(), QStringLiteral("Фортакля (  )"));
        QCOMPARE(f.sounds == std::vector<QString>{"ring"}, ring);
        QCOMPARE(f.sounds.empty(), !ring);
    }

    void new_game_resets_the_table()
    {
        TableFixture f;
        // Lose everything: the whole bank on a bot's bet that hits at once.
        f.bot_will_guess({5, 9});
        f.lay_out(2, {TableFixture::hit(5)});
        f.stake("100");
        f.okay();
        QCOMPARE(f.rules().bank(), 0);
        auto* status = f.control<QLabel>(QStringLiteral("statusLine"));
        auto* strip = f.control<BetCardsStrip>(QStringLiteral("bet_cards"));
        // The game's end is said, and shown over the card until «Заново».
        QVERIFY(status->text().startsWith(QStringLiteral("Банк пуст, игра окончена. Ставок:\u00a01")));
        auto* game_over = f.control<QLabel>(QStringLiteral("lbl_game_over"));
        QVERIFY(game_over->isVisible());
        QVERIFY(f.card_picture()->picture_name() != QLatin1String("back"));
        QVERIFY(QAccessible::queryAccessibleInterface(strip)->childCount() > 0);
        QVERIFY(f.new_game_action()->isEnabled());
        f.stake_box()->setText("55");
        const Deck before = f.deck();
        f.sounds.clear();

        f.new_game_action()->trigger();
        QVERIFY(!f.new_game_action()->isEnabled());
        QCOMPARE(f.rules().bank(), 100);
        QCOMPARE(f.position(), 1);
        QCOMPARE(f.rules().attempts_counted(), 0);
        QVERIFY(f.rules().side() == Side::bot);
        QCOMPARE(f.stake_box()->text(), QStringLiteral("ставка"));
        QCOMPARE(f.bank_box()->text(), QStringLiteral("Bank:  100"));
        QCOMPARE(f.turn_label()->text(), QStringLiteral("Угадывает бот"));
        QVERIFY(f.values_hidden());
        for (int i = 0; i < 6; ++i)
            QVERIFY(f.cross_line(i)->isHidden());
        // A fresh table: the status line says so, the card lies face down, no bet's cards.
        QCOMPARE(status->text(), QStringLiteral("Началась новая игра. Ваш банк: 100"));
        QVERIFY(!game_over->isVisible());
        QCOMPARE(f.card_picture()->picture_name(), QStringLiteral("back"));
        QCOMPARE(f.card_picture()->accessibleName(), QStringLiteral("Рубашка"));
        QCOMPARE(QAccessible::queryAccessibleInterface(strip)->childCount(), 0);
        QVERIFY(f.deck() != before);
        QCOMPARE(f.sounds, (std::vector<QString>{"button", "shuffle", "ring"}));
        // The first card after a new game comes from position 2.
        f.lay_out(2, {TableFixture::hit(9)});
        f.stake("10");
        f.okay();
        QCOMPARE(f.position(), 2);
        QCOMPARE(f.drawn_card(), QString::fromStdString(f.deck()[2]));
    }

    // However the window is sized, the table keeps its proportions and fills it, centred,
    // and every control keeps its place on the table: each edge lies at the same fraction of
    // the table's rect as in the layout, within a pixel. Fonts and the card's pixels follow.
    void resized_the_table_keeps_its_places_data()
    {
        QTest::addColumn<QSize>("client"); // the area under the menu bar
        QTest::addColumn<double>("factor");
        QTest::newRow("the layout's own size") << QSize(350, 405) << 1.0;
        QTest::newRow("wide: held by the height, cloth left and right") << QSize(1000, 607) << 607.0 / 405;
        QTest::newRow("tall: held by the width, cloth above and below") << QSize(500, 900) << 500.0 / 350;
        QTest::newRow("smaller than the layout") << QSize(280, 330) << 280.0 / 350;
    }
    void resized_the_table_keeps_its_places()
    {
        QFETCH(QSize, client);
        QFETCH(double, factor);
        TableFixture f;
        Stage* stage = f.window->stage();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        const QList<QWidget*> controls{f.card_picture(),   f.announcement_label(), f.turn_label(),
                                       f.attempt_label(),  f.stake_box(),          f.stake_button(),
                                       f.value_control(0), f.value_control(9),     f.value_control(11),
                                       f.bank_box(),       f.cross_line(0),        f.cross_line(5)};
        QList<QRect> layout;
        for (QWidget* control : controls)
            layout << control->geometry();
        QCOMPARE(stage->factor(), 1.0);

        f.window->resize(client + QSize(0, f.window->menuBar()->height()));
        QTRY_COMPARE(stage->size(), client);
        QVERIFY(qAbs(stage->factor() - factor) < 1e-9);
        const QRect table = stage->content_rect();
        // Proportions kept, one side filled, the other centred with the cloth around.
        QVERIFY(qAbs(table.width() - 350 * factor) <= 1 && qAbs(table.height() - 405 * factor) <= 1);
        QVERIFY(table.width() == client.width() || table.height() == client.height());
        QVERIFY(qAbs(table.left() - (client.width() - table.right() - 1)) <= 1);
        QVERIFY(qAbs(table.top() - (client.height() - table.bottom() - 1)) <= 1);
        QCOMPARE(f.card_picture()->parentWidget()->geometry(), table);
        for (qsizetype i = 0; i < controls.size(); ++i) {
            const QRect now = controls[i]->geometry();
            const QRect was = layout[i];
            for (auto [at, expected] : {std::pair{now.left(), was.left() * table.width() / 350.0},
                                        std::pair{now.right() + 1, (was.right() + 1) * table.width() / 350.0},
                                        std::pair{now.top(), was.top() * table.height() / 405.0},
                                        std::pair{now.bottom() + 1, (was.bottom() + 1) * table.height() / 405.0}})
                QVERIFY2(qAbs(at - expected) <= 1, qPrintable(controls[i]->objectName()));
        }
        QCOMPARE(f.stake_box()->font().pointSizeF(), 12 * factor);
        QCOMPARE(f.announcement_label()->font().pointSizeF(), 20.25 * factor);
        // The card is decoded from its picture at the pixels it now covers: sharp at any size.
        QCOMPARE(f.card_picture()->picture().size(), f.card_picture()->size() * f.card_picture()->devicePixelRatioF());
        // The cloth reaches the corners, margins included.
        const QImage shown = stage->grab().toImage();
        for (QPoint corner : {QPoint(0, 0), QPoint(shown.width() - 1, shown.height() - 1)})
            QVERIFY(shown.pixelColor(corner).alpha() == 255);

        // Back at the layout's size, everything is where it was built.
        f.window->resize(QSize(350, 405 + f.window->menuBar()->height()));
        QTRY_COMPARE(stage->size(), QSize(350, 405));
        for (qsizetype i = 0; i < controls.size(); ++i)
            QCOMPARE(controls[i]->geometry(), layout[i]);
    }

    // The place told names the ten it is in; all time's is the top ten as it always was.
    void the_place_names_its_ten_data()
    {
        QTest::addColumn<Period>("period");
        QTest::addColumn<QString>("told");
        QTest::newRow("all time") << Period::all_time << "Вы в горячей десятке: 3-е место";
        QTest::newRow("the week") << Period::week << "Вы в десятке недели: 3-е место";
        QTest::newRow("today") << Period::today << "Вы в десятке дня: 3-е место";
    }
    void the_place_names_its_ten()
    {
        QFETCH(Period, period);
        QFETCH(QString, told);
        TableFixture f;
        f.window->view()->show_record_place(period, 3);
        QCOMPARE(f.control<FittedLabel>(QStringLiteral("lbl_record_place"))->text(), told);
    }

    // Every text keeps to a box of its own at every size: the record's place, the status
    // line, the turn and the card number never overlap, the guess lies inside the card,
    // and each is drawn within its box (long names and long lines in smaller type).
    void texts_keep_to_their_boxes_data()
    {
        QTest::addColumn<QSize>("client"); // the area under the menu bar
        QTest::newRow("the layout's own size") << QSize(350, 405);
        QTest::newRow("half") << QSize(175, 203);
        QTest::newRow("wide") << QSize(1000, 607);
        QTest::newRow("tall") << QSize(500, 900);
        QTest::newRow("twice and a half") << QSize(875, 1013);
    }
    void texts_keep_to_their_boxes()
    {
        QFETCH(QSize, client);
        TableFixture f;
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        f.window->resize(client + QSize(0, f.window->menuBar()->height()));
        QTRY_COMPARE(f.window->stage()->size(), client);
        f.window->view()->show_record_place(Period::all_time, 4);
        auto* place = f.control<FittedLabel>(QStringLiteral("lbl_record_place"));
        auto* status = f.control<FittedLabel>(QStringLiteral("statusLine"));
        auto* turn = f.control<FittedLabel>(QStringLiteral("Label1"));
        auto* number = f.control<FittedLabel>(QStringLiteral("Label2"));
        auto* guess = f.control<FittedLabel>(QStringLiteral("lbl_num"));
        QVERIFY(place->isVisible());
        number->setText(QStringLiteral("Карта № 13"));

        const QList<QWidget*> others{status, turn, number, f.card_picture(),
                                     f.control<QWidget>(QStringLiteral("bet_cards"))};
        for (QWidget* other : others)
            QVERIFY2(!place->geometry().intersects(other->geometry()), qPrintable(other->objectName()));
        QVERIFY(!status->geometry().intersects(turn->geometry()));
        QVERIFY(!turn->geometry().intersects(number->geometry()));

        auto drawn_within = [](FittedLabel* label) {
            const QRect box = label->text_box();
            return !box.isEmpty() && label->contentsRect().contains(box)
                   && label->fitted_font().pointSizeF() <= label->font().pointSizeF();
        };
        // The longest lines the status line is given, and the place.
        for (const QString& line : {QStringLiteral("Поздравляю, Вы выиграли. Ваш банк: 1 000 000 000"),
                                    QString(texts::kReshuffle), QStringLiteral("Открыта: Шестерка червей")}) {
            status->setText(line);
            QVERIFY2(drawn_within(status), qPrintable(line));
        }
        for (FittedLabel* label : {place, turn, number})
            QVERIFY2(drawn_within(label), qPrintable(label->objectName()));

        // Every name the bot may say, inside the card, on its light plate.
        QVERIFY(f.card_picture()->geometry().contains(guess->geometry()));
        double longest = 0;
        for (int value = 2; value <= 13; ++value) {
            f.window->view()->show_named_value(value);
            QVERIFY2(drawn_within(guess), qPrintable(guess->text()));
            QVERIFY(guess->look() == FittedLabel::Look::plate);
            longest = std::max(longest, QFontMetricsF(guess->fitted_font()).horizontalAdvance(guess->text()));
        }
        QVERIFY(longest <= guess->width());
        f.window->view()->show_named_value(4);
        QCOMPARE(guess->text(), QStringLiteral("Четверка"));
        const QImage shown = guess->parentWidget()->grab(guess->geometry()).toImage();
        const QRect box = guess->text_box();
        // The plate shows around the letters: light just left of the text's box.
        const QColor plate = shown.pixelColor(box.left() - 1, box.center().y());
        QVERIFY2(plate.lightness() > 200, qPrintable(plate.name()));
    }

    // F11 fills the screen with the table and gives the window back as it was.
    void full_screen_and_back()
    {
        TableFixture f;
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        const QSize before = f.window->size();
        QAction* full_screen = f.window->findChild<QAction*>(QStringLiteral("full_screen"));
        QVERIFY(full_screen);
        QCOMPARE(full_screen->shortcut(), QKeySequence(Qt::Key_F11));
        full_screen->trigger();
        QTRY_VERIFY(f.window->isFullScreen());
        QTRY_COMPARE(f.window->size(), f.window->screen()->geometry().size());
        QVERIFY(full_screen->isChecked());
        QVERIFY(f.window->stage()->factor() > 1);
        full_screen->trigger();
        QTRY_VERIFY(!f.window->isFullScreen());
        QTRY_COMPARE(f.window->size(), before);
        QVERIFY(!full_screen->isChecked());
        QCOMPARE(f.window->stage()->factor(), 1.0);
    }

    // A menu opened by the mouse or by its Alt key and closed with Esc gives the keyboard
    // back: a typed stake goes to the stake box, not to the menu bar, whose Enter would open
    // the menu again.
    void the_keyboard_is_back_after_a_menu_closes_data()
    {
        QTest::addColumn<bool>("by_alt_key");
        QTest::newRow("mouse") << false;
        QTest::newRow("Alt+З") << true;
    }
    void the_keyboard_is_back_after_a_menu_closes()
    {
        QFETCH(bool, by_alt_key);
        TableFixture f;
        QApplication::setActiveWindow(f.window.get());
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        QLineEdit* stake_box = f.stake_box();
        stake_box->clear();
        stake_box->setFocus();
        QCOMPARE(QApplication::focusWidget(), stake_box);
        QMenuBar* bar = f.window->menuBar();
        QMenu* options = f.window->findChild<QMenu*>(QStringLiteral("Options"));
        QVERIFY(options);
        if (by_alt_key) {
            // A Cyrillic key, which QTest::keyClick cannot spell; sent, it meets the shortcuts first.
            QKeyEvent alt_key(QEvent::KeyPress, QChar(u'З').unicode(), Qt::AltModifier, QStringLiteral("з"));
            QApplication::sendEvent(stake_box, &alt_key);
        } else
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(options->menuAction()).center());
        QTRY_VERIFY(options->isVisible());
        QTest::keyClick(options, Qt::Key_Escape);
        QTRY_VERIFY(!options->isVisible());
        // Offscreen, a closed popup does not hand activation back as a window manager does.
        QApplication::setActiveWindow(f.window.get());
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        QTRY_COMPARE(f.window->focusWidget(), stake_box);
        QTest::keyClicks(f.window->focusWidget(), QStringLiteral("10"));
        QCOMPARE(stake_box->text(), QStringLiteral("10"));
        QTest::keyClick(f.window->focusWidget(), Qt::Key_Return);
        QTest::qWait(50);
        QVERIFY(!options->isVisible());
    }

    // «Заморочки» → «Масштаб» and its keys.
    void zoom_menu()
    {
        TableFixture f;
        QMenu* zoom = f.window->findChild<QMenu*>(QStringLiteral("zoom"));
        QVERIFY(zoom);
        QCOMPARE(zoom->title(), QStringLiteral("Масшта&б"));
        QVERIFY(f.window->findChild<QMenu*>(QStringLiteral("Options"))->actions().contains(zoom->menuAction()));
        struct Item {
            const char* name;
            const char16_t* caption;
            QList<QKeySequence> keys;
            void (TableWindow::*signal)();
        };
        const Item items[] = {
            {"zoom_in", u"&Крупнее", {QKeySequence("Ctrl++"), QKeySequence("Ctrl+=")}, &TableWindow::zoom_in_requested},
            {"zoom_out", u"&Мельче", {QKeySequence("Ctrl+-")}, &TableWindow::zoom_out_requested},
            {"zoom_reset", u"Как &было", {QKeySequence("Ctrl+0")}, &TableWindow::zoom_reset_requested},
        };
        for (const Item& item : items) {
            auto* action = f.window->findChild<QAction*>(QString::fromLatin1(item.name));
            QVERIFY2(action, item.name);
            QCOMPARE(action->text(), QString::fromUtf16(item.caption));
            QCOMPARE(action->shortcuts(), item.keys);
            QSignalSpy asked(f.window.get(), item.signal);
            action->trigger();
            QCOMPARE(asked.count(), 1);
        }
    }

    void missing_pictures_leave_a_playable_table()
    {
        ProgramState main;
        main.program_folder = QDir::tempPath() + "/fortaklya-no-such-folder";
        Rng rng(3);
        Session session(rng, 0.0);
        TableWindow window(session, main, rng);
        window.load();
        session.deal();
        QVERIFY(!window.centralWidget()->findChild<PictureBox*>(QStringLiteral("img_card"))->picture().isNull());
        QCOMPARE(session.game().bank(), 100);
    }
};

QTEST_MAIN(TestTableWindow)
#include "test_table_window.moc"
