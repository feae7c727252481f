// No record is lost: a won bank waits in the outbox until a top ten decides it, a record
// stays until the records server itself acknowledges it, the file survives damage and
// other games writing it, and a resend carries the id the record was first made with.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include <QSignalSpy>
#include <sys/stat.h>
#include "core/cp1251.h"
#include "core/record_delivery.h"
#include "core/record_line.h"
#include "records/http_stub.h"
#include "records/internet_transfer.h"
#include "records/online_records.h"
#include "records/record_outbox.h"
#include "support/requirements.h"
#include "support/small_disk.h"

using namespace fortaklya;
using namespace fortaklya::testing;

namespace {

const QByteArray kRecordsTarget = "/games/tesmora/fortaklya/internet/one/records.dat";
const QByteArray kSaveTarget = "/games/tesmora/fortaklya/game_save.php";
// The lowest score is 150.
const QByteArray kTopTen = ">*<Сова>*<5200>*<Anonymous>*<3100>*<Лис>*<2400>*<Ёж>*<1800>*<Кот>*<1600>*<Бобр>*<900>*<"
                           "Енот>*<640>*<Anonymous>*<400>*<Ворон>*<250>*<Гусь>*<150>*<";

// Laid out by hand: " 1", the name right-aligned in 50, the bank in 10.
QString line_of(const QString& name, qint64 bank)
{
    const QString bank_text = QStringLiteral(" ") + QString::number(bank);
    return QStringLiteral(" 1") + QString(50 - name.size(), u' ') + name + QString(10 - bank_text.size(), u' ')
           + bank_text;
}

struct Sent {
    QString line;
    QByteArray id; // empty when the request carried none
};

// What the server received, read back from the wire.
QList<Sent> received(const HttpStub& stub)
{
    QList<Sent> out;
    for (const QByteArray& target : stub.targets_for(kSaveTarget)) {
        QByteArray code = target.mid(target.indexOf("?Code=") + 6);
        QByteArray id;
        if (const qsizetype at = code.indexOf("&id="); at >= 0) {
            id = code.mid(at + 4);
            code.truncate(at);
        }
        const auto bytes = percent_decode(code.toStdString());
        out << Sent{bytes ? QString::fromStdU16String(decode_cp1251(*bytes)) : QStringLiteral("<broken>"), id};
    }
    return out;
}

QStringList received_lines(const HttpStub& stub)
{
    QStringList lines;
    for (const Sent& sent : received(stub))
        lines << sent.line;
    return lines;
}

StubReply reply(int status, const QByteArray& body = {}, bool marked = false)
{
    StubReply r;
    r.status = status;
    r.body = body;
    if (marked)
        r.extra_headers = kRecordsServerMark;
    return r;
}

StubReply acknowledging()
{
    StubReply r;
    r.acknowledge = true;
    return r;
}

StubReply silent()
{
    StubReply r;
    r.answer = false;
    return r;
}

// A server that is up: it lists the top ten and acknowledges every save.
void serve_records(HttpStub& stub)
{
    stub.serve(kRecordsTarget, reply(200, kTopTen, true));
    stub.serve(kSaveTarget, acknowledging());
}

// The outbox with the top ten it decides against, as a game has them.
struct Run {
    InternetTransfer transfer;
    std::unique_ptr<OnlineRecords> records;
    RecordOutbox* outbox = nullptr;
    Run(const HttpStub& stub, const QString& file)
    {
        transfer.set_timeout_ms(400);
        records = std::make_unique<OnlineRecords>(transfer, stub.host(), file);
        outbox = &records->outbox();
        outbox->set_retry_delays(100, 400);
    }
    // The game ends: what is unsent is in the file, and nothing more goes out.
    void quit()
    {
        outbox->write_file();
        outbox = nullptr;
        records.reset();
    }
};

// The lines of the records still to be delivered, oldest first.
QStringList pending_lines(const RecordOutbox& outbox)
{
    QStringList lines;
    for (const Record& record : outbox.pending())
        lines << QString::fromStdU16String(record_line(record).value_or(u"<too wide>"));
    return lines;
}

// A record the way a won bet hands it over.
Record record_of(const QString& line)
{
    return std::get<Record>(parse_record_line(line.toStdU16String()));
}

QByteArray read_all(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write_all(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The files set aside beside `path`.
QStringList set_aside(const QString& path)
{
    const QFileInfo info(path);
    return info.dir().entryList({info.fileName() + QStringLiteral(".damaged-*")}, QDir::Files);
}

} // namespace

class TestRecordsOutbox : public QObject {
    Q_OBJECT
private slots:
    // The server is away at the moment of the win, in one way or another, and the game
    // ends; at the next start it is back, and the record arrives once, with its first id.
    void a_record_waits_through_an_outage_data()
    {
        QTest::addColumn<QString>("outage");
        QTest::newRow("refusing connections at the win") << QStringLiteral("down");
        QTest::newRow("silent at the win") << QStringLiteral("silent");
        QTest::newRow("quit during the download") << QStringLiteral("slow download");
        QTest::newRow("quit during the send") << QStringLiteral("silent send");
    }

    void a_record_waits_through_an_outage()
    {
        QFETCH(QString, outage);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("data/outbox.txt"));
        const QString line = line_of(QStringLiteral("Лис"), 2400);
        QString id;
        {
            HttpStub away;
            serve_records(away);
            if (outage == QLatin1String("down")) {
                away.go_down();
            } else if (outage == QLatin1String("silent")) {
                away.serve(kRecordsTarget, silent());
            } else if (outage == QLatin1String("slow download")) {
                StubReply slow = reply(200, kTopTen, true);
                slow.delay_ms = 5000;
                away.serve(kRecordsTarget, slow);
            } else {
                away.serve(kSaveTarget, silent());
            }
            Run first(away, file);
            id = first.outbox->add_undecided(record_of(line));
            QVERIFY(is_record_id(id.toStdString()));
            // Kept at once, before anything is known: a kill now loses nothing.
            QVERIFY(read_all(file).contains(id.toUtf8()));
            if (outage == QLatin1String("silent send")) {
                QTRY_COMPARE(away.targets_for(kSaveTarget).size(), 1);
            } else if (outage == QLatin1String("down")) {
                QSignalSpy ended(first.outbox, &RecordOutbox::decision_ended);
                QVERIFY(ended.wait(5000));
                QCOMPARE(ended.first().first().toBool(), false);
            } else {
                QTRY_COMPARE(away.targets_for(kRecordsTarget).size(), 1);
            }
            QCOMPARE(pending_lines(*first.outbox), QStringList{line});
            first.quit();
        }
        QVERIFY(read_all(file).contains(id.toUtf8()));

        HttpStub back;
        serve_records(back);
        Run next(back, file);
        QSignalSpy delivered(next.outbox, &RecordOutbox::delivered);
        next.outbox->load();
        QVERIFY(delivered.wait(5000));
        QCOMPARE(delivered.first().first().toString(), id);
        QTest::qWait(300);
        const QList<Sent> sent = received(back);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].line, line);
        QCOMPARE(sent[0].id, id.toUtf8());
        QCOMPARE(pending_lines(*next.outbox), QStringList());
        QVERIFY(!QFile::exists(file));
    }

    // Waiting banks are decided in order, each against the ten as the ones before changed it.
    void waiting_records_are_decided_in_order()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("outbox.txt"));
        HttpStub stub;
        serve_records(stub);
        stub.go_down();
        Run run(stub, file);
        // 300 takes the place of 150, the lowest then is 250; 260 takes it, the lowest is 260;
        // 255 and 150 beat nothing left.
        const QStringList lines{line_of(QStringLiteral("a"), 300), line_of(QStringLiteral("b"), 260),
                                line_of(QStringLiteral("c"), 255), line_of(QStringLiteral("d"), 150)};
        for (const QString& line : lines)
            run.outbox->add_undecided(record_of(line));
        QTRY_VERIFY(!run.outbox->busy());
        QVERIFY(stub.come_up());
        QSignalSpy decided(run.outbox, &RecordOutbox::decided);
        QTRY_COMPARE_WITH_TIMEOUT(decided.size(), 4, 5000);
        QList<bool> enters;
        for (const QList<QVariant>& args : decided)
            enters << args.at(1).toBool();
        QCOMPARE(enters, (QList<bool>{true, true, false, false}));
        QTRY_COMPARE(received_lines(stub), (QStringList{lines[0], lines[1]}));
        QTRY_COMPARE(pending_lines(*run.outbox), QStringList());
    }

    // Only the records server's own answer settles a record.
    void replies_data()
    {
        QTest::addColumn<StubReply>("first");
        QTest::addColumn<QString>("outcome"); // "delivered", "dropped" or "kept"
        QTest::addColumn<int>("requests");    // save requests the first reply leads to

        QTest::newRow("the server's acknowledgement") << acknowledging() << "delivered" << 1;
        QTest::newRow("an older server's OK") << reply(200, "OK") << "delivered" << 1;
        QTest::newRow("an older server's empty 2xx") << reply(204) << "delivered" << 1;
        QTest::newRow("another id acknowledged")
            << reply(200, "OK 0123456789abcdef0123456789abcdef", true) << "kept" << 1;
        QTest::newRow("a captive portal's page")
            << reply(200, "<html><body>Sign in to the hotel Wi-Fi</body></html>") << "kept" << 1;
        QTest::newRow("404 from a misrouted server") << reply(404, "not here") << "kept" << 1;
        QTest::newRow("407 from a proxy") << reply(407, "proxy authentication required") << "kept" << 1;
        QTest::newRow("302 elsewhere") << [] {
            StubReply r = reply(302);
            r.extra_headers = "Location: http://portal.invalid/login\r\n";
            return r;
        }() << "kept" << 1;
        QTest::newRow("503") << reply(503, "later", true) << "kept" << 1;
        QTest::newRow("429") << reply(429, "later", true) << "kept" << 1;
        QTest::newRow("an unmarked 400") << reply(400, "bad request") << "kept" << 1;
        QTest::newRow("the server's 403 for a banned name") << reply(403, "no", true) << "dropped" << 1;
        QTest::newRow("the server's 414") << reply(414, "too long", true) << "dropped" << 1;
        // A 400 to a save with an id: sent once more without it, then refused for good.
        QTest::newRow("the server's 400") << reply(400, "bad line", true) << "dropped" << 2;
    }

    void replies()
    {
        QFETCH(StubReply, first);
        QFETCH(QString, outcome);
        QFETCH(int, requests);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("outbox.txt"));
        HttpStub stub;
        stub.serve(kSaveTarget, first);
        Run run(stub, file);
        run.outbox->set_retry_delays(60'000, 60'000);
        const QString line = line_of(QStringLiteral("Ёж"), 5200);
        if (outcome == QLatin1String("dropped"))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refused a record"));
        const QString id = run.outbox->add(record_of(line));

        QTRY_COMPARE(stub.targets_for(kSaveTarget).size(), requests);
        QTRY_VERIFY(!run.outbox->busy());
        QTest::qWait(200);
        QCOMPARE(stub.targets_for(kSaveTarget).size(), requests);
        const QList<Sent> sent = received(stub);
        QCOMPARE(sent[0].id, id.toUtf8());
        if (requests == 2)
            QCOMPARE(sent[1].id, QByteArray());
        for (const Sent& one : sent)
            QCOMPARE(one.line, line);
        const bool kept = outcome == QLatin1String("kept");
        QCOMPARE(pending_lines(*run.outbox), kept ? QStringList{line} : QStringList());
        QCOMPARE(QFile::exists(file), kept);

        if (kept) {
            // The server answers for itself at the next try, and the record is delivered.
            stub.serve(kSaveTarget, acknowledging());
            run.outbox->set_retry_delays(50, 50);
            run.outbox->add(record_of(line_of(QStringLiteral("Кот"), 300)));
            QTRY_COMPARE(pending_lines(*run.outbox), QStringList());
            QCOMPARE(received(stub).last().line, line_of(QStringLiteral("Кот"), 300));
            QCOMPARE(received(stub)[requests].id, id.toUtf8());
        }
    }

    // One bad byte costs one line; the damaged file is set aside, never deleted.
    void a_damaged_file_keeps_its_good_records_data()
    {
        const QByteArray good = line_of(QStringLiteral("Ёж"), 1800).toUtf8();
        const QByteArray with_id = "0123456789abcdef0123456789abcdef send "
                                   + QByteArray::number(QDateTime::currentSecsSinceEpoch() - 3600) + " " + good;
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("kept");
        QTest::addColumn<bool>("damaged");
        QTest::newRow("random bytes") << QByteArray("\xFF\xFE\x00garbage\x01\x02", 12) << 0 << true;
        QTest::newRow("a bad byte before a good line") << QByteArray("\xC0\xC1\n") + good + "\n" << 1 << true;
        QTest::newRow("a good line among bad ones") << QByteArray("hello\n") + good + "\n 1 too short\n" << 1 << true;
        QTest::newRow("a last line cut inside a letter") << good + "\n" + good.left(good.size() - 1) << 1 << true;
        QTest::newRow("a bad id") << "0123456789ABCDEF0123456789ABCDEF send 1700000000 " + good + "\n" << 0 << true;
        QTest::newRow("far too big") << QByteArray(5 * 1024 * 1024, 'x') << 0 << true;
        QTest::newRow("zero padding after good lines, far past the limit")
            << good + "\n" + with_id + "\n" + QByteArray(6 * 1024 * 1024, '\0') << 2 << true;
        QTest::newRow("zero padding after good lines") << good + "\n" + QByteArray(4096, '\0') << 1 << true;
        QTest::newRow("junk after good lines")
            << with_id + "\n" + QByteArray("\x01\xff\xfe\x00junk\n\xc3", 10) << 1 << true;
        QTest::newRow("empty") << QByteArray() << 0 << false;
        QTest::newRow("lines of an older game") << good + "\n" + good + "\n" << 2 << false;
        QTest::newRow("records with ids") << with_id + "\n" << 1 << false;
    }

    void a_damaged_file_keeps_its_good_records()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, kept);
        QFETCH(bool, damaged);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("outbox.txt"));
        write_all(file, content);
        HttpStub stub;
        stub.go_down();
        Run run(stub, file);
        if (damaged)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("was damaged"));
        if (damaged)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("is kept as"));
        run.outbox->load();
        QCOMPARE(pending_lines(*run.outbox).size(), kept);
        const QStringList aside = set_aside(file);
        QCOMPARE(aside.size(), damaged ? 1 : 0);
        if (damaged)
            QCOMPARE(read_all(dir.filePath(aside.first())), content);
        // What was kept is in the file, each record with an id of its own.
        QCOMPARE(QFile::exists(file), kept > 0);
        QSet<QString> ids;
        for (const OutboxRecord& record : run.outbox->records())
            ids.insert(QString::fromStdString(record.record.record_id));
        QCOMPARE(ids.size(), kept);
        for (const QString& id : ids)
            QVERIFY(read_all(file).contains(id.toUtf8()));

        // Read again, the ids are the same: a record keeps its id across starts.
        Run again(stub, file);
        again.outbox->load();
        QSet<QString> ids_again;
        for (const OutboxRecord& record : again.outbox->records())
            ids_again.insert(QString::fromStdString(record.record.record_id));
        QCOMPARE(ids_again, ids);
    }

    // A named pipe where the file belongs: never waited for (the game would hang before
    // its start window), set aside like a damaged file; the records go into a new file.
    void a_named_pipe_is_set_aside()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("outbox.txt"));
        QVERIFY(::mkfifo(QFile::encodeName(file).constData(), 0600) == 0);
        HttpStub stub;
        stub.go_down();
        Run run(stub, file);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not a regular file"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("is kept as"));
        run.outbox->load();
        QCOMPARE(pending_lines(*run.outbox).size(), 0);
        const QString line = line_of(QStringLiteral("Кот"), 300);
        run.outbox->add(record_of(line));
        run.quit();
        QVERIFY(QFileInfo(file).isFile());
        QVERIFY(read_all(file).contains(line.toUtf8()));
        const QFileInfo info(file);
        const QStringList aside = info.dir().entryList({info.fileName() + QStringLiteral(".damaged-*")}, QDir::System);
        QCOMPARE(aside.size(), 1);
    }

    // A full disk: the record is held in memory, the player is told once, and the write
    // is tried again until the disk takes it, and at quit.
    void a_full_disk_is_told_once_and_retried()
    {
        SmallDisk disk(64);
        FORTAKLYA_NEEDS("a small tmpfs (root)", disk.why_not());
        const QString file = disk.file_path(QStringLiteral("outbox.txt"));
        HttpStub stub;
        // The server cannot store it either: the record is held for resend.
        serve_records(stub);
        stub.serve(kSaveTarget, reply(503, "database unavailable\n", true));
        Run run(stub, file);
        run.outbox->set_write_retry_ms(200);
        QSignalSpy not_kept(run.outbox, &RecordOutbox::not_kept_on_disk);
        QSignalSpy kept_again(run.outbox, &RecordOutbox::kept_on_disk_again);
        run.outbox->load();
        QVERIFY(disk.fill());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot (lock|write) the unsent records"));
        const QString line = line_of(QStringLiteral("Кот"), 3000);
        run.outbox->add(record_of(line));
        QCOMPARE(not_kept.size(), 1);
        QVERIFY(!run.outbox->kept_on_disk());
        // A second record while the disk is still full tells nothing new.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot (lock|write) the unsent records"));
        run.outbox->add(record_of(line_of(QStringLiteral("Лис"), 3100)));
        QCOMPARE(not_kept.size(), 1);
        QVERIFY(!QFile::exists(file) || !read_all(file).contains(line.toUtf8()));

        QVERIFY(disk.free_space());
        QTRY_COMPARE(kept_again.size(), 1);
        QVERIFY(run.outbox->kept_on_disk());
        QVERIFY(read_all(file).contains(line.toUtf8()));
        QCOMPARE(not_kept.size(), 1);
    }

    void a_full_disk_at_quit_is_tried_once_more()
    {
        SmallDisk disk(64);
        FORTAKLYA_NEEDS("a small tmpfs (root)", disk.why_not());
        const QString file = disk.file_path(QStringLiteral("outbox.txt"));
        HttpStub stub;
        stub.go_down();
        Run run(stub, file);
        run.outbox->load();
        QVERIFY(disk.fill());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot (lock|write) the unsent records"));
        const QString line = line_of(QStringLiteral("Кот"), 3000);
        run.outbox->add(record_of(line));
        QVERIFY(!run.outbox->kept_on_disk());
        // Room again just before the game ends (the retry's pause has not come): the
        // quit's write keeps it.
        QVERIFY(disk.free_space());
        run.quit();
        QVERIFY(read_all(file).contains(line.toUtf8()));
    }

    // A file that cannot be read is left alone, reported once; records go beside it.
    void an_unreadable_file_is_left_in_place()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("outbox.txt"));
        // A folder where the file should be: it cannot be opened, even by root.
        QVERIFY(QDir().mkpath(file));
        HttpStub stub;
        stub.go_down();
        Run run(stub, file);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot read the unsent records file"));
        run.outbox->load();
        const QString line = line_of(QStringLiteral("Кот"), 300);
        run.outbox->add(record_of(line));
        run.outbox->add(record_of(line_of(QStringLiteral("Лис"), 400)));
        run.quit();
        QVERIFY(QFileInfo(file).isDir());
        const QString spare = dir.filePath(QStringLiteral("outbox-2.txt"));
        QVERIFY(read_all(spare).contains(line.toUtf8()));

        // Once the file can be read again, it takes the records back.
        QVERIFY(QDir(file).removeRecursively());
        Run next(stub, file);
        next.outbox->load();
        QCOMPARE(pending_lines(*next.outbox).size(), 2);
        next.quit();
        QVERIFY(read_all(file).contains(line.toUtf8()));
        QVERIFY(!QFile::exists(spare));
    }

    // Two games under one home: neither loses the other's records.
    void two_games_share_the_file()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("outbox.txt"));
        HttpStub stub;
        serve_records(stub);
        stub.go_down();
        Run first(stub, file);
        Run second(stub, file);
        first.outbox->load();
        second.outbox->load();
        const QString first_line = line_of(QStringLiteral("Первый"), 700);
        const QString second_line = line_of(QStringLiteral("Второй"), 800);
        const QString first_id = first.outbox->add(record_of(first_line));
        const QString second_id = second.outbox->add(record_of(second_line));
        // Each game quits; whoever quits last keeps the other's record.
        second.quit();
        first.quit();
        QVERIFY(read_all(file).contains(first_id.toUtf8()));
        QVERIFY(read_all(file).contains(second_id.toUtf8()));

        // Both start again; one delivers everything while the other is still running.
        QVERIFY(stub.come_up());
        Run third(stub, file);
        Run fourth(stub, file);
        fourth.outbox->set_retry_delays(60'000, 60'000);
        stub.go_down();
        fourth.outbox->load();
        QTRY_VERIFY(!fourth.outbox->busy());
        QVERIFY(stub.come_up());
        third.outbox->load();
        QTRY_COMPARE(pending_lines(*third.outbox), QStringList());
        QVERIFY(!QFile::exists(file));
        // The other game adds a record of its own: the delivered ones stay delivered.
        stub.go_down();
        const QString late = line_of(QStringLiteral("Поздний"), 900);
        fourth.outbox->add(record_of(late));
        fourth.quit();
        QCOMPARE(read_all(file).count('\n'), 1);
        QVERIFY(read_all(file).contains(late.toUtf8()));
        QCOMPARE(received_lines(stub).count(first_line), 1);
        QCOMPARE(received_lines(stub).count(second_line), 1);
    }

    // A record nobody took in 30 days is given up, with a word in the log.
    void a_month_old_record_is_given_up()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("outbox.txt"));
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const QByteArray old_line = line_of(QStringLiteral("Старый"), 500).toUtf8();
        const QByteArray recent_line = line_of(QStringLiteral("Новый"), 600).toUtf8();
        write_all(file, "0123456789abcdef0123456789abcdef send " + QByteArray::number(now - 31 * 24 * 3600) + " "
                            + old_line + "\nfedcba9876543210fedcba9876543210 send " + QByteArray::number(now - 3600)
                            + " " + recent_line + "\n");
        HttpStub stub;
        stub.go_down();
        Run run(stub, file);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("unsent for 30 days is given up"));
        run.outbox->load();
        QCOMPARE(pending_lines(*run.outbox), QStringList{QString::fromUtf8(recent_line)});
        QVERIFY(!read_all(file).contains(old_line));
    }

    // Past its capacity the outbox drops the oldest record, and says so.
    void a_full_outbox_drops_the_oldest()
    {
        HttpStub stub;
        stub.go_down();
        Run run(stub, QString());
        run.outbox->set_retry_delays(60'000, 60'000);
        for (int i = 0; i < RecordOutbox::kMostRecords; ++i)
            run.outbox->add_undecided(record_of(line_of(QStringLiteral("Игрок"), 1000 + i)));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("oldest, still to be decided, is dropped"));
        run.outbox->add_undecided(record_of(line_of(QStringLiteral("Последний"), 5000)));
        QCOMPARE(pending_lines(*run.outbox).size(), RecordOutbox::kMostRecords);
        QCOMPARE(pending_lines(*run.outbox).first(), line_of(QStringLiteral("Игрок"), 1001));
        QCOMPARE(pending_lines(*run.outbox).last(), line_of(QStringLiteral("Последний"), 5000));
    }

    void a_folder_that_cannot_be_written_is_no_crash()
    {
        HttpStub stub;
        stub.go_down();
        Run run(stub, QStringLiteral("/proc/no-such-place/outbox.txt"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot write"));
        run.outbox->add(record_of(line_of(QStringLiteral("Кот"), 300)));
        QCOMPARE(pending_lines(*run.outbox).size(), 1);
    }
};

QTEST_MAIN(TestRecordsOutbox)
#include "test_records_outbox.moc"
