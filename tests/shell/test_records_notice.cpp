// A records failure is told where it takes no keys: under the start window's name box
// while the player types, on the table's status line once it shows, over the top ten
// only when the player asked for it from the menu.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "records/online_records.h"
#include "records/record_outbox.h"
#include "session/session.h"
#include "shell/start_window.h"
#include "support/test_program.h"
#include "table/message_window.h"
#include "table/table_view.h"
#include "table/table_window.h"

using namespace fortaklya;
using namespace fortaklya::testing;

namespace {

constexpr auto kClosedPort = "127.0.0.1:1";

QMessageBox* shown_box()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible())
            return box;
    return nullptr;
}

QString unreachable()
{
    return texts::kRecordsHostUnreachable.tr().arg(QLatin1String(kClosedPort));
}

} // namespace

class TestRecordsNotice : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(data_.isValid());
        qputenv("XDG_DATA_HOME", data_.path().toLocal8Bit());
    }

    // The failure comes while the name is typed: the keys stay in the name box, the whole
    // name reaches the table, and the table says it again on its status line.
    void a_failure_never_takes_the_name_box_keys()
    {
        auto program = make_test_program(5, QLatin1String(kClosedPort));
        program->start();
        StartWindow* start = program->start_window();
        QVERIFY(QTest::qWaitForWindowActive(start));
        QLineEdit* name_box = start->name_box();
        QTRY_COMPARE(QApplication::focusWidget(), name_box);
        name_box->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Va"));
        QTRY_VERIFY(start->records_line()->isVisible());
        QCOMPARE(start->records_line()->text(), unreachable());
        // Nothing came over the name box, which still has the keys.
        QVERIFY(!shown_box());
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(QApplication::focusWidget(), name_box);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("sya"));
        QCOMPARE(name_box->text(), QStringLiteral("Vasya"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

        TableWindow* table = program->table_window();
        QTRY_VERIFY(table->isVisible());
        QVERIFY2(table->windowTitle().endsWith(QStringLiteral("(Vasya)")), qPrintable(table->windowTitle()));
        QCOMPARE(table->view()->status_text(), unreachable());
        QVERIFY(!shown_box());
    }

    // A top ten that came after all (a later download) takes the failure's line back.
    void a_later_top_ten_takes_the_line_back()
    {
        auto program = make_test_program(5, QLatin1String(kClosedPort));
        program->start();
        StartWindow* start = program->start_window();
        QTRY_VERIFY(start->records_line()->isVisible());
        emit program->records().top_ten().lowest_score_changed(150);
        QVERIFY(!start->records_line()->isVisible());
        start->start_button()->click();
        QTRY_VERIFY(program->table_window()->isVisible());
        QVERIFY(program->table_window()->view()->status_text() != unreachable());
    }

    // Asked for from the menu with the top ten open, the failure is told over the top ten.
    void a_download_asked_for_is_told_over_the_top_ten()
    {
        auto program = make_test_program(5, QLatin1String(kClosedPort));
        program->start();
        program->start_window()->start_button()->click();
        TableWindow* table = program->table_window();
        QTRY_VERIFY(table->isVisible());
        // The start's own download has failed by now, on the status line.
        QTRY_COMPARE(table->view()->status_text(), unreachable());
        QVERIFY(!shown_box());
        table->findChild<QAction*>(QStringLiteral("ten"))->trigger();
        QTRY_VERIFY(shown_box());
        QCOMPARE(shown_box()->text(), unreachable());
        shown_box()->button(QMessageBox::Ok)->click();
        QTRY_VERIFY(!shown_box());
    }

    // A record the disk would not take is said on the status line.
    void a_record_not_on_disk_is_told_on_the_status_line()
    {
        auto program = make_test_program(5, QLatin1String(kClosedPort));
        hear_records_failures(*program);
        program->start();
        program->start_window()->start_button()->click();
        TableWindow* table = program->table_window();
        QTRY_VERIFY(table->isVisible());
        emit program->records().outbox().not_kept_on_disk();
        QCOMPARE(table->view()->status_text(), texts::kRecordNotOnDisk.tr());
        QVERIFY(!shown_box());
    }

    // A bank past ten digits plays on; the status line says it cannot go to the top ten.
    void a_bank_too_large_for_the_top_ten_is_told()
    {
        auto program = make_test_program(5, QLatin1String(kClosedPort));
        hear_records_failures(*program);
        program->start();
        program->start_window()->start_button()->click();
        TableWindow* table = program->table_window();
        QTRY_VERIFY(table->isVisible());
        Session& session = program->session();
        session.game().new_game(9'999'999'995);
        session.show_counts();
        // The bot names no card: the bet is won, and the bank has eleven digits.
        session.game().set_guesser([](int) { return 1; });
        table->findChild<QLineEdit*>(QStringLiteral("txt_rate"))->setText(QStringLiteral("10"));
        table->findChild<QPushButton*>(QStringLiteral("cmd_rate_accept"))->click();
        QTRY_VERIFY(program->message_window()->isVisible());
        QCOMPARE(session.game().bank(), 10'000'000'005);
        QCOMPARE(program->records().outbox().pending(), QList<Record>());
        program->message_window()->ok_button()->click();
        // Said once the turn has ended, where the result's line does not cover it.
        QTRY_VERIFY(!session.running());
        QCOMPARE(table->view()->status_text(), texts::kBankTooLargeForTopTen.tr());
    }

private:
    QTemporaryDir data_;
};

QTEST_MAIN(TestRecordsNotice)
#include "test_records_notice.moc"
