// The built game played with the keyboard alone, under its own X server: the name typed as
// the start window opens, the bot's bet and then the player's turn, key by key, through
// real X key events (Latin and Cyrillic keys), until the player's bet ends; the menus by
// their Alt keys, and the keyboard back in the stake box after a menu closes.
#include <QtTest>

#include "e2e/e2e.h"

using namespace e2e;

namespace {
constexpr QSize kStart{496, 368};
constexpr QSize kMessage{295, 95};
const QString kRecordsPath = QStringLiteral("/games/tesmora/fortaklya/internet/one/records.dat");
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

            // The player's turn: one key after another until the bet ends with a message.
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
        QCOMPARE(game.process().exitCode(), 0);
    }

private:
    XServer x;
    RecordsServer records;
};

QTEST_GUILESS_MAIN(TestE2EKeys)
#include "test_e2e_keys.moc"
