// The whole program against records servers that misbehave: one that never answers, one
// that is down, one that answers late. The start window shows at once, every window opens
// and closes while a download waits, and a won record is never lost, not even across runs.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <algorithm>

#include "help/authors_window.h"
#include "help/rules_window.h"
#include "records/http_stub.h"
#include "records/internet_transfer.h"
#include "records/online_records.h"
#include "records/outbox_file.h"
#include "records/record_outbox.h"
#include "records/record_submissions.h"
#include "records/top_ten.h"
#include "records/top_ten_window.h"
#include "session/session.h"
#include "shell/fonts.h"
#include "shell/program.h"
#include "shell/start_window.h"
#include "support/test_program.h"
#include "table/table_window.h"

using namespace fortaklya;
using namespace fortaklya::testing;

namespace {

const QByteArray kRecordsTarget = "/games/tesmora/fortaklya/internet/one/records.dat";
const QByteArray kSaveTarget = "/games/tesmora/fortaklya/game_save.php";
const QByteArray kExample =
    QStringLiteral(">*<Сова>*<5200>*<Anonymous>*<3100>*<Лис>*<2400>*<Ёж>*<1800>*<Кот>*<1600>*<Бобр>*<900>*<"
                   "Енот>*<640>*<Anonymous>*<400>*<Ворон>*<250>*<Гусь>*<150>*<")
        .toUtf8();

// Notes every message box that opens and closes it with its button.
class BoxWatcher : public QObject {
public:
    BoxWatcher()
    {
        timer_.setInterval(10);
        connect(&timer_, &QTimer::timeout, this, [this] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(window);
                if (!box || !box->isVisible())
                    continue;
                texts << box->text();
                parents << (box->parentWidget() ? box->parentWidget()->window()->objectName() : QString());
                box->button(QMessageBox::Ok)->click();
            }
        });
        timer_.start();
    }
    QStringList texts;
    QStringList parents;

private:
    QTimer timer_;
};

// Chooses the table's menu item; the window it opens is closed with its own button as
// soon as it shows. True when it opened and closed so.
template <typename Window>
bool open_and_close(QAction* item, Window* window)
{
    bool seen = false;
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (window->isVisible() && !seen) {
            seen = true;
            window->close_button()->click();
        }
    });
    closer.start();
    item->trigger();
    // A window that does not block is closed here; the verdict is the return below.
    static_cast<void>(QTest::qWaitFor([&] { return seen; }, 3000));
    closer.stop();
    return seen && !window->isVisible();
}

} // namespace

class TestRecordsStart : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        install_font_substitutions();
        // The unsent records of these runs stay in a folder of the test's own.
        QVERIFY(data_.isValid());
        qputenv("XDG_DATA_HOME", data_.path().toLocal8Bit());
    }

    void start_with_a_server_that_never_answers()
    {
        HttpStub stub;
        StubReply silent;
        silent.answer = false;
        stub.serve(kRecordsTarget, silent);
        auto program = make_test_program(1, stub.host());
        BoxWatcher boxes;

        QElapsedTimer clock;
        clock.start();
        program->start();
        QVERIFY(program->start_window()->isVisible());
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QTRY_COMPARE(stub.targets_for(kRecordsTarget).size(), 1);
        QVERIFY(program->transfer().busy());
        QCOMPARE(program->transfer().timeout_ms(), 60'000);

        // The player starts meanwhile; the game is the player's.
        program->start_window()->name_box()->setText(QStringLiteral("Вася"));
        program->start_window()->start_button()->click();
        QVERIFY(program->table_window()->isVisible());
        QVERIFY(boxes.texts.isEmpty());
    }

    void start_with_the_server_down()
    {
        const QString host = QStringLiteral("127.0.0.1:%1").arg(closed_port());
        auto program = make_test_program(1, host);
        BoxWatcher boxes;
        program->start();
        QVERIFY(program->start_window()->isVisible());
        // Told on the start window's own line, naming the server; no box over the name box.
        QLabel* line = program->start_window()->records_line();
        QTRY_VERIFY(line->isVisible());
        QCOMPARE(line->text(),
                 QStringLiteral("Рекорды не видны: сервер рекордов %1 недоступен. Проверьте соединение").arg(host));
        TopTenWindow* top_ten_window = program->top_ten_window();
        QCOMPARE(top_ten_window->windowTitle(), QStringLiteral("Фортакля"));
        for (int i = 0; i < 10; ++i) {
            QCOMPARE(top_ten_window->name_label(i)->text(), QStringLiteral("Нет данных..."));
            QCOMPARE(top_ten_window->score_label(i)->text(), QStringLiteral(" "));
        }
        QCOMPARE(program->records().top_ten().lowest_score(), 0.0);
        QTest::qWait(200);
        QVERIFY(boxes.texts.isEmpty());
        QVERIFY(program->start_window()->isVisible());
    }

    void start_with_the_server_up()
    {
        HttpStub stub;
        StubReply file;
        file.body = kExample;
        stub.serve(kRecordsTarget, file);
        auto program = make_test_program(1, stub.host());
        int boxes = 0;
        hear_records_failures(*program, [&](QMessageBox::Icon, const QString&, const QString&) { ++boxes; });

        program->start();
        QTRY_COMPARE(program->top_ten_window()->name_label(9)->text(), QStringLiteral(" 10. Гусь"));
        QCOMPARE(boxes, 0);
        // The ten of all time and those of the week and of today, once each.
        QList<QByteArray> lines = stub.request_lines;
        std::sort(lines.begin(), lines.end());
        QCOMPARE(lines, (QList<QByteArray>{"GET /games/tesmora/fortaklya/internet/one/records-today.dat HTTP/1.1",
                                           "GET /games/tesmora/fortaklya/internet/one/records-week.dat HTTP/1.1",
                                           "GET /games/tesmora/fortaklya/internet/one/records.dat HTTP/1.1"}));
        QCOMPARE(program->records().top_ten().lowest_score(), 150.0);
    }

    // The top ten is made only when first opened, and opens with the rows downloaded at the
    // start while a fresh download is on its way.
    void the_top_ten_is_made_when_first_opened()
    {
        HttpStub stub;
        StubReply file;
        file.body = kExample;
        stub.serve(kRecordsTarget, file);
        auto program = make_test_program(1, stub.host());
        program->start();
        QTRY_COMPARE(program->records().top_ten().lowest_score(), 150.0);
        TableWindow* table = program->table_window();
        QCOMPARE(table->findChild<TopTenWindow*>(), nullptr);

        file.delay_ms = 2000;
        stub.serve(kRecordsTarget, file);
        table->findChild<QAction*>(QStringLiteral("ten"))->trigger();
        auto* window = table->findChild<TopTenWindow*>();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->windowTitle(), QStringLiteral("Фортакля"));
        QCOMPARE(window->name_label(9)->text(), QStringLiteral(" 10. Гусь"));
        QVERIFY(!window->refresh_label()->isHidden());
        QCOMPARE(program->top_ten_window(), window);
        QTRY_VERIFY_WITH_TIMEOUT(window->refresh_label()->isHidden(), 10000);
        window->close_button()->click();
    }

    // A server that answers after two seconds: F1, F2 and Ctrl+D each open their window,
    // whose button closes it, while the download waits; a won record still arrives.
    void windows_work_while_a_slow_server_answers()
    {
        HttpStub stub;
        StubReply slow;
        slow.body = kExample;
        slow.delay_ms = 2000;
        stub.serve(kRecordsTarget, slow);
        StubReply stored;
        stored.body = "OK";
        stub.serve(kSaveTarget, stored);
        auto program = make_test_program(1, stub.host());
        BoxWatcher boxes;
        program->start();
        program->start_window()->name_box()->setText(QStringLiteral("Победитель"));
        program->start_window()->start_button()->click();
        TableWindow* table = program->table_window();
        QVERIFY(QTest::qWaitForWindowActive(table));
        QVERIFY(program->transfer().busy());

        QVERIFY2(open_and_close(table->findChild<QAction*>(QStringLiteral("Rules")), program->rules_window()), "F1");
        QVERIFY2(open_and_close(table->findChild<QAction*>(QStringLiteral("Autors")), program->authors_window()), "F2");
        QVERIFY2(open_and_close(table->findChild<QAction*>(QStringLiteral("ten")), program->top_ten_window()),
                 "Ctrl+D");
        // The top ten opened and closed with its rows still being refreshed.
        QVERIFY(program->records().top_ten().refreshing());
        QVERIFY(program->transfer().busy());

        // A won bet while the downloads wait: its record goes out all the same.
        program->session().game().new_game(6000);
        program->records().submissions().submit_if_record(
            program->session().player_name(), program->session().game().bank(), program->session().game_id());
        QTRY_COMPARE_WITH_TIMEOUT(stub.targets_for(kSaveTarget).size(), 1, 10000);
        QVERIFY(stub.targets_for(kSaveTarget).first().contains("%206000&id="));
        QVERIFY(boxes.texts.isEmpty());
    }

    // «Заново» begins a new game: its records carry a game id of their own.
    void a_new_game_has_a_new_game_id()
    {
        HttpStub stub;
        auto program = make_test_program(1, stub.host());
        BoxWatcher boxes;
        program->start();
        program->start_window()->start_button()->click();
        TableWindow* table = program->table_window();
        QVERIFY(QTest::qWaitForWindowActive(table));
        const QString first = program->records().submissions().game_id();
        QVERIFY(!first.isEmpty());
        QAction* new_game = table->findChild<QAction*>(QStringLiteral("New_Game"));
        QVERIFY(new_game);
        new_game->setEnabled(true);
        new_game->trigger();
        const QString second = program->records().submissions().game_id();
        QVERIFY(!second.isEmpty());
        QVERIFY(second != first);
    }

    // The game ends while a won record is on its way to a server that does not answer;
    // at the next start the server is back, the record arrives once and its file is gone.
    void a_record_waits_for_the_next_start()
    {
        const QString outbox = data_.path() + QStringLiteral("/") + QCoreApplication::applicationName()
                               + QStringLiteral("/unsent-records.txt");
        QFile::remove(outbox);
        StubReply file;
        file.body = kExample;
        {
            HttpStub silent_saves;
            silent_saves.serve(kRecordsTarget, file);
            StubReply silent;
            silent.answer = false;
            silent_saves.serve(kSaveTarget, silent);
            auto program = make_test_program(1, silent_saves.host());
            BoxWatcher boxes;
            program->start();
            QTRY_COMPARE(program->records().top_ten().lowest_score(), 150.0);
            QCOMPARE(program->records().outbox().file_path(), outbox);
            program->session().seat(QStringLiteral("Лис"));
            program->session().game().new_game(6000);
            program->records().submissions().submit_if_record(
                program->session().player_name(), program->session().game().bank(), program->session().game_id());
            QTRY_COMPARE(silent_saves.targets_for(kSaveTarget).size(), 1);
            QVERIFY(program->records().outbox().busy());
            QElapsedTimer clock;
            clock.start();
            program->quit_game();
            QVERIFY(clock.elapsed() < 1000);
        }
        QVERIFY(QFile::exists(outbox));

        HttpStub back;
        back.serve(kRecordsTarget, file);
        StubReply stored;
        stored.body = "OK";
        back.serve(kSaveTarget, stored);
        auto program = make_test_program(2, back.host());
        BoxWatcher boxes;
        program->start();
        QTRY_COMPARE(back.targets_for(kSaveTarget).size(), 1);
        QTRY_VERIFY(!QFile::exists(outbox));
        QTest::qWait(300);
        QCOMPARE(back.targets_for(kSaveTarget).size(), 1);
        QVERIFY(back.targets_for(kSaveTarget).first().contains("%206000&id="));
    }

private:
    QTemporaryDir data_;
};

QTEST_MAIN(TestRecordsStart)
#include "test_records_start.moc"
