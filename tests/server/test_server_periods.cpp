// The tens of today and of this week beside records.dat: answered by a fresh server, in
// the file's format with the dates beside it, one row per game within each period, emptied
// at the period's end without a restart, and left by a banned or removed result. The
// server's clock is set through FORTAKLYA_RECORDS_TEST_CLOCK to just before a period ends.
#include <QtTest>

#include <signal.h>

#include "server/server_harness.h"

using namespace server_test;

namespace {

using Entries = QList<QPair<QString, qint64>>;

// 2026-12-13 was a Sunday; the week and the day end at 2026-12-14 00:00 UTC.
constexpr qint64 kSundayMidnight = 1797206400;
constexpr qint64 kDay = 86400;

QProcessEnvironment clockAt(qint64 seconds)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FORTAKLYA_RECORDS_TEST_CLOCK"), QString::number(seconds));
    return env;
}

QString served(quint16 port, const QByteArray& target)
{
    return recordsText(get(port, target).body);
}

QByteArray dates(quint16 port, const QByteArray& target)
{
    return get(port, target).header("X-Fortaklya-Dates");
}

int save(quint16 port, const QString& name, qint64 bank, const QByteArray& game = {})
{
    return get(port, saveTargetWithId(recordLine(name, bank), newRecordId(), game)).status;
}

} // namespace

class TestServerPeriods : public QObject {
    Q_OBJECT

private slots:
    void aFreshServerAnswersAllThree()
    {
        QTemporaryDir dir;
        RecordsServer server(newDatabase(dir));
        QVERIFY2(server.start(), qPrintable(server.log()));
        for (const QByteArray& target : {kRecordsTarget, kRecordsWeekTarget, kRecordsTodayTarget}) {
            const Reply reply = get(server.port(), target);
            QCOMPARE(reply.status, 200);
            QCOMPARE(recordsText(reply.body), expectedRecords({}));
            QCOMPARE(reply.header("Content-Type"), QByteArray("text/plain; charset=windows-1251"));
            QCOMPARE(reply.header("X-Fortaklya-Dates"), QByteArray("- - - - - - - - - -"));
            const QByteArray etag = reply.header("ETag");
            QVERIFY(!etag.isEmpty());
            QCOMPARE(send(server.port(), Request{"GET", target, {{"If-None-Match", etag}}, {}}).status, 304);
        }
    }

    void threeSavesTodayShowInAllThreeInOrder()
    {
        QTemporaryDir dir;
        RecordsServer server(newDatabase(dir));
        // Noon of Monday 2026-12-14.
        QVERIFY2(server.start(clockAt(kSundayMidnight + kDay / 2)), qPrintable(server.log()));
        const QByteArray before = get(server.port(), kRecordsTodayTarget).header("ETag");
        QCOMPARE(save(server.port(), QStringLiteral("Лис"), 2400), 200);
        QCOMPARE(save(server.port(), QStringLiteral("Сова"), 5200), 200);
        QCOMPARE(save(server.port(), QStringLiteral("Ёж"), 1800), 200);
        const QString expected = expectedRecords({{"Сова", 5200}, {"Лис", 2400}, {"Ёж", 1800}});
        for (const QByteArray& target : {kRecordsTarget, kRecordsWeekTarget, kRecordsTodayTarget}) {
            QCOMPARE(served(server.port(), target), expected);
            // Stamped by the server's clock, whatever the machine's date.
            QCOMPARE(dates(server.port(), target), QByteArray("2026-12-14 2026-12-14 2026-12-14 - - - - - - -"));
        }
        QVERIFY(get(server.port(), kRecordsTodayTarget).header("ETag") != before);
    }

    // Within a period a game keeps one row under a name, its best there; all time keeps
    // its best of all. A day's end empties today's ten, not the week's.
    void aDayRollsOver()
    {
        QTemporaryDir dir;
        RecordsServer server(newDatabase(dir));
        // Tuesday 2026-12-15, six seconds before Wednesday.
        QVERIFY2(server.start(clockAt(kSundayMidnight + 2 * kDay - 6)), qPrintable(server.log()));
        const QByteArray game = newRecordId();
        QCOMPARE(save(server.port(), QStringLiteral("Вторник"), 500, game), 200);
        QCOMPARE(save(server.port(), QStringLiteral("Вторник"), 400, game), 200); // lower: out of sight
        QCOMPARE(save(server.port(), QStringLiteral("Другой"), 300), 200);
        QCOMPARE(served(server.port(), kRecordsTodayTarget), expectedRecords({{"Вторник", 500}, {"Другой", 300}}));
        QTRY_COMPARE_WITH_TIMEOUT(served(server.port(), kRecordsTodayTarget), expectedRecords({}), 12000);
        QCOMPARE(dates(server.port(), kRecordsTodayTarget), QByteArray("- - - - - - - - - -"));
        QCOMPARE(served(server.port(), kRecordsWeekTarget), expectedRecords({{"Вторник", 500}, {"Другой", 300}}));
        QCOMPARE(dates(server.port(), kRecordsWeekTarget).left(21), QByteArray("2026-12-15 2026-12-15"));

        // On Wednesday the game's lower bank is today's best, kept out of sight of all time.
        QCOMPARE(save(server.port(), QStringLiteral("Вторник"), 350, game), 200);
        QCOMPARE(served(server.port(), kRecordsTodayTarget), expectedRecords({{"Вторник", 350}}));
        QCOMPARE(dates(server.port(), kRecordsTodayTarget).left(11), QByteArray("2026-12-16 "));
        QCOMPARE(served(server.port(), kRecordsWeekTarget), expectedRecords({{"Вторник", 500}, {"Другой", 300}}));
        QCOMPARE(served(server.port(), kRecordsTarget), expectedRecords({{"Вторник", 500}, {"Другой", 300}}));
    }

    // A week ends at Monday 00:00 UTC: the week's and the day's tens start empty, all time
    // keeps what it had.
    void aWeekRollsOver()
    {
        QTemporaryDir dir;
        RecordsServer server(newDatabase(dir));
        QVERIFY2(server.start(clockAt(kSundayMidnight - 6)), qPrintable(server.log()));
        QCOMPARE(save(server.port(), QStringLiteral("Воскресенье"), 900), 200);
        QCOMPARE(served(server.port(), kRecordsWeekTarget), expectedRecords({{"Воскресенье", 900}}));
        QCOMPARE(dates(server.port(), kRecordsWeekTarget).left(11), QByteArray("2026-12-13 "));
        QTRY_COMPARE_WITH_TIMEOUT(served(server.port(), kRecordsWeekTarget), expectedRecords({}), 12000);
        QCOMPARE(served(server.port(), kRecordsTodayTarget), expectedRecords({}));
        QCOMPARE(save(server.port(), QStringLiteral("Понедельник"), 200), 200);
        QCOMPARE(served(server.port(), kRecordsWeekTarget), expectedRecords({{"Понедельник", 200}}));
        QCOMPARE(served(server.port(), kRecordsTarget), expectedRecords({{"Воскресенье", 900}, {"Понедельник", 200}}));
        QCOMPARE(dates(server.port(), kRecordsTarget).left(21), QByteArray("2026-12-13 2026-12-14"));
    }

    // A moderator's ban and --remove reach all three tens.
    void aBannedNameLeavesAllThree()
    {
        QTemporaryDir dir;
        RecordsServer server(newDatabase(dir));
        QVERIFY2(server.start(), qPrintable(server.log()));
        QCOMPARE(save(server.port(), QStringLiteral("Злодей"), 9000), 200);
        QCOMPARE(save(server.port(), QStringLiteral("Ложный"), 8000), 200);
        QCOMPARE(save(server.port(), QStringLiteral("Сова"), 500), 200);
        QCOMPARE(server.runCommand({"--ban-name", "злодей"}), 0);
        const QByteArray removed = sqlColumn(server.dbPath(), "SELECT id FROM records WHERE score = 8000").value(0);
        QCOMPARE(server.runCommand({"--remove", QString::fromLatin1(removed)}), 0);
        for (const QByteArray& target : {kRecordsTarget, kRecordsWeekTarget, kRecordsTodayTarget})
            QTRY_COMPARE_WITH_TIMEOUT(served(server.port(), target), expectedRecords({{"Сова", 500}}), 3000);
    }
};

QTEST_GUILESS_MAIN(TestServerPeriods)
#include "test_server_periods.moc"
