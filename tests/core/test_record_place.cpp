// The place a won bank takes in the top ten, the game's own row in it, and which of a
// game's records the player is told of.
#include <QtTest>

#include "core/record_place.h"

using namespace fortaklya;

namespace {

RecordsTable table_of(const QStringList& names, const QList<double>& scores)
{
    RecordsTable table;
    for (std::size_t i = 0; i < kTopCount; ++i) {
        table.rows[i] = {names[qsizetype(i)].toStdU16String(), scores[qsizetype(i)]};
    }
    return table;
}

const QStringList kNames{"Сова", "Anonymous", "Лис", "Ёж", "Кот", "Бобр", "Енот", "Anonymous", "Ворон", "Гусь"};
const QList<double> kScores{5200, 3100, 2400, 1800, 1600, 900, 640, 400, 250, 150};

Record entry(const QString& name, qint64 score)
{
    return Record{.name = name.toStdU16String(), .score = score};
}

} // namespace

class TestRecordPlace : public QObject {
    Q_OBJECT
private slots:
    void places_data()
    {
        QTest::addColumn<qint64>("bank");
        QTest::addColumn<QString>("own_name"); // empty: the game has no row yet
        QTest::addColumn<qint64>("own_score");
        QTest::addColumn<int>("place");

        QTest::newRow("above all") << qint64(6000) << "" << qint64(0) << 1;
        QTest::newRow("just above the lowest") << qint64(151) << "" << qint64(0) << 10;
        QTest::newRow("equal to a row: behind it") << qint64(1800) << "" << qint64(0) << 5;
        QTest::newRow("between two rows") << qint64(1000) << "" << qint64(0) << 6;
        // The game's own row gives way to the better bank.
        QTest::newRow("own row below, left out") << qint64(1000) << "Гусь" << qint64(150) << 6;
        QTest::newRow("own row above, left out") << qint64(1000) << "Бобр" << qint64(900) << 6;
        QTest::newRow("own row equal to the bank, left out") << qint64(1800) << "Ёж" << qint64(1800) << 4;
        QTest::newRow("own row not in the ten") << qint64(1800) << "Ёж" << qint64(1700) << 5;
        // The name alone is not the game's row: another Anonymous keeps its place.
        QTest::newRow("a namesake keeps its row") << qint64(3000) << "Anonymous" << qint64(400) << 3;
        QTest::newRow("blanks around the name") << qint64(1000) << "  Енот " << qint64(640) << 6;
    }

    void places()
    {
        QFETCH(qint64, bank);
        QFETCH(QString, own_name);
        QFETCH(qint64, own_score);
        QFETCH(int, place);
        const std::optional<Record> own = own_name.isEmpty() ? std::nullopt : std::optional(entry(own_name, own_score));
        QCOMPARE(place_in_top_ten(table_of(kNames, kScores), bank, own), place);
    }

    void own_rows()
    {
        QStringList names = kNames;
        names[4] = QStringLiteral("  Кот ");
        const RecordsTable table = table_of(names, kScores);
        QCOMPARE(own_row(table, entry("Anonymous", 400)), std::optional<std::size_t>(7));
        QCOMPARE(own_row(table, entry("Anonymous", 3100)), std::optional<std::size_t>(1));
        QCOMPARE(own_row(table, entry("Кот   ", 1600)), std::optional<std::size_t>(4));
        QCOMPARE(own_row(table, entry("Кот", 1601)), std::nullopt);
        QCOMPARE(own_row(table, entry("кот", 1600)), std::nullopt);
    }

    // One game wins 160, 220, 300, then 250 after a loss: each that is decided at once and
    // beats the game's best so far is told, against the ten as downloaded for it.
    void what_a_game_is_told_data()
    {
        QTest::addColumn<QList<qint64>>("banks");
        QTest::addColumn<QList<bool>>("enters");
        QTest::addColumn<QList<bool>>("first");
        QTest::addColumn<QList<int>>("told"); // 0: nothing
        QTest::addColumn<qint64>("best");

        QTest::newRow("a record, told") << QList<qint64>{1000} << QList<bool>{true} << QList<bool>{true}
                                        << QList<int>{6} << qint64(1000);
        QTest::newRow("no record, nothing")
            << QList<qint64>{120} << QList<bool>{false} << QList<bool>{true} << QList<int>{0} << qint64(0);
        QTest::newRow("decided later, nothing told but it counts")
            << QList<qint64>{1000, 900} << QList<bool>{true, true} << QList<bool>{false, true} << QList<int>{0, 0}
            << qint64(1000);
        QTest::newRow("higher banks of one game, each told; a lower one not")
            << QList<qint64>{160, 220, 300, 250} << QList<bool>{true, true, true, true}
            << QList<bool>{true, true, true, true} << QList<int>{10, 10, 9, 0} << qint64(300);
        QTest::newRow("an equal bank again, nothing") << QList<qint64>{1000, 1000} << QList<bool>{true, true}
                                                      << QList<bool>{true, true} << QList<int>{6, 0} << qint64(1000);
    }

    void what_a_game_is_told()
    {
        QFETCH(QList<qint64>, banks);
        QFETCH(QList<bool>, enters);
        QFETCH(QList<bool>, first);
        QFETCH(QList<int>, told);
        QFETCH(qint64, best);
        GameRecords game;
        // The server's ten after each record the game made: its row replaced in place.
        QStringList names = kNames;
        QList<double> scores = kScores;
        for (qsizetype i = 0; i < banks.size(); ++i) {
            const std::optional<int> place =
                game.decided(table_of(names, scores), entry("Я", banks[i]), enters[i], first[i]);
            QCOMPARE(place.value_or(0), told[i]);
            if (game.best() && game.best()->score == banks[i] && enters[i]) {
                const qsizetype own = names.indexOf(QStringLiteral("Я"));
                const qsizetype at = own >= 0 ? own : 9;
                names[at] = QStringLiteral("Я");
                scores[at] = double(banks[i]);
                // Sorted again, as the server writes it.
                QList<std::pair<double, QString>> rows;
                for (qsizetype k = 0; k < 10; ++k)
                    rows << std::pair(scores[k], names[k]);
                std::stable_sort(rows.begin(), rows.end(), [](auto& a, auto& b) { return a.first > b.first; });
                for (qsizetype k = 0; k < 10; ++k) {
                    scores[k] = rows[k].first;
                    names[k] = rows[k].second;
                }
            }
        }
        QCOMPARE(game.best() ? game.best()->score : 0, best);
        game.new_game();
        QVERIFY(!game.best());
    }
};

QTEST_APPLESS_MAIN(TestRecordPlace)
#include "test_record_place.moc"
