#include <QtTest>

#include "e2e/e2e.h"

using namespace e2e;

namespace {
using namespace e2e::layout;
const QString kRecordsPath = QStringLiteral("/games/tesmora/fortaklya/internet/one/records.dat");
} // namespace

class TestE2ERecords : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(x.start(), "Xvfb did not start");
        QVERIFY2(records.start(), "the records server did not start");
    }

    // A game whose first bet is won: the bank of 110 beats the empty top ten, so the
    // game submits it, and the next download shows it. Which seeds win their first bet
    // depends on the deck and the bot, so games are started until one does.
    void a_won_bet_reaches_the_top_ten()
    {
        QVERIFY(!records.get(kRecordsPath).contains(QLatin1String("Pobeditel")));
        for (std::uint64_t seed = 9; seed <= 48; ++seed) {
            Game game(x, records.host());
            QVERIFY(game.start({}, 0.05, seed));
            auto start = game.wait_for_window(kStart);
            QVERIFY(start);
            game.click(*start, kNameBox);
            game.type(*start, QStringLiteral("Pobeditel"));
            game.key(*start, QStringLiteral("Return"));

            int menu = 0;
            const auto table = game.wait_for_table(QStringLiteral("Pobeditel"), &menu);
            QVERIFY2(table, "the table window did not show");

            game.click(*table, stake_box(menu));
            game.type(*table, QStringLiteral("10"));
            game.click(*table, okay(menu));
            auto message = game.wait_for_window(kMessage, 60000);
            QVERIFY2(message, "no result message");
            game.click(*message, kMessageOkay);
            QVERIFY(game.window_gone(kMessage));

            const QString file = records.get(kRecordsPath);
            if (!file.contains(QLatin1String("Pobeditel"))) {
                game.key(*table, QStringLiteral("ctrl+x"));
                QVERIFY(game.finished(3000));
                continue;
            }
            QVERIFY2(file.startsWith(QLatin1String(">*<Pobeditel>*<110>*<")), qPrintable(file));

            // The top ten, downloaded afresh by the game.
            game.key(*table, QStringLiteral("ctrl+d"));
            auto top = game.wait_for_window(kTopTen);
            QVERIFY2(top, "the top-ten window did not show");
            QTest::qWait(300);
            game.screenshot(QStringLiteral("10-top-ten"));
            game.click(*top, kTopTenOkay);
            QVERIFY(game.window_gone(kTopTen));
            game.key(*table, QStringLiteral("ctrl+x"));
            QVERIFY(game.finished(3000));
            QCOMPARE(game.process().exitCode(), 0);
            return;
        }
        QFAIL("no game won its first bet");
    }

private:
    XServer x;
    RecordsServer records;
};

QTEST_GUILESS_MAIN(TestE2ERecords)
#include "test_e2e_records.moc"
