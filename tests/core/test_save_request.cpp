// The save request as the game writes it and the records server reads it: every line the
// game sends reads back as itself with its ids, and a query that is no save request is
// refused with its status and reason.
#include <QtTest>

#include "core/record_line.h"
#include "core/save_request.h"

using namespace fortaklya;

namespace {

const QByteArray kId = "0123456789abcdef0123456789abcdef";
const QByteArray kGame = "fedcba9876543210fedcba9876543210";

} // namespace

class TestSaveRequest : public QObject {
    Q_OBJECT
private slots:
    void written_and_read_back_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("bank");
        QTest::addColumn<QByteArray>("id");
        QTest::addColumn<QByteArray>("game");
        QTest::addColumn<QByteArray>("ending"); // how the query ends

        QTest::newRow("bare line") << "Anonymous" << qint64(150) << QByteArray() << QByteArray() << QByteArray("150");
        QTest::newRow("with an id") << "Anonymous" << qint64(150) << kId << QByteArray() << "150&id=" + kId;
        QTest::newRow("with an id and a game")
            << "Anonymous" << qint64(150) << kId << kGame << "150&id=" + kId + "&game=" + kGame;
        // The game is sent only with an id: a server that refused the ids gets the bare line.
        QTest::newRow("a game without an id stays home")
            << "Anonymous" << qint64(150) << QByteArray() << kGame << QByteArray("150");
        QTest::newRow("Cyrillic") << "Ёжик" << qint64(1234567) << kId << kGame << "7&id=" + kId + "&game=" + kGame;
        QTest::newRow("what a query holds, in the name")
            << "a#b&c+d%20e?f=g h&id=" << qint64(300) << kId << QByteArray() << "300&id=" + kId;
        QTest::newRow("a name that looks like the ids") << "&id=" + QString(kId.left(10)) << qint64(999'999'999) << kId
                                                        << kGame << "9&id=" + kId + "&game=" + kGame;
        QTest::newRow("fifty characters")
            << QString(50, u'Я') << qint64(7) << kId << kGame << "7&id=" + kId + "&game=" + kGame;
        // Ten digits fill the bank's ten columns, right after the name.
        QTest::newRow("a ten-digit bank") << "Anonymous" << qint64(1'000'000'000) << kId << kGame
                                          << "Anonymous1000000000&id=" + kId + "&game=" + kGame;
        QTest::newRow("fifty characters and ten digits")
            << QString(50, u'Я') << qint64(9'999'999'999) << kId << QByteArray() << "%DF9999999999&id=" + kId;
    }

    void written_and_read_back()
    {
        QFETCH(QString, name);
        QFETCH(qint64, bank);
        QFETCH(QByteArray, id);
        QFETCH(QByteArray, game);
        QFETCH(QByteArray, ending);
        std::optional<Record> record = won_record(name.toStdU16String(), bank);
        QVERIFY(record);
        record->record_id = id.toStdString();
        record->game_id = game.toStdString();
        const std::string query = save_query(*record).value();
        QVERIFY2(QByteArray::fromStdString(query).startsWith("Code=%201"), query.c_str());
        QVERIFY2(QByteArray::fromStdString(query).endsWith(ending), query.c_str());
        // Nothing the name holds is left raw: only the ids' "&" and "=" are.
        QCOMPARE(QByteArray::fromStdString(query).count('&'),
                 (id.isEmpty() ? 0 : 1) + (id.isEmpty() || game.isEmpty() ? 0 : 1));

        const auto read = read_save_query(query);
        const auto* request = std::get_if<SaveRequest>(&read);
        QVERIFY2(request, request ? "" : std::get<SaveRequestFault>(read).reason.c_str());
        QCOMPARE(QString::fromStdU16String(request->entry.name), name);
        QCOMPARE(qint64(request->entry.score), bank);
        QCOMPARE(QByteArray::fromStdString(request->id), id);
        QCOMPARE(QByteArray::fromStdString(request->game), id.isEmpty() ? QByteArray() : game);
        // The record read is the record written, but for a game that stayed home.
        if (id.isEmpty())
            record->game_id.clear();
        QVERIFY(request->entry == *record);
    }

    // What a won bank makes: the name as the line carries it, or nothing when no line can.
    void won_records_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("bank");
        QTest::addColumn<bool>("made");
        QTest::addColumn<QString>("carried"); // the name the record carries

        QTest::newRow("as typed") << "Ёжик" << qint64(150) << true << "Ёжик";
        QTest::newRow("blanks before go, blanks after stay") << "  Ёж " << qint64(150) << true << "Ёж ";
        QTest::newRow("outside windows-1251") << "Кот ☺" << qint64(300) << true << "Кот ?";
        QTest::newRow("cut to fifty") << QString(51, u'я') << qint64(300) << true << QString(50, u'я');
        QTest::newRow("no name") << "" << qint64(300) << true << "";
        QTest::newRow("widest bank") << "a" << qint64(999'999'999) << true << "a";
        QTest::newRow("bank too wide") << "a" << qint64(10'000'000'000) << false << "";
        QTest::newRow("no bank") << "a" << qint64(0) << false << "";
        QTest::newRow("a control character") << "a\tb" << qint64(300) << false << "";
        QTest::newRow("the records separator") << "a>*<b" << qint64(300) << false << "";
    }

    void won_records()
    {
        QFETCH(QString, name);
        QFETCH(qint64, bank);
        QFETCH(bool, made);
        QFETCH(QString, carried);
        const std::optional<Record> record = won_record(name.toStdU16String(), bank);
        QCOMPARE(record.has_value(), made);
        if (!record)
            return;
        QCOMPARE(QString::fromStdU16String(record->name), carried);
        QCOMPARE(qint64(record->score), bank);
        // The line carries exactly that record back.
        const auto read = parse_record_line(record_line(*record).value());
        QVERIFY(std::holds_alternative<Record>(read));
        QVERIFY(std::get<Record>(read) == *record);
    }

    // Eleven digits have no room: no line is made, so nothing is sent for them.
    void a_bank_past_ten_digits_has_no_line()
    {
        QVERIFY(!record_line(1, u"Anonymous", 10'000'000'000));
        QVERIFY(record_line(1, u"Anonymous", 9'999'999'999));
    }

    void malformed_queries_data()
    {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reason"); // part of the one-line reason

        const QByteArray good = QByteArray::fromStdString(save_query(*record_line(1, u"Anonymous", 150)));
        QTest::newRow("empty") << QByteArray() << 400 << QByteArray("missing Code");
        QTest::newRow("another field only") << QByteArray("Name=x") << 400 << QByteArray("missing Code");
        QTest::newRow("code in lower case") << "c" + good.mid(1) << 400 << QByteArray("missing Code");
        QTest::newRow("empty Code") << QByteArray("Code=") << 400 << QByteArray("62 characters");
        QTest::newRow("escape cut short") << good + "%4" << 400 << QByteArray("percent escape");
        QTest::newRow("a broken escape") << QByteArray(good).replace("Anonymous", "An%G1ymous") << 400
                                         << QByteArray("percent escape");
        QTest::newRow("a line cut short") << good.left(good.size() - 3) << 400 << QByteArray("62 characters");
        QTest::newRow("blanks as +") << QByteArray(good).replace("%20", "+") << 400 << QByteArray("mark");
        QTest::newRow("31 hex digits stay in the line")
            << good + "&id=" + kId.left(31) << 400 << QByteArray("62 characters");
        QTest::newRow("a non-hex digit stays in the line")
            << good + "&id=" + kId.left(31) + "g" << 400 << QByteArray("62 characters");
        QTest::newRow("id twice") << good + "&id=" + kId + "&id=" + kId << 400 << QByteArray("62 characters");
        QTest::newRow("a field after the ids") << good + "&id=" + kId + "&x=1" << 400 << QByteArray("62 characters");
        QTest::newRow("no score") << QByteArray(good).replace("%20150", "%20%20%20%20") << 400
                                  << QByteArray("score is missing");
        QTest::newRow("ten digits from a zero") << QByteArray(good).replace("%20%20%20%20%20%20%20150", "0123456789")
                                                << 400 << QByteArray("positive whole number");
        QTest::newRow("over 2 KiB") << good + "&pad=" + QByteArray(2100, 'a') << 414 << QByteArray("too long");
    }

    void malformed_queries()
    {
        QFETCH(QByteArray, query);
        QFETCH(int, status);
        QFETCH(QByteArray, reason);
        const auto read = read_save_query(query.toStdString());
        const auto* fault = std::get_if<SaveRequestFault>(&read);
        QVERIFY(fault);
        QCOMPARE(fault->status, status);
        QVERIFY2(fault->reason.find(reason.toStdString()) != std::string::npos, fault->reason.c_str());
        QVERIFY(fault->reason.find('\n') == std::string::npos);
    }

    // Older clients put a raw "&" into names and the ids may come in either order, in
    // either case; the line and the ids still read.
    void what_older_and_other_clients_send()
    {
        const QByteArray line =
            "Code=%201" + QByteArray("%20").repeated(44) + "%C2%E0%F1%FF+&" + QByteArray("%20").repeated(8) + "12";
        for (const QByteArray& query :
             {line + "&game=" + kGame.toUpper() + "&id=" + kId, line + "&id=" + kId + "&game=" + kGame}) {
            const auto read = read_save_query(query.toStdString());
            const auto* request = std::get_if<SaveRequest>(&read);
            QVERIFY(request);
            QCOMPARE(QString::fromStdU16String(request->entry.name), QStringLiteral("Вася+&"));
            QCOMPARE(QByteArray::fromStdString(request->id), kId);
            QCOMPARE(QByteArray::fromStdString(request->game), kGame);
        }
    }
};

QTEST_APPLESS_MAIN(TestSaveRequest)
#include "test_save_request.moc"
