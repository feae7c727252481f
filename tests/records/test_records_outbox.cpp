// No record is lost: lines the records server did not store are kept, sent again, and
// carried across runs in a file; a refused line is dropped; a damaged file is survived.
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "core/cp1251.h"
#include "core/record_line.h"
#include "records/http_stub.h"
#include "records/internet_transfer.h"
#include "records/record_outbox.h"

using namespace fortaklya;
using namespace fortaklya::testing;

namespace {

const QByteArray kSaveTarget = "/games/tesmora/fortaklya/game_save.php";

// Laid out by hand: " 1", the name right-aligned in 50, the bank in 10.
QString line_of(const QString& name, qint64 bank)
{
    const QString bank_text = QStringLiteral(" ") + QString::number(bank);
    return QStringLiteral(" 1") + QString(50 - name.size(), u' ') + name + QString(10 - bank_text.size(), u' ')
           + bank_text;
}

// The lines the server received, read back from the wire.
QStringList received(const HttpStub& stub)
{
    QStringList out;
    for (const QByteArray& target : stub.targets_for(kSaveTarget)) {
        const auto bytes = percent_decode(target.mid(target.indexOf("?Code=") + 6).toStdString());
        out << (bytes ? QString::fromStdU16String(decode_cp1251(*bytes)) : QStringLiteral("<broken>"));
    }
    return out;
}

StubReply status(int code)
{
    StubReply r;
    r.status = code;
    r.body = code == 200 ? "OK" : "no";
    return r;
}

struct Run {
    InternetTransfer transfer;
    std::unique_ptr<RecordOutbox> outbox;
    Run(const HttpStub& stub, const QString& file)
    {
        transfer.set_timeout_ms(400);
        outbox = std::make_unique<RecordOutbox>(transfer, QStringLiteral("http://") + stub.host()
                                                          + QString::fromLatin1(kSaveTarget),
                                                file);
        outbox->set_retry_delays(100, 400);
    }
};

} // namespace

class TestRecordsOutbox : public QObject {
    Q_OBJECT
private slots:
    // What the server does to the first attempt, and what it does afterwards.
    void retries_until_stored_data()
    {
        QTest::addColumn<QString>("first");
        QTest::newRow("connection refused") << QStringLiteral("down");
        QTest::newRow("no answer, time-out") << QStringLiteral("silent");
        QTest::newRow("server error 503") << QStringLiteral("503");
        QTest::newRow("server error 500") << QStringLiteral("500");
        // The server's rate limit says "later", not "never".
        QTest::newRow("too many requests 429") << QStringLiteral("429");
        QTest::newRow("request time-out 408") << QStringLiteral("408");
    }

    void retries_until_stored()
    {
        QFETCH(QString, first);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("outbox.txt"));
        HttpStub stub;
        if (first == QLatin1String("down")) {
            stub.go_down();
        } else if (first == QLatin1String("silent")) {
            StubReply silent;
            silent.answer = false;
            stub.serve(kSaveTarget, silent);
        } else {
            stub.serve(kSaveTarget, status(first.toInt()));
        }
        Run run(stub, file);
        const QString line = line_of(QStringLiteral("Ёж"), 5200);
        QSignalSpy attempts(run.outbox.get(), &RecordOutbox::attempt_ended);

        run.outbox->add(line);
        QVERIFY(attempts.wait(5000));
        // Kept, in memory and on disc.
        QCOMPARE(run.outbox->pending(), QStringList{line});
        QVERIFY(QFile::exists(file));

        // The server comes back while the game runs.
        if (first == QLatin1String("down"))
            QVERIFY(stub.come_up());
        stub.serve(kSaveTarget, status(200));
        QTRY_COMPARE_WITH_TIMEOUT(run.outbox->pending(), QStringList(), 10000);
        QVERIFY(!QFile::exists(file));
        QCOMPARE(received(stub).last(), line);
        QTest::qWait(300);
        // Stored once: no attempt after the 2xx.
        QCOMPARE(received(stub).count(line), first == QLatin1String("down") ? 1 : received(stub).size());
        QCOMPARE(stub.targets_for(kSaveTarget).size(), received(stub).size());
        const int after = static_cast<int>(stub.request_lines.size());
        QTest::qWait(300);
        QCOMPARE(stub.request_lines.size(), after);
    }

    void down_until_quit_then_sent_at_the_next_start()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("data/outbox.txt"));
        HttpStub stub;
        stub.go_down();
        const QStringList lines{line_of(QStringLiteral("Лис"), 2400), line_of(QStringLiteral("Сова"), 5200)};
        {
            Run first(stub, file);
            QSignalSpy attempts(first.outbox.get(), &RecordOutbox::attempt_ended);
            first.outbox->add(lines[0]);
            first.outbox->add(lines[1]);
            QVERIFY(attempts.wait(5000));
            first.outbox->write_file();
        }
        // Ended without a word: the file holds both lines.
        QVERIFY(QFile::exists(file));

        QVERIFY(stub.come_up());
        stub.serve(kSaveTarget, status(200));
        Run next(stub, file);
        next.outbox->load();
        QTRY_COMPARE(received(stub), lines);
        QTRY_VERIFY(!QFile::exists(file));
        QTest::qWait(300);
        QCOMPARE(received(stub), lines);
    }

    void a_refused_line_is_dropped()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("outbox.txt"));
        HttpStub stub;
        stub.serve(kSaveTarget, status(400));
        Run run(stub, file);
        QSignalSpy attempts(run.outbox.get(), &RecordOutbox::attempt_ended);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refused a record \\(HTTP 400\\)"));
        run.outbox->add(line_of(QStringLiteral("Кот"), 300));
        QVERIFY(attempts.wait(5000));
        QCOMPARE(run.outbox->pending(), QStringList());
        QVERIFY(!QFile::exists(file));
        QTest::qWait(300);
        QCOMPARE(stub.targets_for(kSaveTarget).size(), 1);
    }

    void a_damaged_file_is_replaced_data()
    {
        const QString good = line_of(QStringLiteral("Ёж"), 1800);
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<bool>("warns");
        QTest::newRow("random bytes") << QByteArray("\xFF\xFE\x00garbage\x01\x02", 12) << QStringList() << true;
        QTest::newRow("not utf-8 around a good line")
            << QByteArray("\xC0\xC1\n") + good.toUtf8() + "\n" << QStringList() << true;
        QTest::newRow("a good line among bad ones")
            << QByteArray("hello\n") + good.toUtf8() + "\n 1 too short\n" << QStringList{good} << true;
        QTest::newRow("a cut last line") << good.toUtf8() + "\n" + good.toUtf8().left(30) << QStringList{good}
                                         << true;
        QTest::newRow("far too big") << QByteArray(200 * 1024, 'x') << QStringList() << true;
        QTest::newRow("empty") << QByteArray() << QStringList() << false;
    }

    void a_damaged_file_is_replaced()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, sent);
        QFETCH(bool, warns);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("outbox.txt"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        HttpStub stub;
        stub.serve(kSaveTarget, status(200));
        Run run(stub, file);
        if (warns)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("was damaged"));
        run.outbox->load();
        QTRY_COMPARE(received(stub), sent);
        QTRY_VERIFY(!QFile::exists(file));
        QTest::qWait(200);
        QCOMPARE(received(stub), sent);
    }

    void a_folder_that_cannot_be_written_is_no_crash()
    {
        HttpStub stub;
        stub.go_down();
        Run run(stub, QStringLiteral("/proc/no-such-place/outbox.txt"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot write"));
        run.outbox->add(line_of(QStringLiteral("Кот"), 300));
        QCOMPARE(run.outbox->pending().size(), 1);
    }
};

QTEST_MAIN(TestRecordsOutbox)
#include "test_records_outbox.moc"
