// The rules a won bank follows to the records server: whether it enters the top ten, how
// it is kept in the outbox file, and what a reply to its save request settles.
#include <QtTest>

#include "core/record_delivery.h"
#include "core/record_line.h"

using namespace fortaklya;

namespace {

// Builds a top ten from ten scores in order, leaving every other field of each row at its default.
RecordsTable ten_of(const std::array<double, kTopCount>& scores)
{
    RecordsTable ten;
    for (std::size_t i = 0; i < kTopCount; ++i)
        ten.rows[i].score = scores[i];
    return ten;
}

// The ten used by the decision rows, with 150 as its lowest score.
const RecordsTable kTen = ten_of({5200, 3100, 2400, 1800, 1600, 900, 640, 400, 250, 150});
// A well-formed record id of 32 lower-case hex digits, the form ids() below accepts.
const std::string kId = "0123456789abcdef0123456789abcdef";

// Returns the record line for a name and bank, with 1 as record_line's first argument; the outbox
// lines carry it after their own fields.
std::u16string line_of(std::u16string_view name, std::int64_t bank)
{
    return *record_line(1, name, bank);
}

} // namespace

class TestRecordDelivery : public QObject {
    Q_OBJECT
private slots:
    void decisions_data()
    {
        QTest::addColumn<QList<qint64>>("banks");
        QTest::addColumn<QList<bool>>("enters");
        QTest::newRow("beats the lowest") << QList<qint64>{151} << QList<bool>{true};
        QTest::newRow("equal to the lowest") << QList<qint64>{150} << QList<bool>{false};
        // Each bank that enters pushes the lowest out, so the next must beat the new lowest.
        QTest::newRow("in order, against the changed ten")
            << QList<qint64>{300, 260, 255, 6000} << QList<bool>{true, true, false, true};
        // The first 1000 pushes out 150 and the second pushes out 250, so equal banks both enter
        // while each beats the lowest in turn.
        QTest::newRow("the same bank twice, room for both") << QList<qint64>{1000, 1000} << QList<bool>{true, true};
    }

    void decisions()
    {
        QFETCH(QList<qint64>, banks);
        QFETCH(QList<bool>, enters);
        const std::vector<bool> got = decide_records(kTen, std::vector<std::int64_t>(banks.begin(), banks.end()));
        QCOMPARE(QList<bool>(got.begin(), got.end()), enters);
    }

    void the_starting_bank_never_enters()
    {
        const RecordsTable empty;
        // An empty ten still refuses a bank of 100 but takes 101.
        const std::vector<bool> got = decide_records(empty, {100, 101});
        QCOMPARE(QList<bool>(got.begin(), got.end()), (QList<bool>{false, true}));
        // may_enter_top_ten refuses 100 against 0 and takes 150 against 150, so a bank of 100 is
        // refused even where an equal bank would pass.
        QVERIFY(!may_enter_top_ten(100, 0));
        QVERIFY(may_enter_top_ten(101, 0));
        QVERIFY(may_enter_top_ten(150, 150));
        QVERIFY(!may_enter_top_ten(149, 150));
    }

    // status is the HTTP status, with 0 for no reply. marked separates a reply that carries the
    // server's mark from one that does not. with_id says whether the save sent kId. outcome is a
    // SaveOutcome stored as an int.
    void replies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("with_id");
        QTest::addColumn<int>("outcome");
        const int delivered = int(SaveOutcome::delivered);
        const int refused = int(SaveOutcome::refused);
        const int bare = int(SaveOutcome::send_without_id);
        const int later = int(SaveOutcome::later);
        const QByteArray ack = "OK " + QByteArray::fromStdString(kId);
        // A marked 200 counts as delivered only when the body is OK followed by the same id, with
        // a trailing CRLF allowed. Another id, or an id in reply to a save sent without one,
        // leaves the record for later.
        QTest::newRow("acknowledged") << 200 << true << ack << true << delivered;
        QTest::newRow("acknowledged, line end") << 200 << true << ack + "\r\n" << true << delivered;
        QTest::newRow("another id") << 200 << true << QByteArray("OK fedcba9876543210fedcba9876543210") << true
                                    << later;
        QTest::newRow("an id to a save without one") << 200 << true << ack << false << later;
        // An unmarked 200 reading OK, or an unmarked empty 204, counts as delivered. Any other
        // unmarked 200 body, such as a page, is left for later.
        QTest::newRow("an older server's OK") << 200 << false << QByteArray("OK") << true << delivered;
        QTest::newRow("an older server's nothing") << 204 << false << QByteArray() << true << delivered;
        QTest::newRow("a portal's page") << 200 << false << QByteArray("<html>Log in</html>") << true << later;
        // A marked 400 to a save with an id asks to send again without the id. Without an id it is
        // refused, as are marked 403 and 414. Marked 404, 429 and 503 wait for later.
        QTest::newRow("marked 400 with an id") << 400 << true << QByteArray("bad") << true << bare;
        QTest::newRow("marked 400 without") << 400 << true << QByteArray("bad") << false << refused;
        QTest::newRow("marked 403") << 403 << true << QByteArray() << true << refused;
        QTest::newRow("marked 414") << 414 << true << QByteArray() << false << refused;
        QTest::newRow("marked 404") << 404 << true << QByteArray() << true << later;
        QTest::newRow("marked 429") << 429 << true << QByteArray() << true << later;
        QTest::newRow("marked 503") << 503 << true << QByteArray() << true << later;
        // Unmarked error statuses, a redirect and no reply never refuse a record; all of them
        // leave it for later.
        QTest::newRow("unmarked 400") << 400 << false << QByteArray() << true << later;
        QTest::newRow("unmarked 403") << 403 << false << QByteArray() << true << later;
        QTest::newRow("407 from a proxy") << 407 << false << QByteArray() << true << later;
        QTest::newRow("302") << 302 << false << QByteArray() << true << later;
        QTest::newRow("no reply") << 0 << false << QByteArray() << true << later;
    }

    void replies()
    {
        QFETCH(int, status);
        QFETCH(bool, marked);
        QFETCH(QByteArray, body);
        QFETCH(bool, with_id);
        QFETCH(int, outcome);
        // When with_id is false, the save is judged with an empty id.
        QCOMPARE(int(judge_save_reply(status, marked, body.toStdString(), with_id ? kId : std::string())), outcome);
    }

    void outbox_lines_data()
    {
        const QString line = QString::fromStdU16String(line_of(u"Ёж", 1800));
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("read");
        QTest::addColumn<bool>("decided");
        // An outbox line holds the id, the state, seconds, then the game id or -, then the record
        // line. A send state reads as decided and wait as undecided.
        QTest::newRow("to send") << QString::fromStdString(kId) + " send 1765000000 - " + line << true << true;
        QTest::newRow("to decide") << QString::fromStdString(kId) + " wait 1765000000 - " + line << true << false;
        QTest::newRow("with its game") << QString::fromStdString(kId) + " send 1765000000 "
                                              + QString::fromStdString(kId) + " " + line
                                       << true << true;
        // The game field may be missing altogether, and a bare record line with no fields is also
        // read.
        QTest::newRow("without the game field")
            << QString::fromStdString(kId) + " send 1765000000 " + line << true << true;
        QTest::newRow("a bad game") << QString::fromStdString(kId) + " send 1765000000 xyz " + line << false << false;
        QTest::newRow("an older game's bare line") << line << true << true;
        // A line is refused if the id has upper-case letters or fewer than 32 digits, the state is
        // neither word, or the time is negative. A record line cut to 61 characters is refused
        // too.
        QTest::newRow("upper-case id") << QString::fromStdString(kId).toUpper() + " send 1 " + line << false << false;
        QTest::newRow("short id") << QStringLiteral("0123 send 1 ") + line << false << false;
        QTest::newRow("unknown state") << QString::fromStdString(kId) + " sent 1 " + line << false << false;
        QTest::newRow("negative time") << QString::fromStdString(kId) + " send -1 " + line << false << false;
        QTest::newRow("cut line") << QString::fromStdString(kId) + " send 1 " + line.left(61) << false << false;
        QTest::newRow("nothing") << QString() << false << false;
    }

    void outbox_lines()
    {
        QFETCH(QString, text);
        QFETCH(bool, read);
        QFETCH(bool, decided);
        const std::optional<OutboxRecord> record = read_outbox_file_line(text.toStdU16String());
        QCOMPARE(record.has_value(), read);
        if (!record)
            return;
        QCOMPARE(record->decided, decided);
        QCOMPARE(QString::fromStdU16String(record->record.name), QStringLiteral("Ёж"));
        QCOMPARE(record->record.score, 1800);
        // Writing back is compared only for lines that have a record id and write their game field
        // as shown, a game id or -. The bare-line and no-game-field rows skip this check.
        if (!record->record.record_id.empty() && text.contains(QStringLiteral(" - ")) == record->record.game_id.empty())
            QCOMPARE(QString::fromStdU16String(outbox_file_line(*record)), text);
    }

    void a_record_survives_its_file_line()
    {
        // The name as a record line carries it: blanks inside and after it stay.
        const OutboxRecord record{false, 1765432100,
                                  Record{u"a b  c ", 123456, "fedcba9876543210fedcba9876543210", kId}};
        const std::optional<OutboxRecord> back = read_outbox_file_line(outbox_file_line(record));
        QVERIFY(back);
        QVERIFY(*back == record);
    }

    void ids()
    {
        std::array<std::uint8_t, 16> bytes{};
        // The bytes run 0, 17, 34 and on up to 255. Each i * 17 below 16 has two equal hex digits,
        // so the id reads as the pairs 00, 11 and on up to ff.
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<std::uint8_t>(i * 17);
        const std::string id = record_id_from_bytes(bytes);
        QCOMPARE(QString::fromStdString(id), QStringLiteral("00112233445566778899aabbccddeeff"));
        QVERIFY(is_record_id(id));
        // is_record_id refuses upper case, 31 or 33 characters, and a non-hex letter g.
        QVERIFY(!is_record_id("00112233445566778899AABBCCDDEEFF"));
        QVERIFY(!is_record_id(id.substr(1)));
        QVERIFY(!is_record_id(id + "0"));
        QVERIFY(!is_record_id("00112233445566778899aabbccddeefg"));
    }
};

// Unlike the other test mains shown, QTEST_MAIN creates an application object before the slots
// run.
QTEST_MAIN(TestRecordDelivery)
#include "test_record_delivery.moc"
