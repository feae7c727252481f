// The game's records against the records server itself: an empty top ten, a won bank
// submitted with an awkward Cyrillic name, and the top ten read back.
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "records/internet_transfer.h"
#include "records/online_records.h"
#include "records/outbox_file.h"
#include "records/record_outbox.h"
#include "records/record_submissions.h"
#include "records/top_ten.h"
#include "records/top_ten_window.h"
#include "ui/state.h"

using namespace fortaklya;

class TestRecordsWithServer : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(dir_.isValid());
        server_.setProgram(QStringLiteral(FORTAKLYA_RECORDS_SERVER));
        server_.setArguments({QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--db"),
                              dir_.filePath(QStringLiteral("records.sqlite3"))});
        server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server_.start();
        QVERIFY(server_.waitForStarted());
        QByteArray line;
        while (!line.contains('\n') && server_.waitForReadyRead(10'000))
            line += server_.readLine();
        QVERIFY2(line.startsWith("listening on "), line.constData());
        host_ = QString::fromLatin1(line.mid(13).trimmed());
    }

    void cleanup()
    {
        server_.terminate();
        if (!server_.waitForFinished(5000))
            server_.kill();
    }

    void a_won_bank_enters_the_top_ten()
    {
        InternetTransfer transfer;
        transfer.set_timeout_ms(10'000);
        TopTenWindow top_ten_window;
        OnlineRecords records(transfer, host_);
        TopTen& top_ten = records.top_ten();
        top_ten_window.follow(top_ten);
        int boxes = 0;
        connect(&top_ten, &TopTen::failed, &top_ten, [&] { ++boxes; });

        QSignalSpy shown(&top_ten, &TopTen::shown);
        top_ten.download();
        QVERIFY(shown.wait(10'000));
        QCOMPARE(boxes, 0);
        // A ten nobody entered yet shows empty rows, not places scoring 0.
        QCOMPARE(top_ten_window.name_label(0)->text(), QString());
        QCOMPARE(top_ten_window.score_label(0)->text(), QString());
        QCOMPARE(top_ten.lowest_score(), 0.0);

        QSignalSpy decided(&records.submissions(), &RecordSubmissions::decided);
        records.submissions().submit_if_record(QStringLiteral("Ёжик & Ґ #1 + 50%?"), 5200, new_record_id());
        QSignalSpy delivered(&records.outbox(), &RecordOutbox::delivered);
        QVERIFY(decided.wait(10'000));
        QVERIFY(delivered.wait(10'000));

        // Asked for at once, the top ten waits for the record and shows it.
        top_ten.download();
        QVERIFY(shown.wait(10'000));
        QCOMPARE(records.outbox().pending(), QList<Record>());
        QCOMPARE(boxes, 0);
        // Ґ is no letter of windows-1251's Russian run but it is in the code page.
        QCOMPARE(top_ten_window.name_label(0)->text(), QStringLiteral(" 1. Ёжик & Ґ #1 + 50%?"));
        QCOMPARE(top_ten_window.score_label(0)->text(), QStringLiteral("5200"));
        QCOMPARE(top_ten_window.name_label(1)->text(), QString());
        QCOMPARE(top_ten_window.score_label(1)->text(), QString());
    }

private:
    QTemporaryDir dir_;
    QProcess server_;
    QString host_;
};

QTEST_MAIN(TestRecordsWithServer)
#include "test_records_with_server.moc"
