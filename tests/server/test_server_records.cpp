// fortaklya-records over HTTP: the records file, the wire forms of a submission, the
// refusals, hostile names, the page, restarts, record ids, the server's mark on every
// reply, bans against look-alikes, upgrades of old databases and the command line.
#include <QtTest>

#include <QDir>
#include <QRegularExpression>

#include <signal.h>

#include "core/cp1251.h"
#include "core/records_file.h"
#include "server/server_harness.h"

using namespace server_test;

using Entries = QList<QPair<QString, qint64>>;
using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// One save of a test's games: game is a letter naming one of the test's games, or empty
// for a save without a game id.
struct GameSave {
    // A letter standing for one of the row's games; oneRowPerGame turns each distinct letter into
    // one fresh id. Empty means the save carries no game id, because the lookup of an empty key
    // finds no entry and yields an empty id.
    QString game;
    QString name;
    qint64 bank = 0;
};
using GameSaves = QList<GameSave>;
// Registers the list type with Qt's meta-type system, which QTest::addColumn<GameSaves> and QFETCH
// need to carry it as a data column.
Q_DECLARE_METATYPE(GameSaves)

namespace {

// Gives a records.dat body to the core parser: recordsText decodes the windows-1251 bytes into a
// QString, whose UTF-16 units are passed as a char16_t view. The result is optional, so callers
// check has_value before reading rows.
std::optional<fortaklya::RecordsTable> readRecords(const QByteArray& body)
{
    QString text = recordsText(body);
    return fortaklya::read_records(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), text.size()));
}

// Copies the name of row i into a QString from its UTF-16 data and length. The index is not
// checked, so callers keep i below the table's row count; the tests read at most the first six of
// the ten rows.
QString nameAt(const fortaklya::RecordsTable& table, int i)
{
    return QString::fromUtf16(table.rows[i].name.data(), static_cast<qsizetype>(table.rows[i].name.size()));
}

} // namespace

// Each slot either starts its own server on a fresh temporary database, so rows cannot leak
// between checks, or uses the shared server for checks that store nothing. Data-driven slots get
// their rows from the matching _data slot.
class TestServerRecords : public QObject {
    Q_OBJECT

private:
    // Declared before shared_, so it is destroyed after the shared server and the database file
    // outlives the process that uses it.
    QTemporaryDir dir_;
    // One server for the checks that must leave nothing behind.
    std::unique_ptr<RecordsServer> shared_;

private slots:
    // Runs once before every other slot. The shared server started here serves the refusal,
    // method, HEAD and conditional-GET checks, and commandLine uses its port and file as the busy
    // ones. Those slots check that nothing is stored, so none of them may add a record.
    void initTestCase()
    {
        // An invalid temporary directory has no usable path, so stop here rather than fail later
        // with a confusing error.
        QVERIFY(dir_.isValid());
        // An explicit file name, so commandLine's "@shared" row can hand this exact path to a
        // second process.
        shared_ = std::make_unique<RecordsServer>(newDatabase(dir_, QStringLiteral("shared.sqlite3")));
        QVERIFY2(shared_->start(), qPrintable(shared_->log()));
    }

    // SIGTERM must end the shared server cleanly; the log is printed if it does not.
    void cleanupTestCase() { QVERIFY2(shared_->stop(SIGTERM), qPrintable(shared_->log())); }

    // "submitted" is the order of sending; "expected" is the records file's rows from the top,
    // which expectedRecords pads to ten blank entries.
    void recordsFileFollowsSubmissions_data()
    {
        QTest::addColumn<Entries>("submitted");
        QTest::addColumn<Entries>("expected");

        // With no submissions the file still holds ten entries, all blank.
        QTest::newRow("nothing yet: ten blank entries") << Entries{} << Entries{};
        QTest::newRow("best first, padded") << Entries{{"Лис", 2400}, {"Сова", 5200}, {"Anonymous", 150}, {"Ёж", 1800}}
                                            << Entries{{"Сова", 5200}, {"Лис", 2400}, {"Ёж", 1800}, {"Anonymous", 150}};
        // Three results of 700 must keep the order they arrived in, under the 900 that came third.
        QTest::newRow("equal scores: the earlier first")
            << Entries{{"Первый", 700}, {"Второй", 700}, {"Выше", 900}, {"Третий", 700}}
            << Entries{{"Выше", 900}, {"Первый", 700}, {"Второй", 700}, {"Третий", 700}};

        // Ten results from 1000 down to 100: i = 0 gives 1000, i = 9 gives 100.
        Entries ten;
        for (int i = 0; i < 10; ++i)
            ten.append({QStringLiteral("Игрок%1").arg(i), 1000 - 100 * i}); // 1000 ... 100
        // An eleventh result of 100 only equals the tenth; the earlier one keeps its place, so the
        // file is the same ten.
        Entries tieAtTenth = ten;
        tieAtTenth.append({QStringLiteral("Поздний"), 100});
        QTest::newRow("a tie with the tenth stays out") << tieAtTenth << ten;
        // 101 beats the tenth's 100 but not the ninth's 200, so the first nine stay and the
        // newcomer becomes the tenth.
        Entries beatsTenth = ten;
        beatsTenth.append({QStringLiteral("Выскочка"), 101});
        Entries pushed = ten.mid(0, 9);
        pushed.append({QStringLiteral("Выскочка"), 101});
        QTest::newRow("beating the tenth pushes it out") << beatsTenth << pushed;
        // Twelve results rising from 10 to 21, each higher than all before it. The file then holds
        // p11 down to p2 (21 to 12), and p0 and p1 fall out.
        Entries lowFirst;
        for (int i = 0; i < 12; ++i)
            lowFirst.append({QStringLiteral("p%1").arg(i), 10 + i});
        Entries topOfLow;
        for (int i = 11; i >= 2; --i)
            topOfLow.append({QStringLiteral("p%1").arg(i), 10 + i});
        QTest::newRow("each newcomer climbs over all") << lowFirst << topOfLow;

        // Russian, Ukrainian and Belarusian letters and typographic symbols all exist in
        // windows-1251, so each name comes back exactly as sent.
        QTest::newRow("Cyrillic names, windows-1251 throughout")
            << Entries{{"Ёлка ёжик Щука", 30}, {"ЯяЖжЇїЄєІіЎў", 20}, {"№ «ё» – …", 10}}
            << Entries{{"Ёлка ёжик Щука", 30}, {"ЯяЖжЇїЄєІіЎў", 20}, {"№ «ё» – …", 10}};
        // Fifty blanks fill the whole name field and come back as an empty name; the leading
        // blanks of "   Тень" are dropped the same way.
        QTest::newRow("a name of blanks is an empty name")
            << Entries{{QString(50, QLatin1Char(' ')), 77}, {"   Тень", 5}} << Entries{{"", 77}, {"Тень", 5}};
        // The largest nine-digit score, stored and shown unchanged.
        QTest::newRow("scores up to nine digits")
            << Entries{{"max", 999999999}, {"one", 1}} << Entries{{"max", 999999999}, {"one", 1}};
        // Ten digits fill the score's ten columns, with no blank before them.
        QTest::newRow("ten digits fill the field")
            << Entries{{"billion", 1000000000}, {QString(50, u'Я'), 9999999999}, {"one", 1}}
            << Entries{{QString(50, u'Я'), 9999999999}, {"billion", 1000000000}, {"one", 1}};
    }

    // Every row gets a fresh server. The file is checked right after the submissions, the database
    // must hold every result including those outside the ten, and a restart must rebuild the same
    // file from the database.
    void recordsFileFollowsSubmissions()
    {
        QFETCH(Entries, submitted);
        QFETCH(Entries, expected);
        QTemporaryDir dir;
        RecordsServer server(newDatabase(dir));
        QVERIFY2(server.start(), qPrintable(server.log()));
        // submit is the harness's helper that sends one save and returns the HTTP status.
        for (const auto& [name, score] : submitted)
            QCOMPARE(submit(server.port(), name, score), 200);

        Reply reply = get(server.port(), kRecordsTarget);
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.header("Content-Type"), QByteArray("text/plain; charset=windows-1251"));
        QCOMPARE(recordsText(reply.body), expectedRecords(expected));
        // Results that miss the top ten are kept all the same.
        QCOMPARE(storedRows(server.dbPath()).size(), submitted.size());
        // The same names restored from the database after a restart.
        QVERIFY(server.stop(SIGTERM));
        // The same server object is started again on the same database file.
        QVERIFY2(server.start(), qPrintable(server.log()));
        QCOMPARE(recordsText(get(server.port(), kRecordsTarget).body), expectedRecords(expected));
    }

    // Checks the wire bytes of records.dat rather than the decoded text, and that the HTML page
    // carries the same name as UTF-8.
    void cyrillicGoesOutAsWindows1251Bytes()
    {
        QTemporaryDir dir;
        RecordsServer server(newDatabase(dir));
        QVERIFY2(server.start(), qPrintable(server.log()));
        QCOMPARE(submit(server.port(), QStringLiteral("Ёжик"), 42), 200);
        QByteArray body = get(server.port(), kRecordsTarget).body;
        // The body must open with a separator, the name encoded one byte per letter, and the score
        // "42", each closed by a separator. On failure the body is shown as hex.
        QVERIFY2(body.startsWith(">*<\xA8\xE6\xE8\xEA>*<42>*<"), body.toHex(' ').constData());
        QByteArray page = get(server.port(), "/").body;
        QVERIFY(page.contains("Ёжик")); // the page is UTF-8
    }

    // Each row is a raw query that must decode to one 62-character line. "%201" gives " 1", the
    // record's mark, and the blanks pad the name to 50 characters and the score to 10.
    void wireFormsOfASubmission_data()
    {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("score");

        // An escaped blank; its repeat counts make the padding. In the first row 41 blanks plus
        // "Anonymous" (9) make 50, and 7 blanks plus "150" (3) make 10.
        QByteArray b = "%20";
        QTest::newRow("the game's own example") << "Code=%201" + b.repeated(41) + "Anonymous" + b.repeated(7) + "150"
                                                << QStringLiteral("Anonymous") << qint64(150);
        // "A%23%26%2B%25%3F~" decodes to seven characters, so 43 blanks make up the name's 50;
        // escaped & and + must not split the query or turn into a blank.
        QTest::newRow("symbols escaped by the game arrive intact")
            << "Code=%201" + b.repeated(43) + "A%23%26%2B%25%3F~" + b.repeated(7) + "321" << QStringLiteral("A#&+%?~")
            << qint64(321);
        // Four escaped bytes plus a raw "+&" give a six-character name behind 44 blanks. The raw +
        // must stay a plus and the raw & must stay inside the line.
        QTest::newRow("older client: Cyrillic escaped, symbols raw")
            << "Code=%201" + b.repeated(44) + "%C2%E0%F1%FF+&" + b.repeated(8) + "12" << QStringLiteral("Вася+&")
            << qint64(12);
        // Hex digits in lower case decode like upper case; 46 blanks plus four letters make 50.
        QTest::newRow("lower-case escapes") << "Code=%201" + b.repeated(46) + "%c2%e0%f1%ff" + b.repeated(8) + "12"
                                            << QStringLiteral("Вася") << qint64(12);
        // Code need not be the first parameter; the name "Name" (4) and the score "7" (1) fill 50
        // and 10 with 46 and 9 blanks.
        QTest::newRow("Code after another parameter")
            << "v=2&Code=%201" + b.repeated(46) + "Name" + b.repeated(9) + "7" << QStringLiteral("Name") << qint64(7);
        // Both are 32 hex digits, the form an id and a game id take.
        const QByteArray id = "&id=0123456789abcdef0123456789abcdef";
        const QByteArray game = "&game=fedcba9876543210fedcba9876543210";
        QTest::newRow("an id and a game after the line")
            << "Code=%201" + b.repeated(41) + "Anonymous" + b.repeated(7) + "150" + id + game
            << QStringLiteral("Anonymous") << qint64(150);
        // The raw & inside the name must not be taken for the start of a parameter, while the
        // &game= and &id= after the line, here in the other order, still must be.
        QTest::newRow("older client's raw & in the name, then a game and an id")
            << "Code=%201" + b.repeated(44) + "%C2%E0%F1%FF+&" + b.repeated(8) + "12" + game + id
            << QStringLiteral("Вася+&") << qint64(12);
    }

    // The save must succeed on a fresh server, records.dat must show exactly the decoded name and
    // score, and the single stored row must hold the decoded name.
    void wireFormsOfASubmission()
    {
        QFETCH(QByteArray, query);
        QFETCH(QString, name);
        QFETCH(qint64, score);
        QTemporaryDir dir;
        RecordsServer server(newDatabase(dir));
        QVERIFY2(server.start(), qPrintable(server.log()));
        Reply reply = get(server.port(), kSaveTarget + '?' + query);
        QVERIFY2(reply.status == 200, reply.body.constData());
        QCOMPARE(recordsText(get(server.port(), kRecordsTarget).body), expectedRecords({{name, score}}));
        QList<StoredRow> rows = storedRows(server.dbPath());
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].name, name);
    }

    // Each row is sent to the shared server; "reason" only has to appear somewhere in the one-line
    // answer.
    void malformedSubmissionIsRefused_data()
    {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reason"); // part of the one-line answer

        // Builds a line the way the game pads it: " 1", the name right-aligned in 50 columns, the
        // score right-aligned in 10. The rows here keep names within 50 bytes and scores within
        // 10.
        auto line = [](const QByteArray& name, const QByteArray& score) {
            // Raw windows-1251 bytes, padded like the game pads them.
            return QByteArray(" 1") + QByteArray(50 - name.size(), ' ') + name + QByteArray(10 - score.size(), ' ')
                   + score;
        };
        // Percent-encodes every byte outside the unreserved set, so blanks travel as %20 and raw
        // bytes as escapes.
        auto code = [](const QByteArray& raw) { return "Code=" + raw.toPercentEncoding(); };
        const QByteArray good = line("Anonymous", "150");
        // 2 for the mark, 50 for the name and 10 for the score: every well-formed line is 62
        // characters.
        QCOMPARE(good.size(), 62);

        const QByteArray missing = "missing Code";
        const QByteArray escape = "percent escape";
        const QByteArray length = "62 characters";
        const QByteArray mark = "mark";
        const QByteArray whole = "positive whole number";
        const QByteArray no_score = "score is missing";
        const QByteArray control = "control character";
        QTest::newRow("no query") << QByteArray() << 400 << missing;
        QTest::newRow("no Code") << QByteArray("Name=x") << 400 << missing;
        // The parameter name is matched with its case, so "code" counts as no Code at all.
        QTest::newRow("code in lower case") << "code=" + good.toPercentEncoding() << 400 << missing;
        // A Code that is present but empty is refused for its length, not as missing.
        QTest::newRow("empty Code") << QByteArray("Code=") << 400 << length;
        // "%G1" is no valid escape; the others end with an escape cut to one hex digit or to a
        // bare percent.
        QTest::newRow("broken escape %G1") << code(good).replace("Anonymous", "An%G1ymous") << 400 << escape;
        QTest::newRow("escape cut short") << code(good) + "%4" << 400 << escape;
        QTest::newRow("lone percent at the end") << code(good) + "%" << 400 << escape;
        // Dropping the first character or adding a blank in front gives 61 and 63 characters.
        QTest::newRow("61 characters") << code(good.mid(1)) << 400 << length;
        QTest::newRow("63 characters") << code(" " + good) << 400 << length;
        // '+' is not decoded to a blank here, so the mark reads "+1" instead of " 1" and the line
        // fails at its mark.
        QTest::newRow("blanks as +") << "Code=" + QByteArray(good).replace(' ', '+') << 400 << mark;
        // The mark must be exactly a blank followed by 1: " 2", "01" and "1 " all fail.
        QTest::newRow("mark 2") << code(QByteArray(good).replace(0, 2, " 2")) << 400 << mark;
        QTest::newRow("mark 01") << code(QByteArray(good).replace(0, 2, "01")) << 400 << mark;
        QTest::newRow("mark without blank") << code(QByteArray(good).replace(0, 2, "1 ")) << 400 << mark;
        // Zero, a sign, a fraction, a leading zero, letters or an inner blank all fail the rule
        // for a positive whole score.
        QTest::newRow("score 0") << code(line("Anonymous", "0")) << 400 << whole;
        QTest::newRow("negative score") << code(line("Anonymous", "-5")) << 400 << whole;
        QTest::newRow("fraction") << code(line("Anonymous", "1.5")) << 400 << whole;
        QTest::newRow("leading zero") << code(line("Anonymous", "007")) << 400 << whole;
        QTest::newRow("plus sign") << code(line("Anonymous", "+5")) << 400 << whole;
        QTest::newRow("letters") << code(line("Anonymous", "12a")) << 400 << whole;
        QTest::newRow("blank inside the score") << code(line("Anonymous", "1 2")) << 400 << whole;
        // A score field of ten blanks has its own message.
        QTest::newRow("no score") << code(line("Anonymous", "")) << 400 << no_score;
        // Ten digits fill the columns (stored, see recordsFileFollowsSubmissions), never from a zero.
        QTest::newRow("ten digits from a zero") << code(line("Anonymous", "0123456789")) << 400 << whole;
        // The name may not contain the file's field separator, whether around other letters or
        // alone.
        QTest::newRow("name holds >*<") << code(line("a>*<b", "10")) << 400 << QByteArray("separator");
        QTest::newRow("name is >*<") << code(line(">*<", "10")) << 400 << QByteArray("separator");
        // Newline, carriage return, tab, NUL, DEL and a byte with no windows-1251 letter are all
        // refused as control characters.
        QTest::newRow("newline in name") << code(line("x\ny", "10")) << 400 << control;
        QTest::newRow("carriage return") << code(line("x\r", "10")) << 400 << control;
        QTest::newRow("tab in name") << code(line("x\ty", "10")) << 400 << control;
        QTest::newRow("NUL in name") << code(line(QByteArray("x\0y", 3), "10")) << 400 << control;
        QTest::newRow("DEL in name") << code(line("x\x7Fy", "10")) << 400 << control;
        QTest::newRow("byte 0x98, no windows-1251 letter") << code(line("x\x98y", "10")) << 400 << control;
        // The id ends in "g", so it is no id: "&id=…" is read as part of the Code value, which is
        // then too long.
        QTest::newRow("an id that is not 32 hex digits stays in the line")
            << code(good) + "&id=0123456789abcdef0123456789abcdeg" << 400 << length;
        // Over 2 KiB of query or 8 KiB of target gives 414 rather than a parse of the line.
        QTest::newRow("query over 2 KiB")
            << code(good) + "&pad=" + QByteArray(2100, 'a') << 414 << QByteArray("too long");
        QTest::newRow("target over 8 KiB")
            << code(good) + "&pad=" + QByteArray(9000, 'a') << 414 << QByteArray("too long");
    }

    // Runs against the shared server, so every refusal must also leave its database and
    // records.dat empty for the slots after it.
    void malformedSubmissionIsRefused()
    {
        QFETCH(QByteArray, query);
        QFETCH(int, status);
        QFETCH(QByteArray, reason);
        // No '?' when the row has no query, so "no query" sends the bare save path.
        QByteArray target = kSaveTarget + (query.isEmpty() ? QByteArray() : '?' + query);
        Reply reply = get(shared_->port(), target);
        QCOMPARE(reply.status, status);
        // The answer is a single line: exactly one newline, at the end.
        QVERIFY2(reply.body.endsWith('\n') && reply.body.count('\n') == 1, reply.body.constData());
        QVERIFY2(reply.body.contains(reason), reply.body.constData());
        // A row stored here would break every later slot that uses the shared server.
        QCOMPARE(storedRows(shared_->dbPath()).size(), 0);
        QCOMPARE(recordsText(get(shared_->port(), kRecordsTarget).body), expectedRecords({}));
    }

    // Requests by method and path that are not a valid read or save: 405 for a known path with the
    // wrong method, 404 for an unknown path.
    void otherRequests_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<int>("status");

        // A valid save target, so only the method decides the answer.
        QByteArray save = saveTarget(recordLine(QStringLiteral("Anonymous"), 150));
        // HEAD is refused on the save path, although records.dat answers it (see
        // headAnswersWithoutBody).
        QTest::newRow("POST a submission") << QByteArray("POST") << save << 405;
        QTest::newRow("HEAD a submission") << QByteArray("HEAD") << save << 405;
        QTest::newRow("PUT records.dat") << QByteArray("PUT") << kRecordsTarget << 405;
        QTest::newRow("DELETE the page") << QByteArray("DELETE") << QByteArray("/") << 405;
        // records.dat is served only at its own path; the bare file name at the root is unknown.
        QTest::newRow("unknown path") << QByteArray("GET") << QByteArray("/records.dat") << 404;
        // replace changes save in place; it is the last row that uses it.
        QTest::newRow("save under another folder")
            << QByteArray("GET") << save.replace("/fortaklya/", "/other/") << 404;
        QTest::newRow("POST elsewhere") << QByteArray("POST") << QByteArray("/x") << 404;
        // Blanks in the request line break HTTP itself; no client of ours sends them.
        QTest::newRow("raw blanks in the target")
            << QByteArray("GET") << kSaveTarget + "?Code=" + recordLine(QStringLiteral("Anonymous"), 150) << 400;
    }

    // Every request declares an empty body, so the answer depends on method and path alone.
    void otherRequests()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(int, status);
        Reply reply = send(shared_->port(), Request{method, target, {{"Content-Length", "0"}}, {}});
        QCOMPARE(reply.status, status);
        // A 405 must name the methods allowed in an Allow header.
        if (status == 405)
            QVERIFY(!reply.header("Allow").isEmpty());
        // None of these requests may store anything on the shared server.
        QCOMPARE(storedRows(shared_->dbPath()).size(), 0);
    }

    // HEAD gets the GET's status and Content-Length, here compared with a real GET's body size,
    // but no body bytes.
    void headAnswersWithoutBody()
    {
        Reply reply = send(shared_->port(), Request{"HEAD", kRecordsTarget, {}, {}});
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.body, QByteArray());
        QCOMPARE(reply.header("Content-Length").toInt(), get(shared_->port(), kRecordsTarget).body.size());
    }

    // Names that contain only part of the separator or HTML markup are accepted and must come out
    // intact in the file and escaped on the page. Names with the full separator or a line break
    // are refused.
    void hostileNamesKeepFileAndPageIntact()
    {
        QTemporaryDir dir;
        RecordsServer server(newDatabase(dir));
        QVERIFY2(server.start(), qPrintable(server.log()));
        const QStringList accepted{QStringLiteral("<script>alert(1)</script>"),
                                   QStringLiteral(">*"),
                                   QStringLiteral("*<"),
                                   QStringLiteral("a>>**<<b"),
                                   QStringLiteral("&amp; \"q\" 'a'"),
                                   QStringLiteral("<")};
        const QStringList refused{QStringLiteral(">*<"), QStringLiteral("x>*<y"), QStringLiteral("line\nbreak"),
                                  QStringLiteral("<b>\r\n</b>")};
        // Scores fall from 1000, so the file's order is the order of the accepted list.
        qint64 score = 1000;
        for (const QString& name : accepted)
            QCOMPARE(submit(server.port(), name, score--), 200);
        // 5000 would top the ten, so a refused name that slipped in would show up in the checks
        // below.
        for (const QString& name : refused)
            QCOMPARE(submit(server.port(), name, 5000), 400);

        QByteArray body = get(server.port(), kRecordsTarget).body;
        // An opening separator plus two per entry (after the name and after the score) over ten
        // entries: 1 + 2 × 10 = 21. Any extra would mean a name split a field.
        QCOMPARE(body.count(">*<"), 21);
        auto table = readRecords(body);
        QVERIFY(table.has_value());
        for (int i = 0; i < accepted.size(); ++i)
            QCOMPARE(nameAt(*table, i), accepted[i]);

        Reply page = get(server.port(), "/");
        QCOMPARE(page.status, 200);
        QCOMPARE(page.header("Content-Type"), QByteArray("text/html; charset=utf-8"));
        // Markup from names must reach the page only as escaped text, never as live tags.
        QVERIFY(!page.body.contains("<script"));
        QVERIFY(page.body.contains("&lt;script&gt;alert(1)&lt;/script&gt;"));
        // Each special character is escaped once, so "&amp;" in a name becomes "&amp;amp;" on the
        // page.
        QVERIFY(page.body.contains("&amp;amp; &quot;q&quot; &#39;a&#39;"));
        QVERIFY(!page.body.contains("<b>"));
        // Each stored today: the page's three tens (today, the week, all time) hold them all.
        QCOMPARE(page.body.count("<tr>"), 3 * accepted.size());
    }

    // Names the server never accepts can still reach the database through its shell;
    // the published file and page must survive them.
    void namesEditedIntoTheDatabaseAreMadeSafe()
    {
        // PostgreSQL with UTF-8 refuses the invalid text inserted below, so the check runs only on
        // SQLite.
        if (onPostgres())
            QSKIP("edits bytes into SQLite that a UTF-8 PostgreSQL database refuses");
        QTemporaryDir dir;
        RecordsServer server(newDatabase(dir));
        QVERIFY2(server.start(), qPrintable(server.log()));
        // The rows are written while the server is stopped; the restart loads them from the
        // database.
        QVERIFY(server.stop(SIGTERM));
        QString error;
        // Scores 90 down to 40 fix the order, so row i of the file is the i-th inserted name.
        QVERIFY2(execSql(server.dbPath(),
                         "INSERT INTO records (name, score, accepted_at) VALUES "
                         "('a>*<b', 90, 0), ('two' || char(10) || 'lines', 80, 0), "
                         "('" + QByteArray(120, 'L')
                             + "', 70, 0), "
                               "('emoji 😀 and 中文', 60, 0), (CAST(X'C0E1E2FF' AS TEXT), 50, 0), "
                               "('<img src=x>', 40, 0)",
                         &error),
                 qPrintable(error));
        QVERIFY2(server.start(), qPrintable(server.log()));

        QByteArray body = get(server.port(), kRecordsTarget).body;
        QCOMPARE(body.count(">*<"), 21);
        auto table = readRecords(body);
        QVERIFY(table.has_value());
        // The separator and the newline each turn into '?', which keeps the file's structure.
        QCOMPARE(nameAt(*table, 0), QStringLiteral("a>?<b"));
        QCOMPARE(nameAt(*table, 1), QStringLiteral("two?lines"));
        // A 120-character name is cut to the file's 50.
        QCOMPARE(nameAt(*table, 2), QString(50, QLatin1Char('L')));
        // Each character windows-1251 cannot hold becomes one '?': the emoji gives one and the two
        // Chinese characters give two.
        QCOMPARE(nameAt(*table, 3), QStringLiteral("emoji ? and ??"));
        QCOMPARE(nameAt(*table, 4), QStringLiteral("Абвя")); // not UTF-8: read as windows-1251
        // Only the score is checked for the markup name; its text appears below in the page check.
        QCOMPARE(table->rows[5].score, 40.0);
        QByteArray page = get(server.port(), "/").body;
        QVERIFY(!page.contains("<img"));
        // The page is UTF-8, so it shows the emoji the file had to replace.
        QVERIFY(page.contains("😀")); // the page can show what the file cannot
    }

    void stopsCleanlyOnSignal_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }

    // After the signal the log must say "stopped", no write-ahead log file may remain, and the
    // record saved before must be in the database.
    void stopsCleanlyOnSignal()
    {
        QFETCH(int, signalNumber);
        QTemporaryDir dir;
        RecordsServer server(newDatabase(dir));
        QVERIFY2(server.start(), qPrintable(server.log()));
        QCOMPARE(submit(server.port(), QStringLiteral("До остановки"), 10), 200);
        QVERIFY2(server.stop(signalNumber), qPrintable(server.log()));
        QVERIFY(server.log().contains(QStringLiteral("stopped")));
        // Closed cleanly: the write-ahead log was folded back and removed.
        QVERIFY(!QFile::exists(server.dbPath() + QStringLiteral("-wal")));
        QCOMPARE(storedRows(server.dbPath()).size(), 1);
    }

    // One log line per request, with the query dropped so no name reaches the log, and a newline
    // in the path escaped so it cannot start a line of its own.
    void logsOneLinePerRequestWithoutTheName()
    {
        QTemporaryDir dir;
        RecordsServer server(newDatabase(dir));
        QVERIFY2(server.start(), qPrintable(server.log()));
        // A name that is easy to search for in the log below.
        QCOMPARE(submit(server.port(), QStringLiteral("Secretname"), 10), 200);
        // The escaped newline sits in the query, which is left out of the log.
        QCOMPARE(get(server.port(), kRecordsTarget + "?x=1%0Aforged").status, 200);
        // Here the escaped newline is in the path, so the log must show it escaped.
        QCOMPARE(get(server.port(), "/no%0Aforged").status, 404);
        QVERIFY(server.stop(SIGTERM));
        // Empty lines are dropped; lines that are not request lines simply fail to match below.
        const QStringList lines = server.log().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // A UTC time with milliseconds, the client address, the method, the target without blanks,
        // the status and a duration in ms.
        QRegularExpression request(QStringLiteral(
            "^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z 127\\.0\\.0\\.1 GET (\\S+) (\\d{3}) [\\d.]+ms"));
        QStringList seen;
        for (const QString& line : lines) {
            auto m = request.match(line);
            if (m.hasMatch())
                seen << m.captured(1) + QLatin1Char(' ') + m.captured(2);
        }
        // Both logged targets lack their queries, and the path's newline appears as the four
        // characters \x0A.
        QCOMPARE(seen, (QStringList{QString::fromLatin1(kSaveTarget) + QStringLiteral(" 200"),
                                    QString::fromLatin1(kRecordsTarget) + QStringLiteral(" 200"),
                                    QStringLiteral("/no\\x0Aforged 404")}));
        // Neither the name nor a line starting with "forged" may appear anywhere in the log.
        QVERIFY(!server.log().contains(QStringLiteral("Secretname")));
        QVERIFY(!server.log().contains(QStringLiteral("\nforged")));
    }

    // Each row gives the --db argument and XDG_DATA_HOME relative to a fresh directory that also
    // serves as HOME, and the file the database must end up in.
    void databaseLocation_data()
    {
        QTest::addColumn<QString>("dbArg");        // relative to a fresh folder; empty: no --db
        QTest::addColumn<QString>("xdgDataHome");  // relative; empty: unset
        QTest::addColumn<QString>("expectedFile"); // relative

        // Missing parent folders are created for a file path.
        QTest::newRow("--db file in a new folder") << "deep/er/x.db"
                                                   << ""
                                                   << "deep/er/x.db";
        // An existing folder gets the default file name records.sqlite3 inside it.
        QTest::newRow("--db existing folder") << "."
                                              << ""
                                              << "records.sqlite3";
        // A trailing slash marks a folder even when it does not exist yet.
        QTest::newRow("--db folder with slash") << "new/"
                                                << ""
                                                << "new/records.sqlite3";
        // A path without an extension that does not exist is taken as a folder.
        QTest::newRow("--db new folder, no extension") << "data/fortaklya"
                                                       << ""
                                                       << "data/fortaklya/records.sqlite3";
        // "@file:" makes the test create the file first, empty; an existing file is used as the
        // database even without an extension.
        QTest::newRow("--db existing file, no extension") << "@file:plain"
                                                          << ""
                                                          << "plain";
        // Without --db the database goes under XDG_DATA_HOME/fortaklya.
        QTest::newRow("XDG_DATA_HOME") << ""
                                       << "xdg"
                                       << "xdg/fortaklya/records.sqlite3";
        // Without --db or XDG_DATA_HOME it falls back to HOME/.local/share/fortaklya.
        QTest::newRow("HOME fallback") << ""
                                       << ""
                                       << ".local/share/fortaklya/records.sqlite3";
    }

    void databaseLocation()
    {
        // Only SQLite keeps its data in a file whose place can be checked.
        if (onPostgres())
            QSKIP("where a SQLite file goes");
        QFETCH(QString, dbArg);
        QFETCH(QString, xdgDataHome);
        QFETCH(QString, expectedFile);
        QTemporaryDir dir;
        // HOME points into the temporary directory and XDG_DATA_HOME is unset unless the row asks
        // for it, so no row writes into the real home.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), dir.path());
        env.remove(QStringLiteral("XDG_DATA_HOME"));
        if (!xdgDataHome.isEmpty())
            env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(xdgDataHome));
        // Strips the six characters of "@file:" and creates the named file, empty; it is closed
        // when the QFile leaves the block.
        if (dbArg.startsWith(QStringLiteral("@file:"))) {
            dbArg = dbArg.mid(6);
            QFile empty(dir.filePath(dbArg)); // an empty file is an empty SQLite database
            QVERIFY(empty.open(QIODevice::WriteOnly));
        }
        // An empty path makes the harness start the server without --db.
        RecordsServer server(dbArg.isEmpty() ? QString() : dir.path() + QLatin1Char('/') + dbArg);
        QVERIFY2(server.start(env), qPrintable(server.log()));
        QCOMPARE(submit(server.port(), QStringLiteral("Здесь"), 5), 200);
        QVERIFY(server.stop(SIGTERM));
        QString file = dir.filePath(expectedFile);
        QVERIFY2(QFile::exists(file), qPrintable(file));
        // The file must have been put into write-ahead-log mode.
        QCOMPARE(journalMode(file), QStringLiteral("wal"));
        QList<StoredRow> rows = storedRows(file);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].name, QStringLiteral("Здесь"));
    }

    // "@tag" and "@date" are replaced by the ETag and Last-Modified of a plain GET made just
    // before the conditional one.
    void conditionalGet_data()
    {
        QTest::addColumn<HeaderList>("headers"); // @tag, @date: the current ones
        QTest::addColumn<int>("status");
        using H = HeaderList;

        QTest::newRow("the current tag") << H{{"If-None-Match", "@tag"}} << 304;
        QTest::newRow("another tag") << H{{"If-None-Match", "\"0123456789abcdef\""}} << 200;
        // A weak W/ prefix still matches the tag for If-None-Match.
        QTest::newRow("the weak form of the tag") << H{{"If-None-Match", "W/@tag"}} << 304;
        QTest::newRow("the tag in a list") << H{{"If-None-Match", "\"old\", @tag"}} << 304;
        QTest::newRow("any tag") << H{{"If-None-Match", "*"}} << 304;
        QTest::newRow("modified since its own date") << H{{"If-Modified-Since", "@date"}} << 304;
        // A date before the file's last change means it was modified since, so the body is sent.
        QTest::newRow("modified since a day before")
            << H{{"If-Modified-Since", "Sat, 01 Jan 2000 00:00:00 GMT"}} << 200;
        // A date that cannot be parsed is ignored, leaving a plain 200.
        QTest::newRow("a date that is no date") << H{{"If-Modified-Since", "yesterday"}} << 200;
        // When If-None-Match is present it decides alone, so the matching date cannot turn the
        // differing tag into a 304.
        QTest::newRow("a tag that differs wins over a date that matches")
            << H{{"If-None-Match", "\"old\""}, {"If-Modified-Since", "@date"}} << 200;
    }

    // Runs on the shared server, whose file stays empty, so the tag and date stay the same between
    // the two requests.
    void conditionalGet()
    {
        QFETCH(HeaderList, headers);
        QFETCH(int, status);
        Reply plainGet = get(shared_->port(), kRecordsTarget);
        const QByteArray tag = plainGet.header("ETag");
        const QByteArray date = plainGet.header("Last-Modified");
        // A strong tag: quoted and not empty.
        QVERIFY(tag.startsWith('"') && tag.endsWith('"') && tag.size() > 2);
        QVERIFY(date.endsWith(" GMT"));
        QVERIFY(plainGet.header("Cache-Control").contains("max-age="));
        // Structured bindings by reference, so the placeholders are replaced in the header list
        // that is sent.
        for (auto& [name, value] : headers)
            value.replace("@tag", tag).replace("@date", date);
        Reply reply = send(shared_->port(), Request{"GET", kRecordsTarget, headers, {}});
        QCOMPARE(reply.status, status);
        // The tag is sent again even on a 304.
        QCOMPARE(reply.header("ETag"), tag);
        QCOMPARE(reply.header("X-Content-Type-Options"), QByteArray("nosniff"));
        // The body is empty exactly when the answer is 304.
        QCOMPARE(reply.body.isEmpty(), status == 304);
    }

    // A save must change the tag of records.dat, and a restart on the same data must give back the
    // same tag.
    void newRecordChangesTheTag()
    {
        QTemporaryDir dir;
        RecordsServer server(newDatabase(dir));
        QVERIFY2(server.start(), qPrintable(server.log()));
        const QByteArray before = get(server.port(), kRecordsTarget).header("ETag");
        QCOMPARE(submit(server.port(), QStringLiteral("Новый"), 10), 200);
        // The old tag no longer matches, so the full file comes back with a new tag.
        Reply reply = send(server.port(), Request{"GET", kRecordsTarget, {{"If-None-Match", before}}, {}});
        QCOMPARE(reply.status, 200);
        QVERIFY(reply.header("ETag") != before);
        QVERIFY(recordsText(reply.body).contains(QStringLiteral("Новый")));
        // The same file after a restart keeps its tag, so caches in front keep theirs.
        const QByteArray tag = reply.header("ETag");
        QVERIFY(server.stop(SIGTERM));
        QVERIFY2(server.start(), qPrintable(server.log()));
        // The restarted server must still know the tag given before the stop.
        QCOMPARE(send(server.port(), Request{"GET", kRecordsTarget, {{"If-None-Match", tag}}, {}}).status, 304);
    }

    // A forged score takes a place in the top ten; the moderator removes it, and bans the
    // name, while the server runs.
    void moderationOnARunningServer()
    {
        QTemporaryDir dir;
        RecordsServer server(newDatabase(dir));
        QVERIFY2(server.start(), qPrintable(server.log()));
        // Three spellings of the same name, the last made of a digit and Latin letters, all scored
        // high to enter the ten.
        QCOMPARE(submit(server.port(), QStringLiteral("Вася"), 900), 200);
        QCOMPARE(submit(server.port(), QStringLiteral("Читер"), 999999999), 200);
        QCOMPARE(submit(server.port(), QStringLiteral("Злодей"), 999999998), 200);
        QCOMPARE(submit(server.port(), QStringLiteral("ЗЛОДЕЙ"), 999999997), 200);
        QCOMPARE(submit(server.port(), QStringLiteral("3ЛOДEЙ"), 999999996), 200); // 3, Latin O and E
        QCOMPARE(submit(server.port(), QStringLiteral("Маша"), 700), 200);

        QString out;
        // --list runs as a separate process against the same database while the server keeps
        // running.
        QCOMPARE(server.runCommand({"--list"}, &out), 0);
        // Finds the listing line with score 999999999 and the name Читер at its end, and captures
        // the record number at its start.
        QRegularExpression forged(QStringLiteral("^\\s*(\\d+)\\s+999999999\\s.*Читер$"),
                                  QRegularExpression::MultilineOption);
        auto match = forged.match(out);
        QVERIFY2(match.hasMatch(), qPrintable(out));
        // The listing is ordered by score, highest first.
        QVERIFY(out.indexOf(QStringLiteral("Читер")) < out.indexOf(QStringLiteral("Вася")));

        QCOMPARE(server.runCommand({"--remove", match.captured(1)}, &out), 0);
        QVERIFY2(out.contains(QStringLiteral("Читер")), qPrintable(out));
        // The running server picks up the removal on its own; QTRY polls for up to 3 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(
            !recordsText(get(server.port(), kRecordsTarget).body).contains(QStringLiteral("Читер")), 3000);
        // Removing the same record number again exits with 1 and says there is no such record.
        QCOMPARE(server.runCommand({"--remove", match.captured(1)}, &out), 1);
        QVERIFY2(out.contains(QStringLiteral("no record")), qPrintable(out));

        // Leading blanks and lower case still name the ban. It removes three results: the two case
        // forms and the look-alike made of a digit and Latin letters.
        QCOMPARE(server.runCommand({"--ban-name", "  злодей"}, &out), 0);
        QVERIFY2(out.contains(QStringLiteral("removed 3 results")), qPrintable(out));
        const QList<QPair<QString, qint64>> clean{{"Вася", 900}, {"Маша", 700}};
        QTRY_COMPARE_WITH_TIMEOUT(recordsText(get(server.port(), kRecordsTarget).body), expectedRecords(clean), 3000);
        QVERIFY(!get(server.port(), "/").body.contains("Злодей"));
        // A new save under a case variant of the banned name is refused with 403.
        Reply refused = get(server.port(), saveTarget(recordLine(QStringLiteral("зЛоДеЙ"), 5)));
        QCOMPARE(refused.status, 403);
        // The ban matches the whole name, so a longer name that starts with it is still accepted.
        QCOMPARE(submit(server.port(), QStringLiteral("Злодейка"), 5), 200); // only that name

        // The ban and the removals outlive a restart.
        QVERIFY(server.stop(SIGTERM));
        QVERIFY2(server.start(), qPrintable(server.log()));
        QCOMPARE(submit(server.port(), QStringLiteral("Злодей"), 5), 403);
        QVERIFY(!recordsText(get(server.port(), kRecordsTarget).body).contains(QStringLiteral("Читер")));
        // The listing also reports the banned names, in their stored form.
        QCOMPARE(server.runCommand({"--list", "3"}, &out), 0);
        QVERIFY2(out.contains(QStringLiteral("banned names:   злодей")), qPrintable(out));
    }

    // The game resends a record whose reply it lost, perhaps days later: the id tells the
    // server it holds that record already, whatever happened in between.
    void resendOfAKnownIdAfterARestart()
    {
        QTemporaryDir dir;
        RecordsServer server(newDatabase(dir));
        QVERIFY2(server.start(), qPrintable(server.log()));
        // A fresh record id and a fresh game id; the same target is sent before and after the
        // restart.
        const QByteArray id = newRecordId();
        const QByteArray game = newRecordId();
        const QByteArray target = saveTargetWithId(recordLine(QStringLiteral("Сова"), 500), id, game);
        Reply first = get(server.port(), target);
        QCOMPARE(first.status, 200);
        // A save with an id is acknowledged with "OK", that id and a newline.
        QCOMPARE(first.body, "OK " + id + "\n");

        QVERIFY(server.stop(SIGTERM));
        QVERIFY2(server.start(), qPrintable(server.log()));
        Reply again = get(server.port(), target);
        QCOMPARE(again.status, 200);
        QCOMPARE(again.body, "OK " + id + "\n");
        QCOMPARE(storedRows(server.dbPath()).size(), 1);
        // The game id is stored with the single row.
        QCOMPARE(sqlColumn(server.dbPath(), "SELECT game FROM records"), QList<QByteArray>{game});
        QCOMPARE(recordsText(get(server.port(), kRecordsTarget).body), expectedRecords({{"Сова", 500}}));
        // The same id in upper case is the same record.
        QCOMPARE(get(server.port(), saveTargetWithId(recordLine(QStringLiteral("Сова"), 500), id.toUpper())).body,
                 "OK " + id + "\n");
        QCOMPARE(storedRows(server.dbPath()).size(), 1);
    }

    // An id read from a proxy's log and sent first with another line takes nothing from its
    // owner: the owner's save is stored all the same and acknowledged with its id, and each
    // line's resends are known, also after a restart; the reuse is logged.
    void idSentFirstWithAnotherLine()
    {
        QTemporaryDir dir;
        RecordsServer server(newDatabase(dir));
        QVERIFY2(server.start(), qPrintable(server.log()));
        const QByteArray id = newRecordId();
        // Three lines share one id: 50 under one name with no game, then 7000 under another name
        // with a game, then 7001 under that name with no game.
        const QByteArray forged = saveTargetWithId(recordLine(QStringLiteral("Вор"), 50), id);
        const QByteArray owners = saveTargetWithId(recordLine(QStringLiteral("Хозяйка"), 7000), id, newRecordId());
        const QByteArray third = saveTargetWithId(recordLine(QStringLiteral("Хозяйка"), 7001), id);
        // Each of the three is stored and acknowledged with the shared id.
        for (const QByteArray& target : {forged, owners, third}) {
            const Reply reply = get(server.port(), target);
            QCOMPARE(reply.status, 200);
            QCOMPARE(reply.body, "OK " + id + "\n");
        }
        QCOMPARE(storedRows(server.dbPath()).size(), 3);
        QVERIFY(server.stop(SIGTERM));
        const QString reused = QStringLiteral("record id %1 was stored before with another line").arg(id);
        // The second and third saves each find the id already stored with another line, so the
        // message appears exactly twice.
        QVERIFY2(server.log().count(reused) == 2, qPrintable(server.log()));
        QVERIFY2(server.start(), qPrintable(server.log()));
        // After the restart each line is recognized as its own resend, in any order, and no row is
        // added.
        for (const QByteArray& target : {owners, forged, third, owners})
            QCOMPARE(get(server.port(), target).body, "OK " + id + "\n");
        QCOMPARE(storedRows(server.dbPath()).size(), 3);
        QCOMPARE(recordsText(get(server.port(), kRecordsTarget).body),
                 expectedRecords({{"Хозяйка", 7001}, {"Хозяйка", 7000}, {"Вор", 50}}));
        QVERIFY(server.stop(SIGTERM));
        // The log now covers only the second run; since every resend matched its own line, no
        // reuse was reported.
        QVERIFY2(!server.log().contains(reused), qPrintable(server.log()));
    }

    // Two wins of the same bank under one name are two records, however soon; a line
    // without an id is still taken for a resend within the window.
    void idsTellRecordsApart()
    {
        QTemporaryDir dir;
        RecordsServer server(newDatabase(dir));
        QVERIFY2(server.start(), qPrintable(server.log()));
        const QByteArray line = recordLine(QStringLiteral("Сова"), 500);
        const QByteArray a = newRecordId();
        const QByteArray b = newRecordId();
        // Two ids with the same line make two rows; sending a again is a resend and adds nothing.
        QCOMPARE(get(server.port(), saveTargetWithId(line, a)).body, "OK " + a + "\n");
        QCOMPARE(get(server.port(), saveTargetWithId(line, b)).body, "OK " + b + "\n");
        QCOMPARE(get(server.port(), saveTargetWithId(line, a)).body, "OK " + a + "\n");
        QCOMPARE(storedRows(server.dbPath()).size(), 2);

        // The first save without an id stores a third row; the second, within the window, is taken
        // for a resend of it. Both answer a bare "OK".
        for (int i = 0; i < 2; ++i) {
            Reply plain = get(server.port(), saveTarget(line));
            QCOMPARE(plain.status, 200);
            QCOMPARE(plain.body, QByteArray("OK\n"));
        }
        // The line in look-alike letters is the same line for the window.
        QCOMPARE(get(server.port(), saveTarget(recordLine(QStringLiteral("COBA"), 500))).body, QByteArray("OK\n"));
        // Two rows from the ids and one from the first save without an id.
        QCOMPARE(storedRows(server.dbPath()).size(), 3);
        QCOMPARE(recordsText(get(server.port(), kRecordsTarget).body),
                 expectedRecords({{"Сова", 500}, {"Сова", 500}, {"Сова", 500}}));
    }

    // A game shows one row per name it was won under, its best bank; saves without a game
    // are rows of their own. Every save carries an id, is acknowledged with it and is
    // stored, the game's lower banks out of sight.
    void oneRowPerGame_data()
    {
        QTest::addColumn<GameSaves>("saves");
        QTest::addColumn<Entries>("expected");
        QTest::addColumn<int>("rows"); // in sight in the database

        // Game A rises to 2200, then 1900 comes in below it and stays hidden, leaving one row in
        // sight.
        QTest::newRow("one game's banks 1600, 2200, 1900: one row of 2200")
            << GameSaves{{"A", "Сова", 1600}, {"A", "Сова", 2200}, {"A", "Сова", 1900}} << Entries{{"Сова", 2200}} << 1;
        QTest::newRow("two games: two rows") << GameSaves{{"A", "Сова", 1600}, {"B", "Сова", 2200}, {"A", "Сова", 1900}}
                                             << Entries{{"Сова", 2200}, {"Сова", 1900}} << 2;
        QTest::newRow("no game id: each save a row of its own")
            << GameSaves{{"", "Сова", 1600}, {"", "Сова", 2200}, {"", "Сова", 1900}}
            << Entries{{"Сова", 2200}, {"Сова", 1900}, {"Сова", 1600}} << 3;
        // Game A's 600 hides its 400, while the saves of 500 and 550 without a game are rows of
        // their own: three in sight.
        QTest::newRow("with and without a game")
            << GameSaves{{"", "Лис", 500}, {"A", "Лис", 400}, {"A", "Лис", 600}, {"", "Лис", 550}}
            << Entries{{"Лис", 600}, {"Лис", 550}, {"Лис", 500}} << 3;
        // Replacing the row on an equal bank would move it behind Ёж.
        QTest::newRow("an equal bank keeps the game's earlier row")
            << GameSaves{{"A", "Лис", 700}, {"B", "Ёж", 700}, {"A", "Лис", 700}} << Entries{{"Лис", 700}, {"Ёж", 700}}
            << 2;
        // Raising the row to 900 counts from the raise, which came after the other 900, so it
        // ranks second.
        QTest::newRow("a raised bank ranks after an equal one won before it")
            << GameSaves{{"B", "Ёж", 900}, {"A", "Лис", 700}, {"A", "Лис", 900}} << Entries{{"Ёж", 900}, {"Лис", 900}}
            << 2;

        // Ten games fill the ten, 1000 down to 100 (games A to J).
        GameSaves ten;
        Entries tenRows;
        for (int i = 0; i < 10; ++i) {
            ten.append({QString(QChar('A' + i)), QStringLiteral("Игрок%1").arg(i), 1000 - 100 * i});
            tenRows.append({QStringLiteral("Игрок%1").arg(i), 1000 - 100 * i});
        }
        // J's 1500 replaces its 100 and goes to the top; the other nine move down one and there
        // are still ten rows in sight.
        GameSaves tenthClimbs = ten;
        tenthClimbs.append({"J", "Игрок9", 1500});
        QTest::newRow("the tenth game climbs to the top: still ten games, once each")
            << tenthClimbs << (Entries{{"Игрок9", 1500}} + tenRows.mid(0, 9)) << 10;
        // E's 600 becomes 950: its row leaves place 4 and enters place 1, between 1000 and 900.
        GameSaves climbsInside = ten;
        climbsInside.append({"E", "Игрок4", 950});
        Entries climbedInside = tenRows;
        climbedInside.removeAt(4);
        climbedInside.insert(1, {"Игрок4", 950});
        QTest::newRow("a game inside the ten climbs past others") << climbsInside << climbedInside << 10;
        // K's 50 and 60 sit below the ten; its 2000 goes to the top and pushes J's 100 out of the
        // file. Eleven rows are in sight: the ten games plus K.
        GameSaves outsideClimbs = ten;
        outsideClimbs.append({"K", "Поздний", 50});
        outsideClimbs.append({"K", "Поздний", 60});
        outsideClimbs.append({"K", "Поздний", 2000});
        QTest::newRow("a game below the ten climbs into it and pushes out the tenth")
            << outsideClimbs << (Entries{{"Поздний", 2000}} + tenRows.mid(0, 9)) << 11;
        // A's 50 is below its 1000 and stays hidden; nothing in the file changes.
        GameSaves lowerInside = ten;
        lowerInside.append({"A", "Игрок0", 50});
        QTest::newRow("a lower bank of a game in the ten changes nothing") << lowerInside << tenRows << 10;

        // The game id travels in the clear: anyone may send it under another name.
        QTest::newRow("another name's higher bank under her game id is a row of its own")
            << GameSaves{{"A", "Алиса", 5000}, {"A", "Злодей", 5001}} << Entries{{"Злодей", 5001}, {"Алиса", 5000}}
            << 2;
        // Her 5500 replaces her own 5000 although the other name holds 6000 in the same game.
        QTest::newRow("her later wins below the forged bank are stored")
            << GameSaves{{"A", "Алиса", 5000}, {"A", "Злодей", 6000}, {"A", "Алиса", 5500}}
            << Entries{{"Злодей", 6000}, {"Алиса", 5500}} << 2;
        QTest::newRow("a forged lower bank hides nothing")
            << GameSaves{{"A", "Алиса", 5000}, {"A", "Злодей", 10}} << Entries{{"Алиса", 5000}, {"Злодей", 10}} << 2;
        // The other name sending the game id first does not stop her rows: her 200 replaces her
        // 100.
        QTest::newRow("a forger who sends the game id first blocks nothing")
            << GameSaves{{"A", "Злодей", 9000}, {"A", "Алиса", 100}, {"A", "Алиса", 200}}
            << Entries{{"Злодей", 9000}, {"Алиса", 200}} << 2;
        // Look-alike letters are the same name for a ban, not for a game's row.
        QTest::newRow("a look-alike name is another name")
            << GameSaves{{"A", "Алиса", 5000}, {"A", "Aлиca", 6000}} << Entries{{"Aлиca", 6000}, {"Алиса", 5000}} << 2;
    }

    // Each save must be acknowledged with its own id. Afterwards every save is stored and every id
    // kept, the rows in sight match, and a restart rebuilds the same file.
    void oneRowPerGame()
    {
        QFETCH(GameSaves, saves);
        QFETCH(Entries, expected);
        QFETCH(int, rows);
        QTemporaryDir dir;
        RecordsServer server(newDatabase(dir));
        QVERIFY2(server.start(), qPrintable(server.log()));
        // The first save of each letter creates that game's id; later saves of the letter reuse
        // it.
        QHash<QString, QByteArray> games;
        for (const GameSave& save : std::as_const(saves)) {
            if (!save.game.isEmpty() && !games.contains(save.game))
                games.insert(save.game, newRecordId());
            const QByteArray id = newRecordId();
            Reply reply =
                get(server.port(), saveTargetWithId(recordLine(save.name, save.bank), id, games.value(save.game)));
            QCOMPARE(reply.status, 200);
            QCOMPARE(reply.body, "OK " + id + "\n");
        }
        // The ten kept in memory follows the games as the database does.
        QCOMPARE(recordsText(get(server.port(), kRecordsTarget).body), expectedRecords(expected));
        QCOMPARE(storedRows(server.dbPath()).size(), saves.size());
        QCOMPARE(sqlColumn(server.dbPath(), "SELECT count(*) FROM records WHERE shown"),
                 QList<QByteArray>{QByteArray::number(rows)});
        // record_ids keeps one entry for every save, hidden or not.
        QCOMPARE(sqlColumn(server.dbPath(), "SELECT count(*) FROM record_ids"),
                 QList<QByteArray>{QByteArray::number(saves.size())});
        QVERIFY(server.stop(SIGTERM));
        QVERIFY2(server.start(), qPrintable(server.log()));
        QCOMPARE(recordsText(get(server.port(), kRecordsTarget).body), expectedRecords(expected));
    }

    // The game may never see the answer to a lower bank and send it again: the id is kept,
    // so it is acknowledged and stored once, out of sight until the bank above it goes.
    void lowerBankOfAGameIsKeptOutOfSight()
    {
        QTemporaryDir dir;
        RecordsServer server(newDatabase(dir));
        QVERIFY2(server.start(), qPrintable(server.log()));
        const QByteArray game = newRecordId();
        const QByteArray higher = newRecordId();
        const QByteArray lower = newRecordId();
        // The lower save's target, reused for its resends before and after the restart.
        const QByteArray lowerTarget = saveTargetWithId(recordLine(QStringLiteral("Сова"), 1900), lower, game);
        QCOMPARE(get(server.port(), saveTargetWithId(recordLine(QStringLiteral("Сова"), 2200), higher, game)).body,
                 "OK " + higher + "\n");
        // The lower bank is sent twice and acknowledged both times with its id.
        for (int i = 0; i < 2; ++i) {
            Reply reply = get(server.port(), lowerTarget);
            QCOMPARE(reply.status, 200);
            QCOMPARE(reply.body, "OK " + lower + "\n");
        }
        const QByteArray inSight = "SELECT score FROM records WHERE shown";
        QCOMPARE(sqlColumn(server.dbPath(), inSight), QList<QByteArray>{"2200"});
        // Both banks are stored; only the higher one is in sight.
        QCOMPARE(sqlColumn(server.dbPath(), "SELECT score FROM records ORDER BY id"),
                 (QList<QByteArray>{"2200", "1900"}));

        QVERIFY(server.stop(SIGTERM));
        QVERIFY2(server.log().contains(QStringLiteral("its game holds an equal or higher bank")),
                 qPrintable(server.log()));
        QVERIFY2(server.start(), qPrintable(server.log()));
        // After the restart the resend is still known: still two rows, the file unchanged.
        QCOMPARE(get(server.port(), lowerTarget).body, "OK " + lower + "\n");
        QCOMPARE(storedRows(server.dbPath()).size(), 2);
        QCOMPARE(recordsText(get(server.port(), kRecordsTarget).body), expectedRecords({{"Сова", 2200}}));

        // Looks up the number of the 2200 row, which --remove takes.
        const QList<QByteArray> row = sqlColumn(server.dbPath(), "SELECT id FROM records WHERE score = 2200");
        QString out;
        QCOMPARE(server.runCommand({"--remove", QString::fromLatin1(row.value(0))}, &out), 0);
        // Removing the row in sight brings the game's next best back into sight, and the command
        // says so.
        QVERIFY2(out.contains(QStringLiteral("shown again")), qPrintable(out));
        QTRY_COMPARE_WITH_TIMEOUT(recordsText(get(server.port(), kRecordsTarget).body),
                                  expectedRecords({{"Сова", 1900}}), 3000);
        // The kept id still acknowledges a resend without storing it again, so one row remains.
        QCOMPARE(get(server.port(), lowerTarget).body, "OK " + lower + "\n");
        QCOMPARE(storedRows(server.dbPath()).size(), 1);
        // The game plays on: its next bank above takes the place, the 1900 kept.
        const QByteArray next = newRecordId();
        // 2500 is above the 1900 in sight, so it takes the place and the 1900 is hidden but kept:
        // two rows.
        QCOMPARE(get(server.port(), saveTargetWithId(recordLine(QStringLiteral("Сова"), 2500), next, game)).body,
                 "OK " + next + "\n");
        QCOMPARE(recordsText(get(server.port(), kRecordsTarget).body), expectedRecords({{"Сова", 2500}}));
        QCOMPARE(storedRows(server.dbPath()).size(), 2);
    }

    // The issue as an attacker plays it: Алиса's game id read from a proxy's log and sent
    // under another name takes nothing from her, and the moderator's removals bring back
    // exactly what each row hid.
    void forgedGameIdTakesNothingFromItsOwner()
    {
        QTemporaryDir dir;
        RecordsServer server(newDatabase(dir));
        QVERIFY2(server.start(), qPrintable(server.log()));
        const QByteArray game = newRecordId();
        // Every save uses the same game id; it passes only on a 200 carrying its own new id.
        auto save = [&](const QString& name, qint64 bank) {
            const QByteArray id = newRecordId();
            Reply reply = get(server.port(), saveTargetWithId(recordLine(name, bank), id, game));
            return reply.status == 200 && reply.body == "OK " + id + "\n";
        };
        // Finds a record's number by its score; scores in this test are distinct, and value(0)
        // gives an empty string when none is found.
        auto idOf = [&](qint64 bank) {
            return QString::fromLatin1(
                sqlColumn(server.dbPath(), "SELECT id FROM records WHERE score = " + QByteArray::number(bank))
                    .value(0));
        };
        // 5000 in sight, then the other name's 6000 in its own row, then her 5500 hiding her 5000,
        // then his 100 hidden behind his 6000.
        QVERIFY(save(QStringLiteral("Алиса"), 5000));
        QVERIFY(save(QStringLiteral("Злодей"), 6000));
        QVERIFY(save(QStringLiteral("Алиса"), 5500));
        QVERIFY(save(QStringLiteral("Злодей"), 100));
        QCOMPARE(recordsText(get(server.port(), kRecordsTarget).body),
                 expectedRecords({{"Злодей", 6000}, {"Алиса", 5500}}));

        // --list names what is kept out of sight.
        QString out;
        QCOMPARE(server.runCommand({"--list"}, &out), 0);
        // Each listing line holds the number, the score, a date and a time, "yes" or "hidden", and
        // the first 8 characters of the game id.
        for (auto [bank, mark] :
             {std::pair{6000, "yes"}, std::pair{5500, "yes"}, std::pair{5000, "hidden"}, std::pair{100, "hidden"}}) {
            const QRegularExpression line(QStringLiteral("^\\s*\\d+\\s+%1\\s+\\S+ \\S+\\s+%2\\s+%3\\s")
                                              .arg(bank)
                                              .arg(QLatin1String(mark), QString::fromLatin1(game.left(8))),
                                          QRegularExpression::MultilineOption);
            QVERIFY2(line.match(out).hasMatch(), qPrintable(QStringLiteral("%1 %2\n").arg(bank).arg(mark) + out));
        }

        // Removing her 5500 brings her 5000 back into sight, and the output names it with its
        // number.
        QCOMPARE(server.runCommand({"--remove", idOf(5500)}, &out), 0);
        QVERIFY2(out.contains(QStringLiteral("shown again #%1: Алиса, 5000").arg(idOf(5000))), qPrintable(out));
        QTRY_COMPARE_WITH_TIMEOUT(recordsText(get(server.port(), kRecordsTarget).body),
                                  expectedRecords({{"Злодей", 6000}, {"Алиса", 5000}}), 3000);
        // Removing the 6000 brings the other name's hidden 100 back into sight.
        QCOMPARE(server.runCommand({"--remove", idOf(6000)}, &out), 0);
        QTRY_COMPARE_WITH_TIMEOUT(recordsText(get(server.port(), kRecordsTarget).body),
                                  expectedRecords({{"Алиса", 5000}, {"Злодей", 100}}), 3000);
        // Her next win in that game still counts; a ban of the forger takes only his rows,
        // in sight or not.
        QVERIFY(save(QStringLiteral("Алиса"), 5200));
        QVERIFY(save(QStringLiteral("Злодей"), 50));
        // The ban removes both of that name's rows, the 100 in sight and the hidden 50.
        QCOMPARE(server.runCommand({"--ban-name", "Злодей"}, &out), 0);
        QVERIFY2(out.contains(QStringLiteral("removed 2 results")), qPrintable(out));
        QTRY_COMPARE_WITH_TIMEOUT(recordsText(get(server.port(), kRecordsTarget).body),
                                  expectedRecords({{"Алиса", 5200}}), 3000);
        // Her hidden 5000 stays stored next to her 5200.
        QCOMPARE(sqlColumn(server.dbPath(), "SELECT score FROM records ORDER BY id"),
                 (QList<QByteArray>{"5000", "5200"}));
    }

    // Rows that share a game can only come from before the rule; the upgrade keeps each
    // game's best (the earliest among equals) and leaves the rows without a game alone.
    void upgradeKeepsTheBestRowOfEachGame()
    {
        // The schema edits below are SQLite's.
        if (onPostgres())
            QSKIP("an upgrade of an older SQLite schema");
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("records.sqlite3"));
        // A plain file path rather than newDatabase, since the test edits the SQLite file
        // directly.
        RecordsServer server(db);
        // Starting and stopping once creates the current schema for the SQL below to take back.
        QVERIFY2(server.start(), qPrintable(server.log()));
        QVERIFY(server.stop(SIGTERM));
        QString error;
        // Back to the schema before one row per game, with rows only it allowed.
        QVERIFY2(execSql(db, R"sql(
DROP INDEX records_by_time;
DROP TRIGGER records_show_next;
DROP INDEX records_one_shown_per_game;
DROP INDEX records_by_game;
DROP INDEX records_rank;
CREATE INDEX records_rank ON records (score DESC, id);
ALTER TABLE records DROP COLUMN shown;
DELETE FROM schema_migrations WHERE version > 4;
INSERT INTO records (id, name, score, accepted_at, game) VALUES
  (1, 'Лис', 1600, 0, 'aa'), (2, 'Лис', 2200, 0, 'aa'), (3, 'Лис', 1900, 0, 'aa'),
  (4, 'Ёж', 700, 0, 'bb'), (5, 'Ёж', 700, 0, 'bb'),
  (6, 'Сова', 500, 0, NULL), (7, 'Сова', 500, 0, NULL);
)sql",
                         &error),
                 qPrintable(error));
        // The restart runs the migrations after version 4 again on these rows.
        QVERIFY2(server.start(), qPrintable(server.log()));
        // Game aa keeps row 2 (2200), game bb keeps row 4 (the earlier of two 700s), and the two
        // rows without a game, 6 and 7, both stay.
        QCOMPARE(sqlColumn(db, "SELECT id FROM records ORDER BY id"), (QList<QByteArray>{"2", "4", "6", "7"}));
        QCOMPARE(recordsText(get(server.port(), kRecordsTarget).body),
                 expectedRecords({{"Лис", 2200}, {"Ёж", 700}, {"Сова", 500}, {"Сова", 500}}));
        // After the upgrade the database itself refuses a second row for a game and name already
        // in it, allows another name in that game, and allows repeated rows without a game.
        QVERIFY(!execSql(db, "INSERT INTO records (name, score, accepted_at, game) VALUES ('Лис', 1, 0, 'aa')"));
        QVERIFY2(execSql(db, "INSERT INTO records (name, score, accepted_at, game) VALUES ('x', 1, 0, 'aa')", &error),
                 qPrintable(error));
        QVERIFY2(execSql(db, "INSERT INTO records (name, score, accepted_at) VALUES ('x', 1, 0), ('x', 1, 0)", &error),
                 qPrintable(error));
    }

    // After --remove, a resend of the same id is acknowledged again but stored no more, and the
    // file empties.
    void removedRecordStaysRemoved()
    {
        QTemporaryDir dir;
        RecordsServer server(newDatabase(dir));
        QVERIFY2(server.start(), qPrintable(server.log()));
        const QByteArray id = newRecordId();
        const QByteArray target = saveTargetWithId(recordLine(QStringLiteral("Читер"), 999999999), id);
        QCOMPARE(get(server.port(), target).status, 200);
        const QList<QByteArray> rows = sqlColumn(server.dbPath(), "SELECT id FROM records");
        QCOMPARE(rows.size(), 1);
        QString out;
        QCOMPARE(server.runCommand({"--remove", QString::fromLatin1(rows[0])}, &out), 0);

        Reply resent = get(server.port(), target);
        QCOMPARE(resent.status, 200);
        QCOMPARE(resent.body, "OK " + id + "\n");
        QCOMPARE(storedRows(server.dbPath()).size(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(recordsText(get(server.port(), kRecordsTarget).body), expectedRecords({}), 3000);
    }

    // The game settles a record only on a reply that carries the server's mark, so every
    // reply must carry it, refusals included.
    void everyReplyIsMarked_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<HeaderList>("headers");
        QTest::addColumn<QList<QByteArray>>("before"); // targets sent first, from the same address
        QTest::addColumn<int>("status");

        const QByteArray save = saveTarget(recordLine(QStringLiteral("Anonymous"), 150));
        const QByteArray withId = saveTargetWithId(recordLine(QStringLiteral("Anonymous"), 160), newRecordId());
        using T = QList<QByteArray>;
        QTest::newRow("records.dat") << QByteArray("GET") << kRecordsTarget << HeaderList{} << T{} << 200;
        QTest::newRow("records.dat not modified")
            << QByteArray("GET") << kRecordsTarget << HeaderList{{"If-None-Match", "*"}} << T{} << 304;
        QTest::newRow("HEAD records.dat") << QByteArray("HEAD") << kRecordsTarget << HeaderList{} << T{} << 200;
        QTest::newRow("the page") << QByteArray("GET") << QByteArray("/") << HeaderList{} << T{} << 200;
        QTest::newRow("a save") << QByteArray("GET") << save << HeaderList{} << T{} << 200;
        // The same line twice: the second answer is for a resend.
        QTest::newRow("a line sent again") << QByteArray("GET") << save << HeaderList{} << T{save} << 200;
        QTest::newRow("a save with an id") << QByteArray("GET") << withId << HeaderList{} << T{} << 200;
        QTest::newRow("a known id") << QByteArray("GET") << withId << HeaderList{} << T{withId} << 200;
        QTest::newRow("a bad line") << QByteArray("GET") << kSaveTarget + "?Code=x" << HeaderList{} << T{} << 400;
        QTest::newRow("blanks in the target")
            << QByteArray("GET") << kSaveTarget + "?Code=a b" << HeaderList{} << T{} << 400;
        QTest::newRow("a banned name") << QByteArray("GET") << saveTarget(recordLine(QStringLiteral("Злодей"), 5))
                                       << HeaderList{} << T{} << 403;
        QTest::newRow("unknown path") << QByteArray("GET") << QByteArray("/x") << HeaderList{} << T{} << 404;
        QTest::newRow("wrong method") << QByteArray("POST") << kRecordsTarget << HeaderList{} << T{} << 405;
        // A GET that declares a body is refused with 413.
        QTest::newRow("a body") << QByteArray("GET") << kRecordsTarget << HeaderList{{"Content-Length", "5"}} << T{}
                                << 413;
        QTest::newRow("a query over 2 KiB")
            << QByteArray("GET") << save + "&pad=" + QByteArray(2100, 'a') << HeaderList{} << T{} << 414;
        // With a burst of 2 and 0.001 per second, the two earlier saves spend the burst and a new
        // token would take 1000 seconds, so the third save gets 429.
        QTest::newRow("past the rate limit")
            << QByteArray("GET") << saveTarget(recordLine(QStringLiteral("Третий"), 3)) << HeaderList{}
            << T{saveTarget(recordLine(QStringLiteral("Первый"), 1)),
                 saveTarget(recordLine(QStringLiteral("Второй"), 2))}
            << 429;
        // One header of 17 KiB is over the 16 KiB limit: 431.
        QTest::newRow("headers over 16 KiB")
            << QByteArray("GET") << kRecordsTarget << HeaderList{{"X-Big", QByteArray(17 * 1024, 'a')}} << T{} << 431;
        // The trigger created in everyReplyIsMarked makes the database refuse this name, which the
        // server answers with 503.
        QTest::newRow("the database refuses")
            << QByteArray("GET") << saveTarget(recordLine(QStringLiteral("Отказ"), 5)) << HeaderList{} << T{} << 503;
    }

    void everyReplyIsMarked()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(HeaderList, headers);
        QFETCH(QList<QByteArray>, before);
        QFETCH(int, status);
        QTemporaryDir dir;
        const QString db = newDatabase(dir);
        // On SQLite an empty file is made first, so the ban command can set up the database before
        // the server runs.
        if (!onPostgres()) {
            QFile empty(db); // an empty file is an empty database, which the command sets up
            QVERIFY(empty.open(QIODevice::WriteOnly));
            empty.close();
        }
        // The rate options exist for the 429 row; with no "before" saves the other rows stay
        // within the burst.
        RecordsServer server(db, {"--rate-burst", "2", "--rate-per-second", "0.001"});
        QString error;
        // The ban is set by the command before the server starts, so the running server reads it
        // at start.
        QCOMPARE(server.runCommand({"--ban-name", "Злодей"}), 0);
        // A trigger on each store that fails any insert of the name 'Отказ'.
        QVERIFY2(execSql(db,
                         onPostgres() ? "CREATE FUNCTION refuse_one() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                        "IF NEW.name = 'Отказ' THEN RAISE EXCEPTION 'refused by the test'; END IF; "
                                        "RETURN NEW; END $$; CREATE TRIGGER refuse_one BEFORE INSERT ON records "
                                        "FOR EACH ROW EXECUTE FUNCTION refuse_one()"
                                      : "CREATE TRIGGER refuse_one BEFORE INSERT ON records WHEN NEW.name = 'Отказ' "
                                        "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END",
                         &error),
                 qPrintable(error));
        QVERIFY2(server.start(), qPrintable(server.log()));
        // The earlier requests must succeed, or the last one would be tested in the wrong state.
        for (const QByteArray& first : std::as_const(before))
            QCOMPARE(get(server.port(), first).status, 200);

        Reply reply = send(server.port(), Request{method, target, headers, {}});
        QCOMPARE(reply.status, status);
        // Both headers are checked on every status, refusals included.
        QCOMPARE(reply.header("X-Fortaklya-Records"), QByteArray("1"));
        QCOMPARE(reply.header("X-Content-Type-Options"), QByteArray("nosniff"));
    }

    void banHoldsAgainstLookAlikes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("withId");
        QTest::addColumn<int>("status");

        QTest::newRow("the banned name") << QStringLiteral("Сова") << false << 403;
        QTest::newRow("Latin C") << QStringLiteral("Cова") << false << 403;
        QTest::newRow("Latin C, o and a") << QStringLiteral("Coвa") << false << 403;
        QTest::newRow("all Latin") << QStringLiteral("COBA") << false << 403;
        QTest::newRow("all Latin, with an id") << QStringLiteral("COBA") << true << 403;
        // A zero for О in a lower-case name still matches the ban.
        QTest::newRow("a zero for О, lower case") << QStringLiteral("c0ва") << false << 403;
        // One letter differs, so this is another name.
        QTest::newRow("another name") << QStringLiteral("Сава") << false << 200;
        // The ban matches whole names: a longer one passes, even with an id.
        QTest::newRow("a longer name") << QStringLiteral("Совах") << true << 200;
    }

    void banHoldsAgainstLookAlikes()
    {
        QFETCH(QString, name);
        QFETCH(bool, withId);
        QFETCH(int, status);
        QTemporaryDir dir;
        const QString db = newDatabase(dir);
        if (!onPostgres()) {
            QFile empty(db); // an empty file is an empty database, which the command sets up
            QVERIFY(empty.open(QIODevice::WriteOnly));
            empty.close();
        }
        RecordsServer server(db);
        // The ban is set before the server first opens the database.
        QCOMPARE(server.runCommand({"--ban-name", "Сова"}), 0);
        QVERIFY2(server.start(), qPrintable(server.log()));
        const QByteArray line = recordLine(name, 10);
        Reply reply = get(server.port(), withId ? saveTargetWithId(line, newRecordId()) : saveTarget(line));
        QCOMPARE(reply.status, status);
        // A refused save must store nothing; an accepted one exactly one row.
        QCOMPARE(storedRows(server.dbPath()).size(), status == 200 ? 1 : 0);
    }

    // A database made by the first servers opens and is upgraded where it lies, whoever
    // opens it first; its bans then hold against look-alikes.
    void oldDatabaseIsUpgradedInPlace_data()
    {
        // Either the server or a --list command opens the old database first; both must upgrade
        // it.
        QTest::addColumn<QStringList>("firstCommand"); // empty: the server opens it first
        QTest::newRow("by the server") << QStringList{};
        QTest::newRow("by a moderator's command") << QStringList{"--list"};
    }

    void oldDatabaseIsUpgradedInPlace()
    {
        if (onPostgres())
            QSKIP("an upgrade of an older SQLite schema");
        QFETCH(QStringList, firstCommand);
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("records.sqlite3"));
        QString error;
        // The tables exactly as the first servers created them, with two bans keyed the
        // old way (lower case) that become one key now.
        QFile file(db);
        // The empty file is created first, so execSql can open it as an empty SQLite database.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY2(execSql(db, R"sql(
PRAGMA journal_mode=WAL;
CREATE TABLE IF NOT EXISTS records (
  id          INTEGER PRIMARY KEY AUTOINCREMENT,
  name        TEXT    NOT NULL,
  score       INTEGER NOT NULL CHECK (score > 0),
  accepted_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS records_rank ON records (score DESC, id);
CREATE TABLE IF NOT EXISTS banned_names (
  name_key  TEXT    PRIMARY KEY,
  name      TEXT    NOT NULL,
  banned_at INTEGER NOT NULL
);
INSERT INTO records (name, score, accepted_at) VALUES ('Лис', 2400, 1700000000), ('Ёж', 1800, 1700000001);
INSERT INTO banned_names VALUES ('сова', 'Сова', 1700000002), ('coba', 'COBA', 1700000003);
)sql",
                         &error),
                 qPrintable(error));

        RecordsServer server(db);
        // When given, the command upgrades the database before the server ever opens it.
        if (!firstCommand.isEmpty())
            QCOMPARE(server.runCommand(firstCommand), 0);
        QVERIFY2(server.start(), qPrintable(server.log()));
        // All seven migrations must be recorded, whoever opened the database first.
        QCOMPARE(sqlColumn(db, "SELECT version FROM schema_migrations ORDER BY version"),
                 (QList<QByteArray>{"1", "2", "3", "4", "5", "6", "7"}));
        // The two old lower-case keys merge into one key in the new form.
        QCOMPARE(sqlColumn(db, "SELECT name_key FROM banned_names"), QList<QByteArray>{"СОВА"});
        QCOMPARE(recordsText(get(server.port(), kRecordsTarget).body), expectedRecords({{"Лис", 2400}, {"Ёж", 1800}}));

        // The look-alikes of the old ban are now refused.
        for (const QString& lookAlike : {QStringLiteral("Cова"), QStringLiteral("Coвa"), QStringLiteral("COBA")})
            QCOMPARE(submit(server.port(), lookAlike, 5000), 403);
        const QByteArray id = newRecordId();
        const QByteArray game = newRecordId();
        const QByteArray target = saveTargetWithId(recordLine(QStringLiteral("Маша"), 3000), id, game);
        QCOMPARE(get(server.port(), target).body, "OK " + id + "\n");
        // The two old rows have no game; the new save stores its game id.
        QCOMPARE(sqlColumn(db, "SELECT game FROM records ORDER BY id"), (QList<QByteArray>{{}, {}, game}));

        // Once upgraded, a restart runs nothing again and keeps everything.
        const QList<QByteArray> applied = sqlColumn(db, "SELECT applied_at FROM schema_migrations ORDER BY version");
        // The restart must rerun nothing, so applied_at is unchanged, and must keep every row and
        // the ban.
        QVERIFY(server.stop(SIGTERM));
        QVERIFY2(server.start(), qPrintable(server.log()));
        QCOMPARE(sqlColumn(db, "SELECT applied_at FROM schema_migrations ORDER BY version"), applied);
        QCOMPARE(get(server.port(), target).body, "OK " + id + "\n");
        QCOMPARE(storedRows(db).size(), 3);
        QCOMPARE(submit(server.port(), QStringLiteral("COBA"), 5000), 403);
    }

    // A newer server may have changed the tables in ways this one would misread.
    void databaseFromANewerServerIsRefused()
    {
        QTemporaryDir dir;
        RecordsServer server(newDatabase(dir));
        QVERIFY2(server.start(), qPrintable(server.log()));
        QVERIFY(server.stop(SIGTERM));
        QString error;
        // A migration version no known migration has, as a newer server would leave.
        QVERIFY2(execSql(server.dbPath(), "INSERT INTO schema_migrations VALUES (999, 0)", &error), qPrintable(error));
        // The server must refuse to start on it and name the reason in its log.
        QVERIFY(!server.start());
        QVERIFY2(server.log().contains(QStringLiteral("newer fortaklya-records")), qPrintable(server.log()));
        QString out;
        // The moderator's command refuses the same database with exit code 1.
        QCOMPARE(server.runCommand({"--list"}, &out), 1);
        QVERIFY2(out.contains(QStringLiteral("newer fortaklya-records")), qPrintable(out));
    }

    // Exit 0 for success, 2 for a bad argument and 1 when the server cannot start; the text is
    // looked for in stdout on 0 and stderr otherwise.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output"); // expected in stdout (or stderr on failure)

        QTest::newRow("--help") << QStringList{"--help"} << 0 << "--rate-per-second";
        QTest::newRow("--version") << QStringList{"--version"} << 0 << "fortaklya-records 1.";
        QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << "--bogus";
        QTest::newRow("listen without port") << QStringList{"--listen", "127.0.0.1"} << 2 << "--listen";
        // 70000 is above the largest port number, 65535.
        QTest::newRow("listen port too big") << QStringList{"--listen", "127.0.0.1:70000"} << 2 << "--listen";
        QTest::newRow("listen missing value") << QStringList{"--listen"} << 2 << "--listen";
        QTest::newRow("negative burst") << QStringList{"--rate-burst", "-1"} << 2 << "--rate-burst";
        // A burst must be at least one; 0.5 is refused.
        QTest::newRow("burst below one") << QStringList{"--rate-burst=0.5"} << 2 << "--rate-burst";
        QTest::newRow("rate not a number") << QStringList{"--rate-per-second", "fast"} << 2 << "--rate-per-second";
        QTest::newRow("trust-proxy not an address")
            << QStringList{"--trust-proxy", "proxy.local"} << 2 << "--trust-proxy";
        // The second address of the list has an octet of 300, so the whole option is refused.
        QTest::newRow("trust-proxy with a bad second")
            << QStringList{"--trust-proxy", "127.0.0.1,10.0.0.300"} << 2 << "--trust-proxy";
        QTest::newRow("remove without an id") << QStringList{"--remove", "first"} << 2 << "--remove";
        QTest::newRow("header timeout of none")
            << QStringList{"--header-timeout", "0"} << 2 << "--header-timeout wants a number of seconds";
        QTest::newRow("idle timeout not a number")
            << QStringList{"--idle-timeout=soon"} << 2 << "--idle-timeout wants a number of seconds";
        QTest::newRow("per-address cap not a number")
            << QStringList{"--max-per-address", "-1"} << 2 << "--max-per-address";
        // "@taken" is replaced by the shared server's port, which is already in use.
        QTest::newRow("port taken") << QStringList{"--listen", "@taken"} << 1 << "cannot listen";
        QTest::newRow("metrics port taken") << QStringList{"--metrics-listen", "@taken"} << 1 << "cannot listen";
        // "@shared" is replaced by the shared server's database file, which that running server
        // holds.
        QTest::newRow("database in use") << QStringList{"--db", "@shared"} << 1 << "another fortaklya-records is using";
    }

    void commandLine()
    {
        // The command line is the same whatever the store, so it is checked on SQLite alone.
        if (onPostgres())
            QSKIP("the command line, whatever the store");
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        QTemporaryDir dir;
        if (args.contains(QStringLiteral("@taken")))
            args.replace(args.indexOf(QStringLiteral("@taken")), QStringLiteral("127.0.0.1:%1").arg(shared_->port()));
        // Rows that do not use the shared file get their own database in a fresh directory.
        if (args.contains(QStringLiteral("@shared")))
            args.replace(args.indexOf(QStringLiteral("@shared")), shared_->dbPath());
        else
            args << QStringLiteral("--db") << dir.filePath(QStringLiteral("r.sqlite3"));
        // Port 0 lets the system pick a free port.
        if (!args.contains(QStringLiteral("--listen"))) // never the real port, whatever happens
            args << QStringLiteral("--listen") << QStringLiteral("127.0.0.1:0");
        QProcess process;
        process.start(QStringLiteral(FORTAKLYA_RECORDS_SERVER), args);
        // Waits up to 20 seconds for the process to exit by itself.
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), exitCode);
        // Success writes to stdout and failures to stderr, so the stream read follows the expected
        // exit code.
        QString text =
            QString::fromUtf8(exitCode == 0 ? process.readAllStandardOutput() : process.readAllStandardError());
        QVERIFY2(text.contains(output), qPrintable(text));
    }
};

// Runs the tests in a QCoreApplication with no GUI.
QTEST_GUILESS_MAIN(TestServerRecords)
#include "test_server_records.moc"
