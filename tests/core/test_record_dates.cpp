// The dates beside a records file (the X-Fortaklya-Dates header): written by the server
// for a ten of any length, read back by the game, and refused whole when malformed.
#include <QtTest>

#include "core/record_dates.h"

using namespace fortaklya;

class TestRecordDates : public QObject {
    Q_OBJECT

private slots:
    void aShortTenIsPaddedAndReadsBack()
    {
        // 2026-12-14 00:00:00 UTC, then its last second, then a leap day.
        const std::vector<std::int64_t> stored{1797206400, 1797206400 + 86399, 1709164800};
        const std::string value = write_record_dates(stored);
        QCOMPARE(QByteArray::fromStdString(value), QByteArray("2026-12-14 2026-12-14 2024-02-29 - - - - - - -"));
        const auto dates = read_record_dates(value);
        QVERIFY(dates);
        QCOMPARE(QString::fromStdString((*dates)[2]), QStringLiteral("2024-02-29"));
        QVERIFY((*dates)[3].empty());
        QCOMPARE(write_record_dates({}), std::string("- - - - - - - - - -"));
    }

    void malformedValuesAreRefusedWhole_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("nine tokens") << QByteArray("- - - - - - - - -");
        QTest::newRow("eleven tokens") << QByteArray("- - - - - - - - - - -");
        QTest::newRow("two blanks") << QByteArray("-  - - - - - - - - -");
        QTest::newRow("a trailing blank") << QByteArray("- - - - - - - - - - ");
        QTest::newRow("no such day") << QByteArray("2026-02-30 - - - - - - - - -");
        QTest::newRow("not a date") << QByteArray("yesterday - - - - - - - - -");
        QTest::newRow("empty") << QByteArray();
    }

    void malformedValuesAreRefusedWhole()
    {
        QFETCH(QByteArray, value);
        QVERIFY(!read_record_dates(value.toStdString()));
    }
};

QTEST_GUILESS_MAIN(TestRecordDates)
#include "test_record_dates.moc"
