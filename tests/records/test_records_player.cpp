// What a player sees of the records: the place a won bank takes, told on the table, and
// «Мои итоги», the player's own results, counted bet by bet, kept across starts and shown
// with no network at all. The whole program, against a loopback records server.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

#include "core/own_results.h"
#include "records/bank_chart.h"
#include "records/http_stub.h"
#include "records/online_records.h"
#include "records/outbox_file.h"
#include "records/player_results.h"
#include "records/player_results_window.h"
#include "records/record_submissions.h"
#include "records/top_ten.h"
#include "records/top_ten_window.h"
#include "session/session.h"
#include "shell/fonts.h"
#include "shell/program.h"
#include "shell/start_window.h"
#include "support/table_fixture.h"
#include "support/test_program.h"
#include "table/table_view.h"
#include "table/table_window.h"
#include "ui/elided_label.h"
#include "ui/paper_question.h"

using namespace fortaklya;
using namespace fortaklya::testing;

namespace {

const QByteArray kRecordsTarget = "/games/tesmora/fortaklya/internet/one/records.dat";
const QByteArray kSaveTarget = "/games/tesmora/fortaklya/game_save.php";
const QByteArray kExample =
    QStringLiteral(">*<Сова>*<5200>*<Anonymous>*<3100>*<Лис>*<2400>*<Ёж>*<1800>*<Кот>*<1600>*<Бобр>*<900>*<"
                   "Енот>*<640>*<Anonymous>*<400>*<Ворон>*<250>*<Гусь>*<150>*<")
        .toUtf8();

// The program's table, played through its controls with the cards and the bot's guesses
// chosen here; the message window is answered as it opens.
struct Play {
    explicit Play(Program& program)
        : table(program.table_window()), session(&program.session()), answerer(program.message_window())
    {
        QObject::connect(session, &Session::running_changed, [this](bool on) { running = on; });
    }

    template <typename T>
    T* control(const char* name) const
    {
        return table->findChild<T*>(QString::fromLatin1(name));
    }
    void lay_out(const std::vector<TableFixture::Want>& wants)
    {
        Dealer& dealer = session->game().dealer();
        const int first = dealer.position() + 1;
        const Deck deck = TableFixture::laid_out(first, wants);
        QVERIFY(dealer.stack_next(
            std::vector<std::string>(deck.begin() + first, deck.begin() + first + int(wants.size()))));
    }
    void settle()
    {
        QVERIFY(QTest::qWaitFor([this] { return !running; }, 20000));
    }
    // A bot's bet of `stake`: won by 13 misses, or lost at its first guess.
    void bot_bet(int stake, bool won)
    {
        const std::vector<int> guesses = TableFixture::thirteen_guesses();
        session->game().set_guesser(
            [guesses, n = std::size_t(0)](int) mutable { return guesses[n++ % guesses.size()]; });
        lay_out(TableFixture::cards_for(guesses, won ? 0 : 1));
        control<QLineEdit>("txt_rate")->setText(QString::number(stake));
        control<QPushButton>("cmd_rate_accept")->click();
        settle();
    }
    // A player's bet of `stake`: a hit at the first card, or thirteen misses of the two.
    void player_bet(int stake, bool won)
    {
        lay_out(won ? std::vector<TableFixture::Want>{TableFixture::hit(2)}
                    : std::vector<TableFixture::Want>(13, TableFixture::miss(2)));
        control<QLineEdit>("txt_rate")->setText(QString::number(stake));
        for (int i = 0; i < (won ? 1 : 13); ++i) {
            control<QPushButton>("Command2(0)")->click();
            settle();
        }
    }

    TableWindow* table;
    Session* session;
    MessageAnswerer answerer;
    bool running = false;
};

QStringList shown(const PlayerResultsWindow* window)
{
    return {window->games_label()->text(), window->bot_turn_label()->text(), window->player_turn_label()->text(),
            window->best_bank_label()->text()};
}

} // namespace

class TestRecordsPlayer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        install_font_substitutions();
        QVERIFY(data_.isValid());
        qputenv("XDG_DATA_HOME", data_.path().toLocal8Bit());
    }

    void init()
    {
        QDir(data_.path()).removeRecursively();
        QDir().mkpath(data_.path());
    }

    // A bank that enters the ten has its place told on the table, after the win message;
    // one that does not is told nothing; the next bet clears the line.
    void the_place_is_told_on_the_table()
    {
        HttpStub stub;
        StubReply file;
        file.body = kExample;
        stub.serve(kRecordsTarget, file);
        StubReply stored;
        stored.acknowledge = true;
        stored.extra_headers = kRecordsServerMark;
        stub.serve(kSaveTarget, stored);
        auto program = make_test_program(3, stub.host());
        program->start();
        QTRY_COMPARE(program->records().top_ten().lowest_score(), 150.0);
        program->start_window()->name_box()->setText(QStringLiteral("Я"));
        program->start_window()->start_button()->click();
        Play play(*program);
        QLabel* place = program->table_window()->view()->record_place_label();
        QVERIFY(place);
        QCOMPARE(place->objectName(), QStringLiteral("lbl_record_place"));

        // 150 equals the lowest score: compared, not a record.
        QSignalSpy decided(&program->records().submissions(), &RecordSubmissions::decided);
        play.bot_bet(50, true);
        QCOMPARE(program->session().game().bank(), 150);
        QVERIFY(decided.wait(10000));
        QTest::qWait(100);
        QVERIFY(place->isHidden());

        // 250 in the player's turn: the tenth place, told once the win has been said.
        play.player_bet(100, true);
        QCOMPARE(program->session().game().bank(), 250);
        QCOMPARE(play.answerer.texts.back(), QStringLiteral("Поздравляем, Вы угадали карту!\n Ваш банк: 250"));
        QTRY_VERIFY(place->isVisible());
        QCOMPARE(place->text(), QStringLiteral("Вы в горячей десятке: 10-е место"));
        QTRY_COMPARE(stub.targets_for(kSaveTarget).size(), 1);

        // The next bet's first click clears it.
        play.player_bet(10, false);
        QVERIFY(place->isHidden());
    }

    // The row the game's record made stands out when the top ten opens next.
    void the_players_row_is_marked()
    {
        HttpStub stub;
        StubReply file;
        file.body = kExample;
        stub.serve(kRecordsTarget, file);
        StubReply stored;
        stored.acknowledge = true;
        stored.extra_headers = kRecordsServerMark;
        stub.serve(kSaveTarget, stored);
        auto program = make_test_program(3, stub.host());
        program->start();
        QTRY_COMPARE(program->records().top_ten().lowest_score(), 150.0);
        program->start_window()->name_box()->setText(QStringLiteral("Лис"));
        program->start_window()->start_button()->click();
        Play play(*program);
        play.bot_bet(100, true); // 200: a record
        QTRY_COMPARE(stub.targets_for(kSaveTarget).size(), 1);
        QVERIFY(program->records().submissions().own_records()[index_of(Period::all_time)]);

        // The server lists it now, below a namesake with another score.
        StubReply listed;
        listed.body = QStringLiteral(">*<Сова>*<5200>*<Anonymous>*<3100>*<Лис>*<2400>*<Ёж>*<1800>*<Кот>*<1600>*<"
                                     "Бобр>*<900>*<Енот>*<640>*<Anonymous>*<400>*<Ворон>*<250>*<Лис>*<200>*<")
                          .toUtf8();
        stub.serve(kRecordsTarget, listed);
        TopTenWindow* window = program->top_ten_window();
        QSignalSpy shown_rows(&program->records().top_ten(), &TopTen::shown);
        program->table_window()->findChild<QAction*>(QStringLiteral("ten"))->trigger();
        QVERIFY(shown_rows.wait(10000));
        QCOMPARE(window->name_label(9)->text(), QStringLiteral(" 10. Лис"));
        QCOMPARE(window->marked_row(), 9);
        for (int i = 0; i < 10; ++i) {
            QCOMPARE(window->name_label(i)->font().bold(), i == 9);
            QCOMPARE(window->score_label(i)->font().bold(), i == 9);
            QCOMPARE(window->name_label(i)->accessibleDescription().startsWith(QStringLiteral("Ваш рекорд")), i == 9);
        }
        QCOMPARE(window->score_label(9)->accessibleDescription(), QStringLiteral("Ваш рекорд: очки на месте 10"));
        window->close_button()->click();

        // A new game has no row of its own yet.
        program->records().submissions().set_game(new_record_id());
        program->table_window()->findChild<QAction*>(QStringLiteral("ten"))->trigger();
        QVERIFY(shown_rows.wait(10000));
        QCOMPARE(window->marked_row(), -1);
        QVERIFY(!window->name_label(9)->font().bold());
        window->close_button()->click();
    }

    // Bets of each kind, counted; the same figures after a restart with no server at all.
    void own_results_count_and_stay()
    {
        const QStringList expected{
            QStringLiteral("Сыграно игр: 1"), QStringLiteral("В ход бота: выиграно 1, проиграно 1"),
            QStringLiteral("В ход игрока: выиграно 1, проиграно 1"), QStringLiteral("Лучший банк: 120")};
        {
            auto program = make_test_program(3, QStringLiteral("127.0.0.1:%1").arg(closed_port()));
            testing::hear_records_failures(*program);
            program->start();
            program->start_window()->name_box()->setText(QStringLiteral("Ёжик"));
            program->start_window()->start_button()->click();
            PlayerResultsWindow* window = program->player_results_window();
            QCOMPARE(shown(window)[0], QStringLiteral("Сыграно игр: 0"));
            Play play(*program);
            play.bot_bet(10, true); // 110, the player's turn
            QCOMPARE(shown(window)[0], QStringLiteral("Сыграно игр: 1"));
            play.player_bet(10, true);  // 120
            play.player_bet(10, false); // 110, the bot's turn
            play.bot_bet(10, false);    // 100
            QCOMPARE(program->session().game().bank(), 100);
            QCOMPARE(shown(window), expected);

            QAction* item = program->table_window()->findChild<QAction*>(QStringLiteral("own_results"));
            QVERIFY(item);
            QCOMPARE(item->text(), QStringLiteral("&Мои итоги"));
            QCOMPARE(item->shortcut(), QKeySequence(QStringLiteral("Ctrl+I")));
            item->trigger();
            QVERIFY(window->isVisible());
            QCOMPARE(window->windowTitle(), QStringLiteral("Мои итоги"));
            QCOMPARE(window->name_label(0)->text(), QStringLiteral(" 1. Ёжик"));
            QCOMPARE(window->bank_label(0)->text(), QStringLiteral("120"));
            QCOMPARE(window->date_label(0)->text(), shown_date(QDate::currentDate()));
            QCOMPARE(window->name_label(1)->text(), QStringLiteral(" 2."));
            program->quit_game();
        }
        QVERIFY(QFile::exists(results_path()));

        // No server at all: the figures come from the file.
        auto program = make_test_program(4, QStringLiteral("127.0.0.1:%1").arg(closed_port()));
        testing::hear_records_failures(*program);
        program->start();
        program->start_window()->start_button()->click();
        program->table_window()->findChild<QAction*>(QStringLiteral("own_results"))->trigger();
        PlayerResultsWindow* window = program->player_results_window();
        QVERIFY(window->isVisible());
        QCOMPARE(shown(window), expected);
        // A second game counts beside the first.
        Play play(*program);
        play.bot_bet(20, true);
        QCOMPARE(shown(window)[0], QStringLiteral("Сыграно игр: 2"));
        QCOMPARE(window->bank_label(0)->text(), QStringLiteral("120"));
        QCOMPARE(window->bank_label(1)->text(), QStringLiteral("120"));
        QCOMPARE(window->name_label(1)->text(), QStringLiteral(" 2. Anonymous"));
    }

    // Two games under one home, each bet written through the lock: both count.
    void two_games_under_one_home_both_count()
    {
        PlayerResults first(results_path());
        PlayerResults second(results_path());
        first.load();
        second.load();
        for (int i = 0; i < 5; ++i) {
            first.count_bet(QString(32, u'a'), QStringLiteral("Первый"), false, true, 100 + 10 * i);
            second.count_bet(QString(32, u'b'), QStringLiteral("Второй"), true, false, 90 - i);
        }
        PlayerResults reader(results_path());
        reader.load();
        const ResultsTotals totals = reader.results().totals();
        QCOMPARE(totals.games, 2);
        QCOMPARE(totals.bets.won[0], 5);
        QCOMPARE(totals.bets.lost[1], 5);
        QCOMPARE(totals.best_bank, 140);
        QCOMPARE(second.results().totals().games, 2);
    }

    void a_damaged_file_is_set_aside_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("games"); // kept of it, before the new bet
        QTest::newRow("not ours") << QByteArray("\x00\x01garbage\xff\xfe", 12) << 0;
        QTest::newRow("one good game and a broken line")
            << "fortaklya-results 1\npast 0 0 0 0 0 0\ngame " + QByteArray(32, 'c') + " 1 2 300 1 0 0 0 Ёж\ngame 12 x\n"
            << 1;
        QTest::newRow("a folder in its place") << QByteArray() << 0;
        const QByteArray good = "fortaklya-results 1\npast 2 1 0 0 1 150\ngame " + QByteArray(32, 'c')
                                + " 1 2 300 1 0 0 0 Ёж\ngame " + QByteArray(32, 'e') + " 3 4 200 0 1 0 0 Ёж\n";
        // Grown by zero bytes far past the largest file of ours: the good lines stay.
        QTest::newRow("zero padding past the limit") << good + QByteArray(3 * 1024 * 1024, '\0') << 4;
        QTest::newRow("zero padding") << good + QByteArray(1000, '\0') << 4;
        QTest::newRow("junk after the good lines") << good + QByteArray("\xff\xfe\x01junk\n\x00\x00", 10) << 4;
    }

    void a_damaged_file_is_set_aside()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, games);
        QDir().mkpath(QFileInfo(results_path()).absolutePath());
        if (content.isEmpty()) {
            QVERIFY(QDir().mkpath(results_path()));
        } else {
            QFile file(results_path());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        PlayerResults results(results_path());
        results.load();
        QCOMPARE(results.results().totals().games, games);
        results.count_bet(QString(32, u'd'), QStringLiteral("Ёж"), false, true, 200);
        QCOMPARE(results.results().totals().games, games + 1);
        // The damaged file is kept beside, and a good one is in its place.
        const QStringList aside =
            QDir(QFileInfo(results_path()).absolutePath()).entryList({QStringLiteral("own-results.txt.damaged-*")});
        QCOMPARE(aside.size(), 1);
        PlayerResults again(results_path());
        again.load();
        QCOMPARE(again.results().totals().games, games + 1);
    }

    // A named pipe where the file belongs is never waited for: set aside, and a file made.
    void a_named_pipe_is_set_aside()
    {
        QDir().mkpath(QFileInfo(results_path()).absolutePath());
        QVERIFY(::mkfifo(QFile::encodeName(results_path()).constData(), 0600) == 0);
        PlayerResults results(results_path());
        results.load();
        QCOMPARE(results.results().totals().games, 0);
        results.count_bet(QString(32, u'd'), QStringLiteral("Ёж"), false, true, 200);
        QVERIFY(QFileInfo(results_path()).isFile());
        const QStringList aside = QDir(QFileInfo(results_path()).absolutePath())
                                      .entryList({QStringLiteral("own-results.txt.damaged-*")}, QDir::System);
        QCOMPARE(aside.size(), 1);
        PlayerResults again(results_path());
        again.load();
        QCOMPARE(again.results().totals().games, 1);
    }

    // The share won, the streaks, the time played and the chart of the last two games'
    // banks; a name of 50 letters ends in "…" within its cell; the dates as the locale writes.
    void own_results_window_figures_chart_and_long_names()
    {
        PlayerResults results{QString()};
        PlayerResultsWindow window(results);
        QCOMPARE(window.won_share_label()->text(), QStringLiteral("Выиграно ставок: пока ни одной ставки"));
        QVERIFY(window.bank_chart()->latest().empty());
        const QString first(32, u'a'), second(32, u'b');
        const QString long_name = QStringLiteral("Ж").repeated(50);
        results.count_bet(first, long_name, false, true, 110);
        results.count_bet(first, long_name, true, true, 120);
        results.count_bet(second, QStringLiteral("Ёж"), false, true, 110);
        results.count_bet(second, QStringLiteral("Ёж"), true, false, 100);
        results.count_bet(second, QStringLiteral("Ёж"), false, true, 110);
        QCOMPARE(window.won_share_label()->text(), QStringLiteral("Выиграно ставок: 80%"));
        QCOMPARE(window.streaks_label()->text(), QStringLiteral("Выиграно подряд: сейчас 1, лучшее 2"));
        QCOMPARE(window.time_played_label()->text(), QStringLiteral("Время в игре: 0 мин"));
        QCOMPARE(window.bank_chart()->latest(), (std::vector<std::int64_t>{110, 100, 110}));
        QCOMPARE(window.bank_chart()->before(), (std::vector<std::int64_t>{110, 120}));
        QVERIFY(!window.bank_chart()->accessibleName().isEmpty());
        QVERIFY(window.bank_chart()->accessibleDescription().contains(QStringLiteral("110")));

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* name = qobject_cast<ElidedLabel*>(window.name_label(0));
        QVERIFY(name);
        QCOMPARE(name->text(), QStringLiteral(" 1. ") + long_name);
        QVERIFY(name->shown_text().endsWith(u'…'));
        QVERIFY(name->fontMetrics().horizontalAdvance(name->shown_text()) <= name->contentsRect().width());
        // Figures and chart side by side, nothing over another.
        QVERIFY(!window.bank_chart()->geometry().intersects(window.time_played_label()->geometry()));
        QVERIFY(window.bank_chart()->geometry().bottom() < window.name_label(0)->geometry().top());
        const QString dir = qEnvironmentVariable("FORTAKLYA_GRAB_DIR");
        if (!dir.isEmpty())
            window.grab().save(QDir(dir).filePath(QStringLiteral("own-results.png")));
    }

    void dates_follow_the_locale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("date");
        QTest::newRow("ru_RU") << "ru_RU"
                               << "14.12.2026";
        QTest::newRow("en_US") << "en_US"
                               << "12/14/2026";
        QTest::newRow("en_GB") << "en_GB"
                               << "14/12/2026";
    }
    void dates_follow_the_locale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, date);
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        const QString shown = shown_date(QDate(2026, 12, 14));
        QLocale::setDefault(before);
        QCOMPARE(shown, date);
    }

    // «Сбросить» asks first, without waiting in a loop of its own; only yes erases.
    void reset_asks_first()
    {
        auto program = make_test_program(3, QStringLiteral("127.0.0.1:%1").arg(closed_port()));
        testing::hear_records_failures(*program);
        program->start();
        program->start_window()->start_button()->click();
        Play play(*program);
        play.bot_bet(10, true);
        PlayerResultsWindow* window = program->player_results_window();
        window->open_results();
        for (const bool yes : {false, true}) {
            window->reset_button()->click();
            PaperQuestion* question = window->reset_question();
            QVERIFY(question);
            QVERIFY(question->isVisible());
            // On the game's own paper, as its message window is.
            QVERIFY(qobject_cast<PaperDialog*>(question));
            QCOMPARE(question->question_label()->text(), QStringLiteral("Стереть все итоги?"));
            QCOMPARE(question->yes_button()->text(), QStringLiteral("Стереть"));
            QCOMPARE(question->no_button()->text(), QStringLiteral("Оставить"));
            QCOMPARE(shown(window)[0], QStringLiteral("Сыграно игр: 1"));
            if (yes)
                question->yes_button()->click();
            else // Escape keeps, as «Оставить» does.
                QTest::keyClick(question, Qt::Key_Escape);
            QTRY_VERIFY(!window->reset_question());
            QCOMPARE(shown(window)[0], yes ? QStringLiteral("Сыграно игр: 0") : QStringLiteral("Сыграно игр: 1"));
        }
        PlayerResults reader(results_path());
        reader.load();
        QCOMPARE(reader.results().totals().games, 0);
        // The game goes on counting from its next bet.
        play.player_bet(10, true);
        QCOMPARE(shown(window)[0], QStringLiteral("Сыграно игр: 1"));
    }

private:
    QString results_path() const
    {
        return data_.path() + u'/' + QCoreApplication::applicationName() + QStringLiteral("/own-results.txt");
    }
    QTemporaryDir data_;
};

QTEST_MAIN(TestRecordsPlayer)
#include "test_records_player.moc"
