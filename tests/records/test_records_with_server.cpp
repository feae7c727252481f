// The game's records against the records server itself: an empty top ten, a won bank
// submitted with an awkward Cyrillic name, and the top ten read back.
#include <QDateTime>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QTabBar>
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
    void init() { start_server(); }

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

    // All time's tenth at 8,100 from a month ago, the week's at 1,000 from two days ago,
    // today's ten nearly empty: a won bank of 160 goes out, its place is told in today's ten,
    // and the top ten opens on «Сегодня», the row marked.
    void a_bank_enters_todays_ten()
    {
        cleanup();
        const QString db = QStringLiteral("periods.sqlite3");
        InternetTransfer transfer;
        transfer.set_timeout_ms(10'000);
        // The server's own clock stamps each result: Sunday 1 November, Tuesday 8 December.
        const auto store = [&](qint64 clock, const QString& name, qint64 first, qint64 step) {
            start_server(clock, db);
            OnlineRecords earlier(transfer, host_);
            QSignalSpy delivered(&earlier.outbox(), &RecordOutbox::delivered);
            for (int i = 0; i < 10; ++i) {
                Record record{.name = QStringLiteral("%1 %2").arg(name).arg(i).toStdU16String(),
                              .score = first + step * i};
                record.game_id = new_record_id().toStdString();
                earlier.outbox().add(record);
            }
            QTRY_COMPARE_WITH_TIMEOUT(delivered.size(), 10, 20'000);
            cleanup();
        };
        store(1793534400, QStringLiteral("Старожил"), 8100, 100);
        store(1796731200, QStringLiteral("Недельный"), 1000, 100);
        // Thursday 10 December.
        start_server(1796904000, db);
        TopTenWindow top_ten_window;
        OnlineRecords records(transfer, host_);
        TopTen& top_ten = records.top_ten();
        top_ten_window.follow(top_ten);
        QSignalSpy delivered(&records.outbox(), &RecordOutbox::delivered);
        Record today{.name = u"Сегодняшний", .score = 500};
        today.game_id = new_record_id().toStdString();
        records.outbox().add(today);
        QVERIFY(delivered.wait(10'000));
        QSignalSpy shown(&top_ten, &TopTen::shown);
        top_ten.download();
        QVERIFY(shown.wait(10'000));
        QCOMPARE(top_ten.table(Period::all_time)->lowest_score(), 8100.0);
        QCOMPARE(top_ten.table(Period::week)->lowest_score(), 1000.0);
        QCOMPARE(top_ten.table(Period::today)->rows[0].score, 500.0);
        QCOMPARE(top_ten.table(Period::today)->rows[1].score, 0.0);
        QCOMPARE(top_ten.table(Period::week)->rows[0].date, std::string("2026-12-08"));

        const QString game = new_record_id();
        records.submissions().set_game(game);
        QSignalSpy told(&records.submissions(), &RecordSubmissions::record_place);
        records.submissions().submit_if_record(QStringLiteral("Новичок"), 160, game);
        QVERIFY(delivered.wait(10'000));
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.first().at(0).value<Period>(), Period::today);
        QCOMPARE(told.first().at(1).toInt(), 2);

        top_ten.download();
        QVERIFY(shown.wait(10'000));
        top_ten_window.show_period(top_ten.opening_period());
        QCOMPARE(top_ten_window.period(), Period::today);
        QCOMPARE(top_ten_window.period_tabs()->tabText(top_ten_window.period_tabs()->currentIndex()),
                 QStringLiteral("Сегодня"));
        QCOMPARE(top_ten_window.name_label(1)->text(), QStringLiteral(" 2. Новичок"));
        QCOMPARE(top_ten_window.marked_row(), 1);
        QCOMPARE(top_ten.table(Period::all_time)->lowest_score(), 8100.0);
    }

private:
    // Starts the records server on a free port with the database `db`, its clock at `clock`
    // (seconds since the epoch) when given.
    void start_server(qint64 clock = 0, const QString& db = QStringLiteral("records.sqlite3"))
    {
        QVERIFY(dir_.isValid());
        server_.setProgram(QStringLiteral(FORTAKLYA_RECORDS_SERVER));
        server_.setArguments(
            {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--db"), dir_.filePath(db)});
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (clock > 0)
            environment.insert(QStringLiteral("FORTAKLYA_RECORDS_TEST_CLOCK"), QString::number(clock));
        else
            environment.remove(QStringLiteral("FORTAKLYA_RECORDS_TEST_CLOCK"));
        server_.setProcessEnvironment(environment);
        server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server_.start();
        QVERIFY(server_.waitForStarted());
        QByteArray line;
        while (!line.contains('\n') && server_.waitForReadyRead(10'000))
            line += server_.readLine();
        QVERIFY2(line.startsWith("listening on "), line.constData());
        host_ = QString::fromLatin1(line.mid(13).trimmed());
    }

    QTemporaryDir dir_;
    QProcess server_;
    QString host_;
};

QTEST_MAIN(TestRecordsWithServer)
#include "test_records_with_server.moc"
