// The table kept across a quit, as the program keeps it: the next start offers it under the
// name box and sits the player at it, or deals afresh with «Начать заново» checked; a file
// that holds no possible table is set aside and the game starts as it always did.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

#include "records/online_records.h"
#include "session/kept_table_file.h"
#include "session/session.h"
#include "shell/program.h"
#include "shell/start_window.h"
#include "support/test_program.h"
#include "table/message_window.h"
#include "table/table_view.h"
#include "table/table_window.h"

using namespace fortaklya;
using fortaklya::testing::hear_records_failures;

namespace {

std::unique_ptr<Program> program_keeping(const QString& kept_file, std::uint64_t seed)
{
    Settings settings;
    settings.records_host = QStringLiteral("127.0.0.1:1");
    settings.pause_scale = 0;
    settings.seed = seed;
    settings.scale = 1;
    settings.kept_table_file = kept_file;
    auto program = std::make_unique<Program>(settings, QStringLiteral(FORTAKLYA_TEST_GAME_DIR));
    program->start_at_once();
    hear_records_failures(*program);
    program->start();
    return program;
}

// Clicks `button` and answers the result message the turn may tell, until the turn ends.
void play(Program& program, QPushButton* button)
{
    button->click();
    QTRY_VERIFY(!program.session().running() || program.message_window()->isVisible());
    if (program.message_window()->isVisible())
        program.message_window()->ok_button()->click();
    QTRY_VERIFY(!program.session().running());
}

QLineEdit* stake_box(Program& program)
{
    return program.table_window()->findChild<QLineEdit*>(QStringLiteral("txt_rate"));
}

QStringList set_aside(const QDir& folder)
{
    return folder.entryList({QStringLiteral("kept-table.txt.damaged-*")}, QDir::Files | QDir::System);
}

} // namespace

class TestKeptTableGame : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The results and the unsent records of these games go to a folder of the test's.
        QVERIFY(data_.isValid());
        qputenv("XDG_DATA_HOME", data_.path().toLocal8Bit());
    }

    void the_table_comes_back_after_a_quit()
    {
        QTemporaryDir home;
        const QString kept = home.filePath(QStringLiteral("kept-table.txt"));
        QString first_id;
        {
            auto program = program_keeping(kept, 7);
            QVERIFY(program->start_window()->kept_table_line()->isHidden());
            program->start_window()->start_button()->click();
            Session& session = program->session();
            first_id = session.game_id();
            // The bot names no card: thirteen misses, the bet won and the turn the player's.
            session.game().set_guesser([](int) { return 1; });
            stake_box(*program)->setText(QStringLiteral("10"));
            play(*program, program->table_window()->findChild<QPushButton*>(QStringLiteral("cmd_rate_accept")));
            QCOMPARE(session.game().side(), Side::player);
            QCOMPARE(session.game().bank(), 110);
            // The player stakes 20 on a two and misses: the bet stays open.
            QVERIFY(session.game().dealer().stack_next({"5_1"}));
            stake_box(*program)->setText(QStringLiteral("20"));
            play(*program, program->table_window()->findChild<QPushButton*>(QStringLiteral("Command2(0)")));
            QVERIFY(session.game().bet_open());
            QCOMPARE(session.game().bank(), 90);
            program->quit_game();
        }
        const std::optional<KeptTable> table = read_kept_table_file(kept);
        QVERIFY(table);
        QCOMPARE(table->bank, 90);
        QVERIFY(table->bet_open);

        QString second_id;
        {
            // Another seed: what comes back is the file's, not the seed's.
            auto program = program_keeping(kept, 8);
            StartWindow* start = program->start_window();
            QVERIFY(!start->kept_table_line()->isHidden());
            QCOMPARE(start->kept_table_line()->text(), QStringLiteral("Стол сохранен: банк 90"));
            QVERIFY(start->start_afresh_box()->isVisibleTo(start));
            // Both are named for a screen reader, and by object name for the tests.
            for (QWidget* control :
                 {static_cast<QWidget*>(start->kept_table_line()), static_cast<QWidget*>(start->start_afresh_box())}) {
                QVERIFY(!control->objectName().isEmpty());
                QVERIFY(!control->accessibleName().isEmpty());
            }
            QCOMPARE(start->start_afresh_box()->accessibleName(), QStringLiteral("Начать заново"));
            QVERIFY(!start->start_afresh_box()->isChecked());
            QTest::keyClick(start->name_box(), Qt::Key_Return);
            const Game& game = program->session().game();
            QCOMPARE(game.bank(), 90);
            QCOMPARE(game.side(), Side::player);
            QCOMPARE(game.misses(), 1);
            QCOMPARE(game.dealer().cards(), table->deck);
            QCOMPARE(game.dealer().position(), table->position);
            // The records go on with the same game.
            QCOMPARE(program->session().game_id(), first_id);
            QCOMPARE(stake_box(*program)->text(), QStringLiteral("20"));
            QCOMPARE(program->table_window()->findChild<QLineEdit*>(QStringLiteral("txt_bank"))->text(),
                     QStringLiteral("Bank:  90"));
            second_id = program->session().game_id();
            program->quit_game();
        }

        {
            auto program = program_keeping(kept, 9);
            StartWindow* start = program->start_window();
            QVERIFY(!start->kept_table_line()->isHidden());
            start->start_afresh_box()->click();
            start->start_button()->click();
            QCOMPARE(program->session().game().bank(), kStartingBank);
            QCOMPARE(program->session().game().side(), Side::bot);
            QVERIFY(program->session().game_id() != first_id);
            program->quit_game();
        }
        // The new game is the one kept now.
        const std::optional<KeptTable> fresh = read_kept_table_file(kept);
        QVERIFY(fresh);
        QCOMPARE(fresh->bank, kStartingBank);
        QVERIFY(fresh->game_id != first_id.toStdString());
    }

    // A quit that played a bet out says what it did to the bank at the next start, on the start
    // window and on the table's status line, once.
    void a_bet_played_out_at_quit_is_said_at_the_next_start()
    {
        QTemporaryDir home;
        const QString kept = home.filePath(QStringLiteral("kept-table.txt"));
        {
            auto program = program_keeping(kept, 7);
            QVERIFY(program->start_window()->settled_line()->isHidden());
            program->start_window()->start_button()->click();
            // The bot names no card: thirteen misses, the stake of 40 won.
            program->session().game().set_guesser([](int) { return 1; });
            stake_box(*program)->setText(QStringLiteral("40"));
            program->table_window()->findChild<QPushButton*>(QStringLiteral("cmd_rate_accept"))->click();
            QVERIFY(program->session().running());
            program->quit_game();
        }
        const std::optional<KeptTable> table = read_kept_table_file(kept);
        QVERIFY(table);
        QCOMPARE(table->bank, 140);
        QCOMPARE(table->settled, std::optional<std::int64_t>(40));
        {
            auto program = program_keeping(kept, 8);
            StartWindow* start = program->start_window();
            QVERIFY(!start->settled_line()->isHidden());
            QCOMPARE(start->settled_line()->text(), QStringLiteral("Ставка доиграна при выходе: +40"));
            start->start_button()->click();
            QCOMPARE(program->table_window()->view()->status_text(), QStringLiteral("Ставка доиграна при выходе: +40"));
            program->quit_game();
        }
        QVERIFY(read_kept_table_file(kept));
        QCOMPARE(read_kept_table_file(kept)->settled, std::nullopt);
    }

    // Quitting from the start window, never seated, leaves the kept table for the next start.
    void a_game_that_never_sat_down_keeps_the_table()
    {
        QTemporaryDir home;
        const QString kept = home.filePath(QStringLiteral("kept-table.txt"));
        Rng rng(1);
        Game game(rng);
        game.new_deck();
        KeptTable table = *kept_table_of(game, std::string(32, 'c'));
        table.bank = 4321;
        QVERIFY(write_kept_table_file(kept, table));
        {
            auto program = program_keeping(kept, 3);
            program->quit_game();
        }
        QVERIFY(read_kept_table_file(kept) == table);
    }

    // The kept stake is shown selected, as after every bet: a stake typed at once replaces it
    // (it was appended: 5 typed over 20 staked 205).
    void a_typed_stake_replaces_the_kept_one()
    {
        QTemporaryDir home;
        const QString kept = home.filePath(QStringLiteral("kept-table.txt"));
        Rng rng(1);
        Game game(rng);
        game.new_deck();
        KeptTable table = *kept_table_of(game, std::string(32, 'e'));
        table.bank = 1000;
        table.stake = 20;
        QVERIFY(write_kept_table_file(kept, table));
        auto program = program_keeping(kept, 4);
        program->start_window()->start_button()->click();
        QCOMPARE(program->session().game().side(), Side::bot);
        QLineEdit* box = stake_box(*program);
        QCOMPARE(box->text(), QStringLiteral("20"));
        QCOMPARE(box->selectedText(), QStringLiteral("20"));
        QTest::keyClicks(box, QStringLiteral("5"));
        QCOMPARE(box->text(), QStringLiteral("5"));
        program->quit_game();
    }

    // The table is kept the moment a bet is decided, with the records and the own results:
    // a game killed while the result is shown comes back with the bank the result told.
    void a_decided_bet_is_kept_before_its_result_closes()
    {
        QTemporaryDir home;
        const QString kept = home.filePath(QStringLiteral("kept-table.txt"));
        auto program = program_keeping(kept, 7);
        program->start_window()->start_button()->click();
        Session& session = program->session();
        // The bot names no card: thirteen misses, the bet won and the turn the player's.
        session.game().set_guesser([](int) { return 1; });
        stake_box(*program)->setText(QStringLiteral("10"));
        program->table_window()->findChild<QPushButton*>(QStringLiteral("cmd_rate_accept"))->click();
        QTRY_VERIFY(program->message_window()->isVisible());
        const std::optional<KeptTable> at_result = read_kept_table_file(kept);
        QVERIFY(at_result);
        QCOMPARE(at_result->bank, 110);
        QCOMPARE(at_result->side, Side::player);
        QVERIFY(!at_result->bet_open);
        program->message_window()->ok_button()->click();
        QTRY_VERIFY(!session.running());
        QVERIFY(read_kept_table_file(kept) == at_result);
        program->quit_game();
    }

    // A player without a home plays on and keeps nothing: no own results, no unsent records,
    // no home records server (the data folder stays empty), and the start window says so.
    void without_a_home_nothing_is_kept()
    {
        QTemporaryDir data;
        const QByteArray data_home = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
        Settings settings;
        settings.records_host = QStringLiteral(FORTAKLYA_DEFAULT_RECORDS_HOST);
        settings.pause_scale = 0;
        settings.seed = 7;
        settings.scale = 1;
        settings.has_home = false;
        {
            Program program(settings, QStringLiteral(FORTAKLYA_TEST_GAME_DIR));
            program.start_at_once();
            program.start();
            QCOMPARE(program.start_window()->findChild<QLabel*>(QStringLiteral("recordsLine"))->text(),
                     QStringLiteral("Нет домашней папки: игра ничего не сохранит"));
            QVERIFY(!program.records().home_server());
            // The home's own server is not to be had, and the records' failure says why.
            QTest::qWait(200);
            QCOMPARE(program.start_window()->findChild<QLabel*>(QStringLiteral("recordsLine"))->text(),
                     QStringLiteral("Нет домашней папки: игра ничего не сохранит"));
            program.start_window()->start_button()->click();
            // A won bet, which the own results and the records would keep.
            program.session().game().set_guesser([](int) { return 1; });
            stake_box(program)->setText(QStringLiteral("10"));
            play(program, program.table_window()->findChild<QPushButton*>(QStringLiteral("cmd_rate_accept")));
            QCOMPARE(program.session().game().bank(), 110);
            program.quit_game();
        }
        qputenv("XDG_DATA_HOME", data_home);
        QCOMPARE(QDir(data.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden),
                 QStringList());
    }

    void a_file_with_no_table_is_set_aside_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("fifo");
        QTest::newRow("junk") << QByteArray("\x01\x02 not a table\n") << false;
        QTest::newRow("a deck of 47") << QByteArray("fortaklya-table 1\nbank 100\nturn bot\nstake 0\nposition 1\n"
                                                    "deck 2_1\n")
                                      << false;
        QTest::newRow("a named pipe") << QByteArray() << true;
    }
    void a_file_with_no_table_is_set_aside()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, fifo);
        QTemporaryDir home;
        const QString kept = home.filePath(QStringLiteral("kept-table.txt"));
        if (fifo) {
            QCOMPARE(mkfifo(QFile::encodeName(kept).constData(), 0600), 0);
        } else {
            QFile file(kept);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text);
        }
        auto program = program_keeping(kept, 5);
        QVERIFY(program->start_window()->kept_table_line()->isHidden());
        QVERIFY(!program->start_window()->start_afresh_box()->isVisibleTo(program->start_window()));
        program->start_window()->start_button()->click();
        QCOMPARE(program->session().game().bank(), kStartingBank);
        // Set aside, never deleted.
        QCOMPARE(set_aside(QDir(home.path())).size(), 1);
        program->quit_game();
        QVERIFY(read_kept_table_file(kept));
    }

private:
    QTemporaryDir data_;
};

QTEST_MAIN(TestKeptTableGame)
#include "test_kept_table_game.moc"
