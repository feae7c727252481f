// The top ten downloaded and shown, the bank submitted after a won bet, and the record
// line exactly as the server receives it; all against a loopback HTTP server. Nothing
// here waits inside the code under test: each step returns at once and the test waits.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QtTest>

#include "core/cp1251.h"
#include "core/record_delivery.h"
#include "core/record_line.h"
#include "records/http_stub.h"
#include "records/internet_transfer.h"
#include "records/online_records.h"
#include "records/outbox_file.h"
#include "records/record_outbox.h"
#include "records/record_submissions.h"
#include "records/top_ten.h"
#include "records/top_ten_window.h"
#include "ui/state.h"

using namespace fortaklya;
using namespace fortaklya::testing;

namespace {

const QByteArray kRecordsTarget = "/games/tesmora/fortaklya/internet/one/records.dat";
const QByteArray kSaveTarget = "/games/tesmora/fortaklya/game_save.php";

const QString kExample =
    QStringLiteral(">*<Сова>*<5200>*<Anonymous>*<3100>*<Лис>*<2400>*<Ёж>*<1800>*<Кот>*<1600>*<Бобр>*<900>*<"
                   "Енот>*<640>*<Anonymous>*<400>*<Ворон>*<250>*<Гусь>*<150>*<");
const QStringList kExampleNames{" 1. Сова", " 2. Anonymous", " 3. Лис",       " 4. Ёж",    " 5. Кот",
                                " 6. Бобр", " 7. Енот",      " 8. Anonymous", " 9. Ворон", " 10. Гусь"};
const QStringList kExampleScores{"5200", "3100", "2400", "1800", "1600", "900", "640", "400", "250", "150"};

const QString kNoData = QStringLiteral("Нет данных...");
const QString kFailureText =
    QStringLiteral("Невозможно загрузить результаты!\nПроверьте соединение с Интернет или повторите операцию позже...");

QByteArray cp1251(const QString& text)
{
    return QByteArray::fromStdString(encode_cp1251(text.toStdU16String()));
}

// A records file from ten names and ten score fields, written by hand.
QString records_file(const QStringList& names, const QStringList& scores)
{
    QString text = QStringLiteral(">*<");
    for (int i = 0; i < 10; ++i)
        text += names[i] + QStringLiteral(">*<") + scores[i] + QStringLiteral(">*<");
    return text;
}

// The Code value of a save request, and the id sent after it.
QByteArray code_of(const QByteArray& target)
{
    const qsizetype start = target.indexOf("?Code=") + 6;
    const qsizetype id = target.indexOf("&id=", start);
    return target.mid(start, id < 0 ? -1 : id - start);
}
QByteArray field_of(const QByteArray& target, const QByteArray& key)
{
    const qsizetype at = target.indexOf("&" + key + "=");
    return at < 0 ? QByteArray() : target.mid(at + key.size() + 2).split('&').first();
}

StubReply ok_reply(const QByteArray& body, int status = 200)
{
    StubReply r;
    r.status = status;
    r.body = body;
    return r;
}

const QByteArray kWeekTarget = "/games/tesmora/fortaklya/internet/one/records-week.dat";
const QByteArray kTodayTarget = "/games/tesmora/fortaklya/internet/one/records-today.dat";

// A ten of a period as the records server serves it: the file, and its rows' dates beside it.
StubReply ten_reply(const QStringList& names, const QStringList& scores, const QByteArray& dates)
{
    StubReply r = ok_reply(records_file(names, scores).toUtf8());
    r.extra_headers = "X-Fortaklya-Dates: " + dates + "\r\n";
    return r;
}

// The requests for all time's ten and the saves, in order: those for the other tens go
// beside them.
QList<QByteArray> all_time_and_saves(const HttpStub& stub)
{
    QList<QByteArray> lines;
    for (const QByteArray& line : stub.request_lines)
        if (!line.contains(kWeekTarget) && !line.contains(kTodayTarget))
            lines << line;
    return lines;
}

// The record line laid out by hand, so the test does not lean on the code it checks.
QString expected_line(const QString& name, qint64 bank)
{
    // Ten digits fill the bank's ten columns; fewer come after at least one blank.
    const QString bank_text = QString::number(bank);
    return QStringLiteral(" 1") + QString(50 - name.size(), u' ') + name + QString(10 - bank_text.size(), u' ')
           + bank_text;
}

struct Box {
    QString text;
    QString first_row_while_shown;
};

struct Fixture {
    HttpStub stub;
    InternetTransfer transfer;
    TopTenWindow top_ten_window;
    OnlineRecords records{transfer, stub.host()};
    std::int64_t bank = 0; // the game's bank, as the records are given it
    QString player;        // the player seated, as a won bet names them
    QList<Box> boxes;

    TopTen& top_ten = records.top_ten();
    RecordSubmissions& submissions = records.submissions();

    Fixture()
    {
        top_ten_window.follow(top_ten);
        // As the program does for each game.
        submissions.set_game(new_record_id());
        transfer.set_timeout_ms(5000);
        QObject::connect(&top_ten, &TopTen::failed, &top_ten, [this](const QString& text) {
            boxes << Box{text, top_ten_window.name_label(0)->text()};
        });
        stub.serve(kSaveTarget, ok_reply("OK"));
    }

    QStringList names() const
    {
        QStringList out;
        for (int i = 0; i < 10; ++i)
            out << top_ten_window.name_label(i)->text();
        return out;
    }
    QStringList scores() const
    {
        QStringList out;
        for (int i = 0; i < 10; ++i)
            out << top_ten_window.score_label(i)->text();
        return out;
    }
    // Runs download() and waits until its outcome is in the window.
    bool records_and_wait()
    {
        QSignalSpy shown(&top_ten, &TopTen::shown);
        top_ten.download();
        return shown.wait(10000);
    }
    bool save_and_wait()
    {
        QSignalSpy decided(&submissions, &RecordSubmissions::decided);
        submissions.submit_if_record(player, bank, submissions.game_id());
        return decided.wait(10000);
    }
    // What the menu item does: the window opens at once and fills in later.
    void show_top_ten()
    {
        top_ten.download();
        top_ten_window.show();
        top_ten_window.activateWindow();
    }
    // A top ten of blank rows scoring 0, which every bank over the start enters.
    void serve_an_empty_top_ten()
    {
        stub.serve(kRecordsTarget,
                   ok_reply(records_file(QStringList(10, QString()), QStringList(10, QStringLiteral("0"))).toUtf8()));
    }
    void mark_rows(const QString& text)
    {
        for (int i = 0; i < 10; ++i) {
            top_ten_window.name_label(i)->setText(text);
            top_ten_window.score_label(i)->setText(text);
        }
    }
};

} // namespace

class TestRecordsOnline : public QObject {
    Q_OBJECT
private slots:
    void records_fill_the_window_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("scores");
        QTest::addColumn<double>("record_min");

        const QStringList plain{"Сова", "Anonymous", "Лис", "Ёж", "Кот", "Бобр", "Енот", "Anonymous", "Ворон", "Гусь"};
        const QStringList numbers{"5200", "3100", "2400", "1800", "1600", "900", "640", "400", "250", "150"};
        QStringList padded_names, padded_scores;
        for (int i = 0; i < 10; ++i) {
            padded_names << QStringLiteral("  ") + plain[i] + QStringLiteral(" ");
            padded_scores << QStringLiteral(" ") + numbers[i] + QStringLiteral("  ");
        }
        QStringList zeros = numbers;
        zeros[0] = "005200";
        zeros[9] = "000150";
        QStringList unnamed = plain;
        unnamed[2] = "";
        QStringList no_scores = numbers;
        no_scores[8] = "000000";
        no_scores[9] = "";
        QStringList no_score_texts = kExampleScores;
        no_score_texts[8] = "0";
        no_score_texts[9] = "0";
        QStringList fraction = numbers;
        fraction[9] = "149.6";
        QStringList unnamed_rows = kExampleNames;
        unnamed_rows[2] = " 3. ";

        const QString cut_short = kExample.left(kExample.size() - 3);
        const QString at_limit = kExample + QString(32767 - kExample.size(), u'z');

        const QStringList none(10, kNoData);
        const QStringList blank(10, QStringLiteral(" "));
        const double kept = 0; // the lowest score before the download: none yet

        QTest::newRow("example, utf-8") << kExample.toUtf8() << 200 << kExampleNames << kExampleScores << 150.0;
        QTest::newRow("example, windows-1251") << cp1251(kExample) << 200 << kExampleNames << kExampleScores << 150.0;
        QTest::newRow("blanks around fields")
            << records_file(padded_names, padded_scores).toUtf8() << 200 << kExampleNames << kExampleScores << 150.0;
        QTest::newRow("leading zeros") << records_file(plain, zeros).toUtf8() << 200 << kExampleNames << kExampleScores
                                       << 150.0;
        QTest::newRow("empty name") << cp1251(records_file(unnamed, numbers)) << 200 << unnamed_rows << kExampleScores
                                    << 150.0;
        QTest::newRow("empty score and 000000")
            << records_file(plain, no_scores).toUtf8() << 200 << kExampleNames << no_score_texts << 0.0;
        QStringList short_names = plain.mid(0, 2), short_numbers = numbers.mid(0, 2);
        QStringList short_rows = kExampleNames.mid(0, 2), short_scores = kExampleScores.mid(0, 2);
        for (int i = 2; i < 10; ++i) {
            short_names << QString();
            short_numbers << QStringLiteral("0");
            short_rows << QString();
            short_scores << QString();
        }
        QTest::newRow("two of ten: empty rows")
            << records_file(short_names, short_numbers).toUtf8() << 200 << short_rows << short_scores << 0.0;
        QTest::newRow("fractional score")
            << records_file(plain, fraction).toUtf8() << 200 << kExampleNames << kExampleScores << 149.6;
        QTest::newRow("text after the 21st separator") << (kExample + QStringLiteral("Ёлка>*<99999>*<")).toUtf8() << 200
                                                       << kExampleNames << kExampleScores << 150.0;
        QTest::newRow("32767 characters") << at_limit.toUtf8() << 200 << kExampleNames << kExampleScores << 150.0;

        QTest::newRow("fewer separators") << cut_short.toUtf8() << 200 << none << blank << kept;
        QTest::newRow("32768 characters") << (at_limit + u'z').toUtf8() << 200 << none << blank << kept;
        QTest::newRow("empty body") << QByteArray() << 200 << none << blank << kept;
        QTest::newRow("a web page") << QByteArray("<html><body>Hello</body></html>") << 200 << none << blank << kept;
        QTest::newRow("not found") << kExample.toUtf8() << 404 << none << blank << kept;
    }

    void records_fill_the_window()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QStringList, names);
        QFETCH(QStringList, scores);
        QFETCH(double, record_min);
        Fixture f;
        f.stub.serve(kRecordsTarget, ok_reply(body, status));
        f.mark_rows(QStringLiteral("old"));

        QVERIFY(f.records_and_wait());

        QCOMPARE(f.names(), names);
        QCOMPARE(f.scores(), scores);
        QCOMPARE(f.top_ten.lowest_score(), record_min);
        QCOMPARE(f.stub.targets_for(kRecordsTarget).size(), 1);
        const bool failed = names.first() == kNoData;
        QCOMPARE(f.boxes.size(), failed ? 1 : 0);
        if (failed) {
            QCOMPARE(f.boxes[0].text, kFailureText);
            // The box does not wait for the player: the rows already read "no data" under it.
            QCOMPARE(f.boxes[0].first_row_while_shown, kNoData);
        }
    }

    void records_with_the_server_down()
    {
        InternetTransfer transfer;
        TopTenWindow top_ten_window;
        OnlineRecords records(transfer, QStringLiteral("127.0.0.1:%1").arg(closed_port()));
        TopTen& top_ten = records.top_ten();
        top_ten_window.follow(top_ten);
        int boxes = 0;
        connect(&top_ten, &TopTen::failed, &top_ten, [&] { ++boxes; });
        QSignalSpy shown(&top_ten, &TopTen::shown);
        top_ten.download();
        // Nothing is decided inside the call.
        QCOMPARE(boxes, 0);
        QVERIFY(shown.wait(10000));
        QCOMPARE(boxes, 1);
        QCOMPARE(top_ten.last_body(), QString());
        QCOMPARE(top_ten_window.name_label(9)->text(), kNoData);
        QCOMPARE(top_ten_window.score_label(9)->text(), QStringLiteral(" "));
        QCOMPARE(top_ten.lowest_score(), 0.0);
    }

    void save_submits_a_beaten_score_data()
    {
        QTest::addColumn<qint64>("bank");
        QTest::addColumn<double>("record_min");
        QTest::addColumn<StubReply>("reply");
        QTest::addColumn<int>("downloads");
        QTest::addColumn<int>("saves");
        QTest::addColumn<int>("waiting"); // records kept for a later decision

        const StubReply example = ok_reply(kExample.toUtf8());
        // Not in order: any score below the bank will do.
        const QStringList unsorted_scores{"5200", "90", "2400", "80", "1600", "900", "640", "400", "250", "70"};
        const StubReply unsorted =
            ok_reply(records_file({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}, unsorted_scores).toUtf8());

        QTest::newRow("bank 100 is no record") << qint64(100) << 0.0 << example << 0 << 0 << 0;
        QTest::newRow("below record_min") << qint64(149) << 150.0 << example << 0 << 0 << 0;
        QTest::newRow("record_min 0: checks, 101 beats nobody") << qint64(101) << 0.0 << example << 1 << 0 << 0;
        QTest::newRow("equal to record_min and to the last score") << qint64(150) << 150.0 << example << 1 << 0 << 0;
        QTest::newRow("200 beats 150") << qint64(200) << 150.0 << example << 1 << 1 << 0;
        QTest::newRow("one request however many it beats") << qint64(100000) << 0.0 << unsorted << 1 << 1 << 0;
        QTest::newRow("unsorted, beats the lowest") << qint64(101) << 0.0 << unsorted << 1 << 1 << 0;
        // A top ten that cannot be read decides nothing: the record waits for one that can.
        QTest::newRow("not a records file") << qint64(9000) << 0.0 << ok_reply("<html></html>") << 1 << 0 << 1;
        QTest::newRow("server error") << qint64(9000) << 0.0 << ok_reply(kExample.toUtf8(), 500) << 1 << 0 << 1;
        QTest::newRow("bank too wide for the line") << qint64(10'000'000'000) << 0.0 << example << 0 << 0 << 0;
    }

    void save_submits_a_beaten_score()
    {
        QFETCH(qint64, bank);
        QFETCH(double, record_min);
        QFETCH(StubReply, reply);
        QFETCH(int, downloads);
        QFETCH(int, saves);
        QFETCH(int, waiting);
        Fixture f;
        f.stub.serve(kRecordsTarget, reply);
        f.bank = bank;
        f.submissions.set_lowest_known(record_min);
        f.player = QStringLiteral("Anonymous");
        f.mark_rows(QStringLiteral("old"));

        if (downloads > 0)
            QVERIFY(f.save_and_wait());
        else
            f.submissions.submit_if_record(f.player, f.bank, f.submissions.game_id());
        QTRY_COMPARE(f.stub.targets_for(kSaveTarget).size(), saves);
        QTRY_VERIFY(!f.records.outbox().busy());
        QTest::qWait(50);

        QCOMPARE(f.stub.targets_for(kRecordsTarget).size(), downloads);
        QCOMPARE(f.stub.targets_for(kSaveTarget).size(), saves);
        // A download reads the tens of all time, of the week and of today.
        QCOMPARE(f.stub.request_lines.size(), downloads * 3 + saves);
        QCOMPARE(f.records.outbox().pending().size(), waiting);
        // submit_if_record tells nothing. The ten its record was decided against is the top
        // ten's, whose rows the window follows; a ten that could not be read changes nothing.
        QVERIFY(f.boxes.isEmpty());
        const std::optional<RecordsTable> ten = downloads > 0 && reply.status == 200
                                                    ? read_records(QString::fromUtf8(reply.body).toStdU16String())
                                                    : std::nullopt;
        QCOMPARE(f.top_ten.lowest_score(), ten ? ten->lowest_score() : 0.0);
        if (ten)
            QCOMPARE(f.names().first(), QString::fromStdU16String(shown_row(*ten, 0).name));
        else
            QCOMPARE(f.names(), QStringList(10, QStringLiteral("old")));
        if (saves == 1) {
            const QByteArray target = f.stub.targets_for(kSaveTarget).first();
            QCOMPARE(code_of(target), QByteArray::fromStdString(percent_encode(encode_cp1251(
                                          expected_line(QStringLiteral("Anonymous"), bank).toStdU16String()))));
            QVERIFY2(is_record_id(field_of(target, "id").toStdString()), target.constData());
            // The game's id follows, the same for every record of this game.
            QCOMPARE(field_of(target, "game"), f.submissions.game_id().toLatin1());
        }
    }

    void the_server_receives_the_record_line_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("bank");
        QTest::addColumn<QString>("wire_name"); // the name as it arrives

        const QString fifty = QStringLiteral("Длинное-имя-") + QString(38, u'z');
        QTest::newRow("Anonymous, 150") << "Anonymous" << qint64(150) << "Anonymous";
        QTest::newRow("50 characters") << fifty << qint64(5200) << fifty;
        QTest::newRow("51 characters, cut to 50") << fifty + u'!' << qint64(5200) << fifty;
        QTest::newRow("Cyrillic with Ё and і") << "Ёжик і Їжак" << qint64(1234567) << "Ёжик і Їжак";
        QTest::newRow("# & + % ? in the name") << "a#b&c+d%20e?f=g h" << qint64(300) << "a#b&c+d%20e?f=g h";
        QTest::newRow("a character windows-1251 cannot hold") << "Кот ☺" << qint64(300) << "Кот ?";
        QTest::newRow("an emoji, a pair of surrogates") << "Кот 😀" << qint64(300) << "Кот ?";
        QTest::newRow("two emoji and a lone surrogate")
            << QStringLiteral("😀a😀") + QChar(0xD800) << qint64(300) << "?a??";
        QTest::newRow("a pair of surrogates across column 50")
            << QString(49, u'a') + QStringLiteral("😀") << qint64(300) << QString(49, u'a') + u'?';
        QTest::newRow("nine digits") << "Anonymous" << qint64(999'999'999) << "Anonymous";
        QTest::newRow("ten digits") << "Anonymous" << qint64(1'000'000'000) << "Anonymous";
        QTest::newRow("ten digits after 50 characters") << fifty << qint64(9'999'999'999) << fifty;
    }

    void the_server_receives_the_record_line()
    {
        QFETCH(QString, name);
        QFETCH(qint64, bank);
        QFETCH(QString, wire_name);
        Fixture f;
        f.player = name;
        f.bank = bank;
        f.serve_an_empty_top_ten();

        f.submissions.submit_if_record(f.player, f.bank, f.submissions.game_id());

        QTRY_COMPARE(f.stub.targets_for(kSaveTarget).size(), 1);
        const QList<QByteArray> targets = f.stub.targets_for(kSaveTarget);
        QVERIFY2(targets[0].startsWith(kSaveTarget + "?Code="), targets[0].constData());
        const QByteArray code = code_of(targets[0]);
        const auto bytes = percent_decode(code.toStdString());
        QVERIFY(bytes);
        // One byte per column, or the server refuses the line.
        QCOMPARE(bytes->size(), std::size_t(62));
        const QString received = QString::fromStdU16String(decode_cp1251(*bytes));
        QCOMPARE(received, expected_line(wire_name, bank));
        // Stored: nothing is left to send.
        QTRY_COMPARE(f.records.outbox().pending(), QList<Record>());
    }

    // A host that fails its check (its keeper gone, the port now someone else's) is sent
    // nothing: neither the download nor the record. The records wait for the host found
    // again, and go there.
    void a_host_no_longer_held_is_sent_nothing()
    {
        Fixture f; // its stub stands for whoever took the old port
        f.player = QStringLiteral("Anonymous");
        f.serve_an_empty_top_ten();
        HttpStub home;
        home.serve(kRecordsTarget,
                   ok_reply(records_file(QStringList(10, QString()), QStringList(10, QStringLiteral("0"))).toUtf8()));
        home.serve(kSaveTarget, ok_reply("OK"));
        f.records.set_host_check([&home](const QString& host) { return host == home.host(); });
        QSignalSpy lost(&f.records, &OnlineRecords::host_lost);

        f.submissions.submit_if_record(f.player, 500, f.submissions.game_id());
        f.top_ten.download();
        QTRY_VERIFY(lost.size() >= 1);
        QVERIFY(f.records.outbox().pending().size() == 1);
        QTest::qWait(200);
        QCOMPARE(f.stub.targets_for(kSaveTarget).size() + f.stub.targets_for(kRecordsTarget).size(), 0);

        f.records.set_host(home.host());
        QTRY_COMPARE(home.targets_for(kSaveTarget).size(), 1);
        QTRY_COMPARE(f.records.outbox().pending(), QList<Record>());
        QTRY_VERIFY(!f.top_ten.refreshing());
        QCOMPARE(f.stub.targets_for(kSaveTarget).size() + f.stub.targets_for(kRecordsTarget).size(), 0);
    }

    // Eleven digits have no room in the line: nothing goes to the outbox or the server, and
    // the player is told once, however many such banks are won.
    void a_bank_past_ten_digits_is_told_once()
    {
        Fixture f;
        f.player = QStringLiteral("Anonymous");
        f.serve_an_empty_top_ten();
        QSignalSpy told(&f.submissions, &RecordSubmissions::too_large_for_top_ten);
        f.submissions.submit_if_record(f.player, 10'000'000'000, f.submissions.game_id());
        f.submissions.submit_if_record(f.player, 20'000'000'000, f.submissions.game_id());
        QCOMPARE(told.size(), 1);
        QCOMPARE(f.records.outbox().pending(), QList<Record>());
        QTest::qWait(200);
        QCOMPARE(f.stub.targets_for(kSaveTarget).size(), 0);
    }

    // Names come from other players; none of them may restyle the window or load files.
    void names_are_plain_text_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("a font tag") << QStringLiteral("<font size=7>Кот</font>");
        QTest::newRow("a picture") << QStringLiteral("<img src=\"/etc/hostname\">");
        QTest::newRow("a heading") << QStringLiteral("<h1>Лис</h1>");
    }

    void names_are_plain_text()
    {
        QFETCH(QString, name);
        Fixture f;
        QStringList names{"Сова", "Anonymous", "Лис", "Ёж", "Кот", "Бобр", "Енот", "Anonymous", "Ворон", "Гусь"};
        names[0] = name;
        f.stub.serve(kRecordsTarget, ok_reply(records_file(names, kExampleScores).toUtf8()));
        QVERIFY(f.records_and_wait());
        QLabel* first = f.top_ten_window.name_label(0);
        QCOMPARE(first->text(), QStringLiteral(" 1. ") + name);
        QCOMPARE(first->textFormat(), Qt::PlainText);
        // As rich text the tag would grow the row or draw a picture instead of the name.
        QLabel plain;
        plain.setTextFormat(Qt::PlainText);
        plain.setFont(first->font());
        plain.setText(first->text());
        QCOMPARE(first->sizeHint(), plain.sizeHint());
    }

    void ten_click_opens_at_once_and_fills_in_later()
    {
        Fixture f;
        StubReply slow = ok_reply(kExample.toUtf8());
        slow.delay_ms = 700;
        f.stub.serve(kRecordsTarget, slow);
        f.mark_rows(QStringLiteral("old"));

        f.show_top_ten();
        // Open at once, with the rows last known, marked as being refreshed.
        QVERIFY(f.top_ten_window.isVisible());
        QVERIFY(f.top_ten_window.isModal());
        QCOMPARE(f.names(), QStringList(10, QStringLiteral("old")));
        QVERIFY(f.top_ten.refreshing());
        QVERIFY(!f.top_ten_window.refresh_label()->isHidden());

        // A second Ctrl+D neither starts nor cancels a download.
        QTRY_COMPARE(f.stub.targets_for(kRecordsTarget).size(), 1);
        f.show_top_ten();
        QVERIFY(f.transfer.busy());

        QTRY_COMPARE(f.names(), kExampleNames);
        QCOMPARE(f.stub.targets_for(kRecordsTarget).size(), 1);
        QVERIFY(f.top_ten_window.refresh_label()->isHidden());
        QCOMPARE(f.top_ten.lowest_score(), 150.0);
        QVERIFY(f.boxes.isEmpty());
        QCOMPARE(QApplication::focusWidget(), f.top_ten_window.close_button());
        f.top_ten_window.close_button()->click();
        QVERIFY(!f.top_ten_window.isVisible());
    }

    void ten_click_closes_while_the_download_waits()
    {
        Fixture f;
        StubReply silent;
        silent.answer = false;
        f.stub.serve(kRecordsTarget, silent);
        f.show_top_ten();
        QVERIFY(f.top_ten_window.isVisible());
        QTRY_COMPARE(f.stub.targets_for(kRecordsTarget).size(), 1);
        f.top_ten_window.close_button()->click();
        QVERIFY(!f.top_ten_window.isVisible());
        QVERIFY(f.transfer.busy());
    }

    // A top ten asked for while the record is on its way waits for it, so it shows it.
    void the_top_ten_right_after_a_record_shows_it()
    {
        Fixture f;
        StubReply slow_save = ok_reply("OK");
        slow_save.delay_ms = 500;
        f.stub.serve(kSaveTarget, slow_save);
        f.stub.serve(kRecordsTarget, ok_reply(kExample.toUtf8()));
        f.player = QStringLiteral("Победитель");
        f.bank = 6000;
        QVERIFY(f.save_and_wait());
        QTRY_COMPARE(f.stub.targets_for(kSaveTarget).size(), 1);
        // The server now lists the record.
        f.stub.serve(kRecordsTarget,
                     ok_reply(QString(kExample)
                                  .replace(QStringLiteral("Сова>*<5200"), QStringLiteral("Победитель>*<6000"))
                                  .toUtf8()));
        f.show_top_ten();
        QTRY_COMPARE(f.names().first(), QStringLiteral(" 1. Победитель"));
        const QList<QByteArray> lines = all_time_and_saves(f.stub);
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[1].contains(kSaveTarget));
        QVERIFY(lines[2].contains(kRecordsTarget));
    }

    // Ctrl+D while submit_if_record downloads: both end, and the record still goes out.
    void ten_click_during_save_keeps_the_record()
    {
        Fixture f;
        StubReply slow = ok_reply(kExample.toUtf8());
        slow.delay_ms = 500;
        f.stub.serve(kRecordsTarget, slow);
        f.player = QStringLiteral("Anonymous");
        f.bank = 6000;
        f.submissions.submit_if_record(f.player, f.bank, f.submissions.game_id());
        QTRY_COMPARE(f.stub.targets_for(kRecordsTarget).size(), 1);
        f.show_top_ten();
        QTRY_COMPARE(f.stub.targets_for(kSaveTarget).size(), 1);
        QCOMPARE(code_of(f.stub.targets_for(kSaveTarget).first()),
                 QByteArray::fromStdString(
                     percent_encode(encode_cp1251(expected_line(QStringLiteral("Anonymous"), 6000).toStdU16String()))));
        QTRY_COMPARE(f.names(), kExampleNames);
        f.top_ten_window.close_button()->click();
    }

    // The place is told for a bank of this game that enters the ten at its first decision,
    // and beats the game's own row; nothing for one that does not enter, nor for a lower
    // bank of the same game, nor for one decided only at a retry.
    void the_place_is_told_data()
    {
        QTest::addColumn<QList<qint64>>("banks");
        QTest::addColumn<bool>("retry"); // the first top ten cannot be read
        QTest::addColumn<QList<int>>("places");

        QTest::newRow("above all") << QList<qint64>{6000} << false << QList<int>{1};
        QTest::newRow("between two rows") << QList<qint64>{1000} << false << QList<int>{6};
        QTest::newRow("equal to the lowest: none") << QList<qint64>{150} << false << QList<int>{};
        QTest::newRow("below the lowest: none") << QList<qint64>{120} << false << QList<int>{};
        QTest::newRow("one game climbing") << QList<qint64>{160, 220, 300} << false << QList<int>{10, 10, 9};
        QTest::newRow("a lower bank of the game: none") << QList<qint64>{300, 250} << false << QList<int>{9};
        QTest::newRow("decided at a retry: none") << QList<qint64>{6000} << true << QList<int>{};
    }

    void the_place_is_told()
    {
        QFETCH(QList<qint64>, banks);
        QFETCH(bool, retry);
        QFETCH(QList<int>, places);
        Fixture f;
        f.player = QStringLiteral("Я");
        f.records.outbox().set_retry_delays(50, 100);
        f.stub.serve(kRecordsTarget, ok_reply(kExample.toUtf8(), retry ? 500 : 200));
        QSignalSpy told(&f.submissions, &RecordSubmissions::record_place);
        for (qint64 bank : banks) {
            f.bank = bank;
            QVERIFY(f.save_and_wait());
        }
        if (retry) {
            f.stub.serve(kRecordsTarget, ok_reply(kExample.toUtf8()));
            QSignalSpy decided(&f.submissions, &RecordSubmissions::decided);
            QVERIFY(decided.wait(10000));
            QTRY_COMPARE(f.stub.targets_for(kSaveTarget).size(), 1);
        }
        QTRY_VERIFY(!f.records.outbox().busy());
        QList<int> got;
        for (const QList<QVariant>& args : told)
            got << args.at(1).toInt();
        QCOMPARE(got, places);
    }

    // The tens of today, of the week and of all time, each under a tab the keyboard reaches;
    // the week's and all time's rows say the day they were won, in the locale's format.
    void tens_of_a_period_have_tabs_and_dates()
    {
        Fixture f;
        f.stub.serve(kRecordsTarget,
                     ten_reply({"Сова", "Anonymous", "Лис", "Ёж", "Кот", "Бобр", "Енот", "Anonymous", "Ворон", "Гусь"},
                               kExampleScores,
                               "2026-11-30 2026-12-01 2026-12-02 2026-12-03 2026-12-04 2026-12-05 2026-12-06 "
                               "2026-12-07 2026-12-08 2026-12-09"));
        QStringList week_names(10, QString());
        week_names[0] = QStringLiteral("Лис");
        week_names[1] = QStringLiteral("Ёж");
        QStringList week_scores(10, QStringLiteral("0"));
        week_scores[0] = QStringLiteral("2400");
        week_scores[1] = QStringLiteral("300");
        f.stub.serve(kWeekTarget, ten_reply(week_names, week_scores, "2026-12-08 2026-12-14 - - - - - - - -"));
        f.stub.serve(kTodayTarget, ten_reply(week_names.mid(1) << QString(), week_scores.mid(1) << QStringLiteral("0"),
                                             "2026-12-14 - - - - - - - - -"));
        QVERIFY(f.records_and_wait());
        QVERIFY(f.boxes.isEmpty());

        QTabBar* tabs = f.top_ten_window.period_tabs();
        QVERIFY(!tabs->isHidden());
        QCOMPARE(tabs->accessibleName(), QStringLiteral("Десятка за период"));
        QVERIFY(tabs->focusPolicy() & Qt::TabFocus);
        const QStringList captions{QStringLiteral("Сегодня"), QStringLiteral("Неделя"), QStringLiteral("Всё время")};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(tabs->tabText(i), captions[i]);
            QCOMPARE(tabs->accessibleTabName(i), captions[i]);
            QVERIFY(tabs->isTabVisible(i));
        }
        const auto date = [](int day, int month) {
            return QLocale().toString(QDate(2026, month, day), QLocale::ShortFormat);
        };

        // No record of this game in any ten: all time's.
        QCOMPARE(f.top_ten_window.period(), Period::all_time);
        QCOMPARE(tabs->currentIndex(), 2);
        QCOMPARE(f.names(), kExampleNames);
        QCOMPARE(f.top_ten_window.date_label(0)->text(), date(30, 11));
        QCOMPARE(f.top_ten_window.date_label(9)->text(), date(9, 12));

        // The arrow keys go from tab to tab.
        tabs->setFocus();
        QTest::keyClick(tabs, Qt::Key_Left);
        QCOMPARE(f.top_ten_window.period(), Period::week);
        QCOMPARE(f.names().mid(0, 3), (QStringList{QStringLiteral(" 1. Лис"), QStringLiteral(" 2. Ёж"), QString()}));
        QCOMPARE(f.scores().first(), QStringLiteral("2400"));
        QCOMPARE(f.top_ten_window.date_label(1)->text(), date(14, 12));
        QVERIFY(!f.top_ten_window.date_label(1)->isHidden());
        QVERIFY(f.top_ten_window.date_label(2)->isHidden());
        if (const QString dir = qEnvironmentVariable("FORTAKLYA_GRAB_DIR"); !dir.isEmpty())
            f.top_ten_window.grab().save(QDir(dir).filePath(QStringLiteral("top_ten_week.png")));

        QTest::keyClick(tabs, Qt::Key_Left);
        QCOMPARE(f.top_ten_window.period(), Period::today);
        QCOMPARE(f.names().first(), QStringLiteral(" 1. Ёж"));
        // Today's rows were all won today.
        QVERIFY(f.top_ten_window.date_label(0)->isHidden());
    }

    // A server from before the tens of a period answers 404 for them: all time's ten shows
    // alone, as it always did, and nothing is told.
    void an_older_server_shows_all_time_alone()
    {
        Fixture f;
        f.stub.serve(kRecordsTarget, ok_reply(kExample.toUtf8()));
        QVERIFY(f.records_and_wait());
        QVERIFY(f.boxes.isEmpty());
        QVERIFY(f.top_ten_window.period_tabs()->isHidden());
        QVERIFY(!f.top_ten.keeps(Period::today));
        QVERIFY(!f.top_ten.keeps(Period::week));
        QCOMPARE(f.top_ten_window.period(), Period::all_time);
        QCOMPARE(f.names(), kExampleNames);
        QCOMPARE(f.scores(), kExampleScores);
        // No dates without the header.
        for (int i = 0; i < 10; ++i)
            QVERIFY(f.top_ten_window.date_label(i)->isHidden());
        f.top_ten_window.show_period(Period::today);
        QCOMPARE(f.top_ten_window.period(), Period::all_time);
    }

    // A bank is decided against the ten whose tenth scores least, and its place is told in
    // the best ten it enters, which the top ten then opens on.
    void a_bank_enters_the_ten_of_a_period_data()
    {
        QTest::addColumn<qint64>("bank");
        QTest::addColumn<Period>("period");
        QTest::addColumn<int>("place");
        QTest::newRow("today's, all time's tenth at 8,100") << qint64(160) << Period::today << 3;
        QTest::newRow("the week's") << qint64(6000) << Period::week << 6;
        QTest::newRow("all time's") << qint64(9000) << Period::all_time << 9;
    }

    void a_bank_enters_the_ten_of_a_period()
    {
        QFETCH(qint64, bank);
        QFETCH(Period, period);
        QFETCH(int, place);
        Fixture f;
        const QStringList names{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
        const QStringList all_time{"20000", "18000", "16000", "14000", "12000",
                                   "11000", "10000", "9500",  "8800",  "8100"};
        const QStringList week{"9000", "8000", "7000", "6500", "6200", "5800", "5500", "5300", "5100", "5000"};
        QStringList today_names(10, QString());
        QStringList today(10, QStringLiteral("0"));
        today_names[0] = QStringLiteral("k");
        today_names[1] = QStringLiteral("l");
        today[0] = QStringLiteral("900");
        today[1] = QStringLiteral("300");
        const QByteArray no_dates = "- - - - - - - - - -";
        f.stub.serve(kRecordsTarget, ten_reply(names, all_time, no_dates));
        f.stub.serve(kWeekTarget, ten_reply(names, week, no_dates));
        f.stub.serve(kTodayTarget, ten_reply(today_names, today, no_dates));
        QVERIFY(f.records_and_wait());
        QCOMPARE(f.top_ten.lowest_score(), 0.0);

        f.player = QStringLiteral("Новичок");
        f.bank = bank;
        QSignalSpy told(&f.submissions, &RecordSubmissions::record_place);
        QVERIFY(f.save_and_wait());
        QTRY_COMPARE(f.stub.targets_for(kSaveTarget).size(), 1);
        QVERIFY(f.stub.targets_for(kSaveTarget).first().contains(QByteArray::number(bank) + "&id="));
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.first().at(0).value<Period>(), period);
        QCOMPARE(told.first().at(1).toInt(), place);
        QCOMPARE(f.top_ten.opening_period(), period);

        // The server lists it now; the window opens on that ten, the row marked.
        f.stub.serve(kTodayTarget,
                     ten_reply(QStringList{"k", "l", "Новичок", "", "", "", "", "", "", ""},
                               QStringList{"900", "300", QString::number(bank), "0", "0", "0", "0", "0", "0", "0"},
                               no_dates));
        f.top_ten_window.show_period(f.top_ten.opening_period());
        f.show_top_ten();
        QTRY_VERIFY(!f.top_ten.refreshing());
        QCOMPARE(f.top_ten_window.period(), period);
        if (period == Period::today) {
            QCOMPARE(f.top_ten_window.period_tabs()->tabText(f.top_ten_window.period_tabs()->currentIndex()),
                     QStringLiteral("Сегодня"));
            QCOMPARE(f.names().at(2), QStringLiteral(" 3. Новичок"));
            QCOMPARE(f.top_ten_window.marked_row(), 2);
        }
    }

    // A refresh that fails keeps the rows last downloaded, and says when they were.
    void a_failed_refresh_keeps_the_rows()
    {
        Fixture f;
        f.stub.serve(kRecordsTarget, ok_reply(kExample.toUtf8()));
        const QString before = QTime::currentTime().toString(QStringLiteral("HH:mm"));
        QVERIFY(f.records_and_wait());
        const QString after = QTime::currentTime().toString(QStringLiteral("HH:mm"));
        QLabel* stale = f.top_ten_window.stale_label();
        QVERIFY(stale->isHidden());

        for (const int status : {500, 404}) {
            f.stub.serve(kRecordsTarget, ok_reply("<html>down</html>", status));
            QVERIFY(f.records_and_wait());
            QCOMPARE(f.names(), kExampleNames);
            QCOMPARE(f.scores(), kExampleScores);
            QVERIFY(!stale->isHidden());
            QVERIFY2(stale->text() == QStringLiteral("Не удалось обновить;\nданные от ") + before
                         || stale->text() == QStringLiteral("Не удалось обновить;\nданные от ") + after,
                     qPrintable(stale->text()));
            QCOMPARE(f.top_ten.lowest_score(), 150.0);
        }
        // The failure box shows as before, each time.
        QCOMPARE(f.boxes.size(), 2);
        QCOMPARE(f.boxes[0].text, kFailureText);
        QCOMPARE(f.boxes[1].first_row_while_shown, kExampleNames[0]);

        // A refresh that works again replaces the rows and the note goes.
        f.stub.serve(kRecordsTarget,
                     ok_reply(QString(kExample).replace(QStringLiteral("Сова"), QStringLiteral("Филин")).toUtf8()));
        QVERIFY(f.records_and_wait());
        QCOMPARE(f.names().first(), QStringLiteral(" 1. Филин"));
        QVERIFY(stale->isHidden());
    }

    // A window made after the downloads shows the rows as they are (marked row, note and
    // refresh included), and follows them from then on.
    void a_window_made_late_shows_the_rows()
    {
        Fixture f;
        f.stub.serve(kRecordsTarget, ok_reply(kExample.toUtf8()));
        f.player = QStringLiteral("Победитель");
        f.bank = 6000;
        QVERIFY(f.save_and_wait());
        QTRY_VERIFY(!f.records.outbox().busy());
        f.stub.serve(kRecordsTarget,
                     ok_reply(QString(kExample)
                                  .replace(QStringLiteral("Сова>*<5200"), QStringLiteral("Победитель>*<6000"))
                                  .toUtf8()));
        QVERIFY(f.records_and_wait());
        f.stub.serve(kRecordsTarget, ok_reply("<html>down</html>", 500));
        QVERIFY(f.records_and_wait());
        StubReply slow = ok_reply(kExample.toUtf8());
        slow.delay_ms = 500;
        f.stub.serve(kRecordsTarget, slow);
        QSignalSpy shown(&f.top_ten, &TopTen::shown);
        f.top_ten.download();
        QCOMPARE(f.top_ten_window.marked_row(), 0);
        QVERIFY(!f.top_ten_window.stale_label()->isHidden());

        TopTenWindow late;
        late.follow(f.top_ten);
        const auto same = [&f, &late] {
            for (int i = 0; i < 10; ++i) {
                if (late.name_label(i)->text() != f.top_ten_window.name_label(i)->text()
                    || late.score_label(i)->text() != f.top_ten_window.score_label(i)->text()
                    || late.name_label(i)->font().bold() != f.top_ten_window.name_label(i)->font().bold())
                    return false;
            }
            return late.marked_row() == f.top_ten_window.marked_row()
                   && late.stale_label()->text() == f.top_ten_window.stale_label()->text()
                   && late.stale_label()->isHidden() == f.top_ten_window.stale_label()->isHidden()
                   && late.refresh_label()->isHidden() == f.top_ten_window.refresh_label()->isHidden();
        };
        QVERIFY(same());
        QCOMPARE(late.name_label(0)->text(), QStringLiteral(" 1. Победитель"));
        QVERIFY(!late.refresh_label()->isHidden());

        QVERIFY(shown.wait(10000));
        QVERIFY(same());
        QCOMPARE(late.name_label(0)->text(), kExampleNames[0]);
        QCOMPARE(late.marked_row(), -1);
        QVERIFY(late.stale_label()->isHidden());
        QVERIFY(late.refresh_label()->isHidden());
    }

    // Records of one game share its id; a new game has a new one.
    void records_carry_their_game()
    {
        Fixture f;
        f.player = QStringLiteral("Anonymous");
        f.serve_an_empty_top_ten();
        const QString first_game = f.submissions.game_id();
        QVERIFY(is_record_id(first_game.toStdString()));
        f.bank = 300;
        f.submissions.submit_if_record(f.player, f.bank, f.submissions.game_id());
        f.bank = 400;
        f.submissions.submit_if_record(f.player, f.bank, f.submissions.game_id());
        f.submissions.set_game(new_record_id());
        const QString second_game = f.submissions.game_id();
        QVERIFY(is_record_id(second_game.toStdString()));
        QVERIFY(second_game != first_game);
        f.bank = 500;
        f.submissions.submit_if_record(f.player, f.bank, f.submissions.game_id());
        QTRY_COMPARE(f.stub.targets_for(kSaveTarget).size(), 3);
        QList<QByteArray> games;
        for (const QByteArray& target : f.stub.targets_for(kSaveTarget))
            games << field_of(target, "game");
        QCOMPARE(games, (QList<QByteArray>{first_game.toLatin1(), first_game.toLatin1(), second_game.toLatin1()}));
    }

    // The bank the bet was won with is the one sent, even when the next bet changed it.
    void save_sends_the_bank_it_was_asked_for()
    {
        Fixture f;
        StubReply slow = ok_reply(kExample.toUtf8());
        slow.delay_ms = 300;
        f.stub.serve(kRecordsTarget, slow);
        f.player = QStringLiteral("Anonymous");
        f.bank = 6000;
        f.submissions.submit_if_record(f.player, f.bank, f.submissions.game_id());
        f.bank = 10;
        QTRY_COMPARE(f.stub.targets_for(kSaveTarget).size(), 1);
        QVERIFY(code_of(f.stub.targets_for(kSaveTarget).first()).endsWith("%206000"));
    }
};

QTEST_MAIN(TestRecordsOnline)
#include "test_records_online.moc"
