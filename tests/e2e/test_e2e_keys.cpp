// The built game played with the keyboard alone, under its own X server: the name typed as
// the start window opens, the bot's bet and then the player's turn, key by key, through
// real X key events (Latin and Cyrillic keys), until the player's bet ends.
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

private:
    XServer x;
    RecordsServer records;
};

QTEST_GUILESS_MAIN(TestE2EKeys)
#include "test_e2e_keys.moc"
