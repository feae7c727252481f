// The built game played with the keyboard alone, under its own X server: the name typed as
// the start window opens, the bot's bet and then the player's turn, key by key, through
// real X key events (Latin and Cyrillic keys), until the player's bet ends; the menus by
// their Alt keys, and the keyboard back in the stake box after a menu closes; and a name
// typed while no records server answers, reaching the table whole.
#include <QThread>
#include <QtTest>

#include "e2e/e2e.h"

using namespace e2e;

namespace {
constexpr QSize kStart{496, 368};
constexpr QSize kMessage{295, 95};
const QString kRecordsPath = QStringLiteral("/games/tesmora/fortaklya/internet/one/records.dat");
// The card on the table, in layout pixels under the menu bar.
constexpr QRect kCard{104, 56, 153, 201};

// The card's pixels as the screen shows them now, as text.
QString card_on_screen(const XServer& x, const Window& table, int menu)
{
    const QRect card = kCard.translated(table.geometry.topLeft() + QPoint(0, menu));
    return run(QStringLiteral("import"),
               {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("-crop"),
                QStringLiteral("%1x%2+%3+%4").arg(card.width()).arg(card.height()).arg(card.x()).arg(card.y()),
                QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("txt:-")},
               x.environment());
}
} // namespace

class TestE2EKeys : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(x.start(), "Xvfb did not start");
        QVERIFY2(records.start(), "the records server did not start");
    }

    void the_keys_play_a_whole_turn_of_the_player()
    {
        // Which seeds give the player the turn depends on the deck and the bot, so games
        // are started until the bot misses thirteen times; its won bet reaches the top ten.
        for (std::uint64_t seed = 9; seed <= 48; ++seed) {
            Game game(x, records.host());
            QVERIFY(game.start({}, 0.05, seed));
            auto start = game.wait_for_window(kStart);
            QVERIFY2(start, "the start window did not show");
            // The name box has the keyboard as the window opens, its hint ready to be typed over.
            game.type(*start, QStringLiteral("Klava"));
            game.key(*start, QStringLiteral("Return"));
            int menu = 0;
            const auto table = game.wait_for_table(QStringLiteral("Klava"), &menu);
            QVERIFY2(table, "the table window did not show");

            // The stake box has the keyboard: its hint gives way to the stake; Enter is «okay».
            game.type(*table, QStringLiteral("10"));
            game.key(*table, QStringLiteral("Return"));
            auto message = game.wait_for_window(kMessage, 60000);
            QVERIFY2(message, "no result of the bot's bet");
            game.key(*message, QStringLiteral("Return"));
            QVERIFY(game.window_gone(kMessage));
            if (!records.get(kRecordsPath).contains(QLatin1String("Klava"))) {
                game.key(*table, QStringLiteral("ctrl+x"));
                QVERIFY(game.finished(3000));
                continue;
            }
            game.screenshot(QStringLiteral("keys-players-turn"));

            // The player's turn, right after a bet: digits are a new stake, no guess; the
            // card stays as it was. Enter moves on to the value buttons.
            const QString card_before = card_on_screen(x, *table, menu);
            game.type(*table, QStringLiteral("20"));
            QThread::msleep(800);
            QVERIFY(!game.wait_for_window(kMessage, 200));
            game.screenshot(QStringLiteral("keys-stake-typed"));
            const QString card_after = card_on_screen(x, *table, menu);
            QVERIFY(card_before.count(u'\n') > 1000);
            QVERIFY2(card_before == card_after, "a digit typed after the bet made a guess");
            game.key(*table, QStringLiteral("Return"));

            // One key after another until the bet ends with a message.
            const QStringList keys{"5", "Cyrillic_ve", "q", "0", "k", "Cyrillic_de", "j", "2", "Cyrillic_ka", "9"};
            std::optional<Window> result;
            int pressed = 0;
            while (!result && pressed < 40) {
                game.key(*table, keys[pressed % keys.size()]);
                ++pressed;
                result = game.wait_for_window(kMessage, 600);
            }
            QVERIFY2(result, "the value keys did not end the player's bet");
            game.screenshot(QStringLiteral("keys-players-bet-over"));
            game.key(*result, QStringLiteral("Return"));
            QVERIFY(game.window_gone(kMessage));
            game.key(*table, QStringLiteral("ctrl+x"));
            QVERIFY(game.finished(3000));
            QCOMPARE(game.process().exitCode(), 0);
            return;
        }
        QFAIL("no game gave the player the turn");
    }

    // The menus open by their Alt keys, underlined as Alt is held, in both languages; a menu
    // opened by the mouse and closed with Esc hands the keyboard back, so a stake typed then
    // and its Enter start the bet instead of opening the menu again.
    void alt_keys_and_the_keyboard_after_a_menu_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("game_menu"); // Alt and the menu's letter
        QTest::addColumn<QString>("quit_item"); // «Уйти»'s letter in that menu
        QTest::newRow("Russian") << "C"
                                 << "Фортакля"
                                 << "alt+Cyrillic_i"
                                 << "Cyrillic_u";
        QTest::newRow("English") << "en_US.UTF-8"
                                 << "Fortaklya"
                                 << "alt+g"
                                 << "q";
    }
    void alt_keys_and_the_keyboard_after_a_menu()
    {
        QFETCH(QString, lang);
        QFETCH(QString, title);
        QFETCH(QString, game_menu);
        QFETCH(QString, quit_item);
        Game game(x, records.host());
        game.use_locale(lang, title);
        QVERIFY(game.start({}, 0.05));
        const auto start = game.wait_for_window(kStart);
        QVERIFY2(start, "the start window did not show");
        game.type(*start, QStringLiteral("Alt"));
        game.key(*start, QStringLiteral("Return"));
        int menu = 0;
        const auto table = game.wait_for_table(QStringLiteral("Alt"), &menu);
        QVERIFY2(table, "the table window did not show");

        game.click(*table, layout::file_menu(menu));
        QTest::qWait(400);
        game.key(*table, QStringLiteral("Escape"));
        QTest::qWait(200);
        game.type(*table, QStringLiteral("10"));
        game.key(*table, QStringLiteral("Return"));
        const auto message = game.wait_for_window(kMessage, 60000);
        QVERIFY2(message, "the stake typed after a menu closed did not start the bet");
        game.key(*message, QStringLiteral("Return"));
        QVERIFY(game.window_gone(kMessage));

        // Alt and the menu's letter open it; the item's letter alone then chooses «Уйти»,
        // which no key of the table does.
        game.key(*table, game_menu);
        QTest::qWait(400);
        game.screenshot(QStringLiteral("keys-alt-menu-") + QString(lang).section(u'_', 0, 0));
        game.key(*table, quit_item);
        QVERIFY2(game.finished(5000), "the Alt keys did not reach «Уйти»");
    }

    // No records server answers (a closed loopback port): the failure comes while the name
    // is typed, slowly, and takes none of its keys; the whole name reaches the table.
    void a_name_typed_with_no_server_reaches_the_table()
    {
        Game game(x, QStringLiteral("127.0.0.1:1"));
        QVERIFY(game.start());
        auto start = game.wait_for_window(kStart);
        QVERIFY2(start, "the start window did not show");
        const QString name = QStringLiteral("Lukerya");
        for (const QChar letter : name) {
            game.type(*start, QString(letter));
            QThread::msleep(150);
        }
        game.screenshot(QStringLiteral("keys-name-no-server"));
        QVERIFY2(!failure_box(game), "a failure box showed over the name box");
        game.key(*start, QStringLiteral("Return"));
        int menu = 0;
        const auto table = game.wait_for_table(name, &menu);
        QVERIFY2(table, "the table did not show under the whole name");
        QVERIFY(!failure_box(game));
        game.screenshot(QStringLiteral("keys-table-no-server"));
        game.key(*table, QStringLiteral("ctrl+x"));
        QVERIFY(game.finished(3000));
        QCOMPARE(game.process().exitCode(), 0);
    }

private:
    // Whether one of the game's windows is the failure box, by its title. (Game::windows
    // lists every window of the game, whatever its title pattern.)
    bool failure_box(const Game& game) const
    {
        for (const Window& w : game.windows(QStringLiteral(".")))
            if (run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), w.id}, x.environment())
                == QStringLiteral("Внимание!"))
                return true;
        return false;
    }

    XServer x;
    RecordsServer records;
};

QTEST_GUILESS_MAIN(TestE2EKeys)
#include "test_e2e_keys.moc"
