/*
 * Tests, through Qt Test, how the program starts, builds its windows and seats the player from the
 * start window. Each test builds a Program with a fixed seed, calls start(), then drives the start
 * window's name box and start button. It checks what the windows, the session, the sound and the
 * music show afterwards. A BoxAnswerer declared first in most tests accepts any message box that
 * opens, so nothing blocks. It also records each box, and the tests then require that none
 * appeared. The tests that use make_program_as_played cover the deferred start, where the rest of
 * the program is built only after the start window's first paint, as well as clicks or closes that
 * come before that paint.
 */
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include "audio/music.h"
#include "audio/sound.h"
#include "core/record_line.h"
#include "core/start_layout.h"
#include "help/authors_window.h"
#include "help/rules_window.h"
#include "records/online_records.h"
#include "records/outbox_file.h"
#include "records/record_submissions.h"
#include "records/records_text_window.h"
#include "records/top_ten.h"
#include "records/top_ten_window.h"
#include "session/session.h"
#include "shell/program.h"
#include "shell/start_window.h"
#include "support/test_program.h"
#include "table/message_window.h"
#include "table/table_view.h"
#include "table/table_window.h"

using namespace fortaklya;
using fortaklya::testing::hear_records_failures;
using fortaklya::testing::make_test_program;

namespace {

// Closes any message box the moment it opens, noting whether a game window was
// visible then.
class BoxAnswerer : public QObject {
public:
    // A zero-interval timer fires on every pass of the event loop, including the local loop a
    // modal box runs. The box is therefore answered from inside its own exec(), and the test never
    // hangs on it.
    BoxAnswerer()
    {
        timer_.setInterval(0);
        connect(&timer_, &QTimer::timeout, this, [this] {
            // Only a modal QMessageBox is answered; any other modal dialog is left alone. Most
            // ticks find no modal widget and return at once.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            titles << box->windowTitle();
            icons << box->icon();
            // Any other visible top-level window sets the flag, and nothing ever clears it once it
            // is set.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w != box && w->isVisible())
                    window_visible_during_box = true;
            // Accepting closes the box and lets the code that opened it continue.
            box->accept();
        });
        timer_.start();
    }
    // One entry is appended to titles and to icons per box, in the same order, so index i of each
    // list describes the same box.
    QStringList titles;
    QList<QMessageBox::Icon> icons;
    bool window_visible_during_box = false;

private:
    // The timer is a member, so polling stops when the answerer leaves scope. Tests declare the
    // answerer before start() so it covers the whole start.
    QTimer timer_;
};

// The program as it starts for the player: the windows wait for the first paint.
std::unique_ptr<Program> make_program_as_played(std::uint64_t seed)
{
    // Port 1 on the loopback host is the records host whose failure the tests expect to see
    // reported as kRecordsHostUnreachable.
    Settings settings;
    settings.records_host = QStringLiteral("127.0.0.1:1");
    settings.pause_scale = 0;
    settings.seed = seed;
    // The program is only built, not started; each caller runs start() itself so it can connect
    // listeners first.
    auto program = std::make_unique<Program>(settings, QStringLiteral(FORTAKLYA_TEST_GAME_DIR));
    return program;
}

} // namespace

class TestStartWindow : public QObject {
    Q_OBJECT
private slots:
    void load_prepares_the_program()
    {
        BoxAnswerer boxes;
        auto program = make_test_program(3);
        std::vector<std::pair<QString, bool>> effects;
        // Connected before start(), so every sound requested during the start is captured with its
        // played flag.
        connect(&program->sound(), &Sound::requested, [&effects](const QString& path, bool played) {
            effects.push_back({path, played});
        });
        program->start();

        const QList<QWidget*> windows{program->start_window(),   program->table_window(),
                                      program->top_ten_window(), program->message_window(),
                                      program->rules_window(),   program->records_text_window(),
                                      program->authors_window()};
        for (QWidget* window : windows)
            QCOMPARE(window->windowTitle(), QStringLiteral("Фортакля"));
        QVERIFY(program->start_window()->isVisible());
        // mid(1) skips the start window, which must be the only window visible.
        for (QWidget* window : windows.mid(1))
            QVERIFY(!window->isVisible());
        QVERIFY(program->table_window()->sounds_action()->isChecked());
        QVERIFY(program->table_window()->music_action()->isChecked());
        // A bank of 100 and a dealer at position 1 are the fresh game's state.
        QCOMPARE(program->session().game().bank(), 100);
        QCOMPARE(program->session().game().dealer().position(), 1);
        QCOMPARE(program->records().top_ten().lowest_score(), 0.0);
        QCOMPARE(program->music().previous_track(), program->music().current_track());
        // The picture index depends on the seed; either of the two pictures is accepted.
        QVERIFY(program->start_window()->start_picture() == 0 || program->start_window()->start_picture() == 1);
        // The ring and the shuffle were asked for before the effects were switched on.
        QVERIFY(!effects.empty());
        for (const auto& [path, played] : effects)
            QVERIFY2(!played, qPrintable(path));
        // The start window shows at once; the failed download is told on its own line,
        // never in a box over the name box.
        QTRY_VERIFY(program->start_window()->records_line()->isVisible());
        QCOMPARE(program->start_window()->records_line()->text(),
                 texts::kRecordsHostUnreachable.tr().arg(QStringLiteral("127.0.0.1:1")));
        // Under the game's name in the start picture, never over it, and whole.
        QLabel* line = program->start_window()->records_line();
        // 496 is the start window's width at scale 1, as the next test shows. A width of 744, for
        // example, gives a zoom of 1.5, and the title's bottom is scaled by the same factor.
        const double zoom = double(program->start_window()->width()) / 496;
        QVERIFY(line->geometry().top() >= kStartTitleBottom * zoom);
        QVERIFY(line->geometry().bottom() < program->start_window()->height());
        // This is the height the wrapped text needs inside the label. If it is larger than the
        // label's contents, the last lines would be cut off.
        const QRect needed = line->fontMetrics().boundingRect(line->contentsRect(),
                                                              int(line->alignment()) | Qt::TextWordWrap, line->text());
        QVERIFY2(
            line->contentsRect().contains(needed),
            qPrintable(QStringLiteral("needs %1 px, has %2").arg(needed.height()).arg(line->contentsRect().height())));
        // The short wait gives a late box time to open, so BoxAnswerer would have seen it.
        QTest::qWait(100);
        QVERIFY(boxes.titles.isEmpty());
        QCOMPARE(program->start_window()->name_box()->text(), QStringLiteral("Введите имя"));
    }

    // The logo and the start picture are read on another thread while the window is made;
    // the first frame must find both at the sizes the zoom gives them, or they are read twice.
    void the_first_frame_finds_its_pictures_read_ahead_data()
    {
        // The rows include fractional zooms, where rounding the picture sizes could differ from
        // what was read ahead.
        QTest::addColumn<double>("zoom");
        for (double zoom : {1.0, 1.25, 1.5, 1.75, 2.5, 3.0})
            QTest::addRow("%g", zoom) << zoom;
    }
    void the_first_frame_finds_its_pictures_read_ahead()
    {
        QFETCH(double, zoom);
        BoxAnswerer boxes;
        Settings settings;
        settings.records_host = QStringLiteral("127.0.0.1:1");
        settings.pause_scale = 0;
        settings.seed = 3;
        settings.scale = zoom;
        Program program(settings, QStringLiteral(FORTAKLYA_TEST_GAME_DIR));
        StartWindow* start = program.start_window();
        // The spy is set before start() so the first_painted emission cannot be missed.
        QSignalSpy painted(start, &StartWindow::first_painted);
        program.start();
        QVERIFY(painted.wait());
        // Two pictures are read ahead: the logo and the start picture.
        QCOMPARE(start->pictures_read_ahead(), 2);
        const double ratio = start->devicePixelRatioF();
        // The logo is 298×238 logical pixels scaled by zoom and by the device pixel ratio. At zoom
        // 1.5 and ratio 2 that gives 894×714.
        QCOMPARE(start->logo()->pixmap().size(), QSize(qRound(298 * zoom * ratio), qRound(238 * zoom * ratio)));
        // The window size is logical, so only zoom applies. For example, 1.25 gives 620×460.
        QCOMPARE(start->size(), QSize(qRound(496 * zoom), qRound(368 * zoom)));
        // Its pictures go when the game begins, and come back should it show again.
        start->start_button()->click();
        QVERIFY(start->logo()->pixmap().isNull());
        start->show();
        // Showing the window again reads the logo back at the same device size.
        QCOMPARE(start->logo()->pixmap().size(), QSize(qRound(298 * zoom * ratio), qRound(238 * zoom * ratio)));
    }

    // Nothing but the start window exists until it has been painted; then the rest of the
    // start runs by itself, as the tests' at-once start does.
    void the_first_frame_comes_first()
    {
        BoxAnswerer boxes;
        auto program = make_program_as_played(3);
        // The flag starts true, so the check below also fails if first_painted never fires.
        bool others_made_at_paint = true;
        connect(program->start_window(), &StartWindow::first_painted,
                [&] { others_made_at_paint = program->table_window() != nullptr; });
        program->start();
        QVERIFY(program->start_window()->isVisible());
        QCOMPARE(program->start_window()->windowTitle(), QStringLiteral("Фортакля"));
        QVERIFY(program->start_window()->start_picture() == 0 || program->start_window()->start_picture() == 1);
        // Straight after start() only the start window exists; the other windows come later.
        QVERIFY(program->table_window() == nullptr);

        // This polls until the deferred part of the start has built the table window.
        QTRY_VERIFY(program->table_window() != nullptr);
        // The table was still missing while the first-paint slot ran, so it is built only after
        // the paint.
        QVERIFY(!others_made_at_paint);
        for (QWidget* window :
             QList<QWidget*>{program->table_window(), program->top_ten_window(), program->message_window(),
                             program->rules_window(), program->records_text_window(), program->authors_window()}) {
            QCOMPARE(window->windowTitle(), QStringLiteral("Фортакля"));
            QVERIFY(!window->isVisible());
        }
        QVERIFY(program->table_window()->sounds_action()->isChecked());
        QVERIFY(program->table_window()->music_action()->isChecked());
        QCOMPARE(program->session().game().bank(), 100);
        QCOMPARE(program->session().game().dealer().position(), 1);
        QCOMPARE(program->music().previous_track(), program->music().current_track());
        QTRY_VERIFY(program->start_window()->records_line()->isVisible());
        QVERIFY(boxes.titles.isEmpty());
    }

    // A click on "Поехали!" before the first paint has been handled finds the table ready,
    // and the start is not run a second time afterwards.
    void a_player_quicker_than_the_first_paint()
    {
        BoxAnswerer boxes;
        // A different seed from the other tests; the test compares the deck and the track before
        // and after a late finish_start.
        auto program = make_program_as_played(4);
        program->start();
        // No event loop has run yet, so the click comes before the first paint and must build the
        // table itself.
        program->start_window()->start_button()->click();
        QVERIFY(program->table_window() != nullptr);
        QVERIFY(program->table_window()->isVisible());
        // The name box still held the hint, so the player is seated as Anonymous.
        QCOMPARE(program->table_window()->windowTitle(), QStringLiteral("Фортакля (Anonymous)"));
        QCOMPARE(program->session().game().bank(), 100);
        QCOMPARE(program->session().game().dealer().position(), 1);
        QVERIFY(program->table_window()->sounds_action()->isChecked());
        // The dealt cards and the track are kept, to prove the late start below changes neither.
        const Deck dealt = program->session().game().dealer().cards();
        const auto track = program->music().current_track();
        // The failed download is told on the table's status line, not in a box.
        QTRY_COMPARE(program->table_window()->view()->status_text(),
                     texts::kRecordsHostUnreachable.tr().arg(QStringLiteral("127.0.0.1:1")));
        // As the first paint's call would, arriving late.
        program->finish_start();
        // The wait lets anything that call queued run before the checks.
        QTest::qWait(50);
        QVERIFY(program->session().game().dealer().cards() == dealt);
        QCOMPARE(program->music().current_track(), track);
        QVERIFY(boxes.titles.isEmpty());
    }

    // Closed before its first paint: the game ends once and starts nothing more.
    void closed_before_the_first_paint()
    {
        // No BoxAnswerer is declared here; the test only counts the ended signal.
        auto program = make_program_as_played(6);
        int ended = 0;
        QObject::connect(program.get(), &Program::ended, [&ended] { ++ended; });
        program->start();
        // The window is closed before any event loop has run, so the first paint never happens.
        program->start_window()->close();
        QTest::qWait(100);
        // A late finish_start after the close must neither build the table nor end the game a
        // second time.
        program->finish_start();
        QCOMPARE(ended, 1);
        QVERIFY(program->table_window() == nullptr);
    }

    void name_rules_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        // Only the exact hint and the empty string become Anonymous. Blanks, and the hint in other
        // case, are kept as typed, so the comparison is exact and case-sensitive.
        QTest::newRow("untouched hint") << "Введите имя"
                                        << "Anonymous";
        QTest::newRow("empty") << ""
                               << "Anonymous";
        QTest::newRow("blanks only") << "   "
                                     << "   ";
        QTest::newRow("hint in other case") << "введите имя"
                                            << "введите имя";
        QTest::newRow("cyrillic") << "Вася"
                                  << "Вася";
        QTest::newRow("symbols") << "#&+%? <b>x</b>"
                                 << "#&+%? <b>x</b>";
        // What the records server would refuse is cleaned away, so every record counts.
        QTest::newRow("a pasted tab") << "Вася\tПупкин"
                                      << "Вася Пупкин";
        // A tab, a line feed, U+0085 and U+FFFD each become a single space, as the rows show.
        QTest::newRow("a line break and a C1 control") << QStringLiteral("a\nb\u0085c") << "a b c";
        QTest::newRow("the broken-character mark") << QStringLiteral("Кот\uFFFD") << "Кот ";
        // The star between '>' and '<' is removed. The last row's result, "a>><*<b", contains no
        // ">*<".
        QTest::newRow("the records separator") << "a>*<b"
                                               << "a><b";
        QTest::newRow("a separator made by cleaning") << "a>>*<*<b"
                                                      << "a>><*<b";
    }
    void name_rules()
    {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        BoxAnswerer boxes;
        auto program = make_test_program(5);
        program->start();
        std::vector<bool> played;
        // Connected after start(), so only the start button's own click sound is counted.
        connect(&program->sound(), &Sound::requested, [&played](const QString& path, bool was_played) {
            if (path.endsWith(QLatin1String("/button.wav")))
                played.push_back(was_played);
        });
        program->start_window()->name_box()->setText(typed);
        program->start_window()->start_button()->click();
        QCOMPARE(program->session().player_name(), name);
        QCOMPARE(program->start_window()->name_box()->text(), name);
        QCOMPARE(program->table_window()->windowTitle(), QStringLiteral("Фортакля (%1)").arg(name));
        QVERIFY(!program->start_window()->isVisible());
        QVERIFY(program->table_window()->isVisible());
        // Exactly one button sound is requested, and it is played.
        QCOMPARE(played, std::vector<bool>{true});
        // The server takes the line this name makes.
        const auto line = record_line(1, name.toStdU16String(), 500);
        QVERIFY(line);
        QVERIFY(std::holds_alternative<Record>(parse_record_line(*line)));
    }

    // Keys the top ten could not carry are refused as they are typed, and the hint under
    // the box says why; a paste keeps what it can.
    void the_name_box_refuses_what_the_top_ten_cannot_carry_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        // An empty hint column means the hint must stay hidden.
        QTest::addColumn<QString>("hint"); // empty: none shows
        const QString character = QStringLiteral("Этого знака нет в таблице рекордов");
        const QString length = QStringLiteral("Имя не длиннее 50 знаков");
        QTest::newRow("an emoji") << "Вася"
                                  << "😀"
                                  << "Вася" << character;
        QTest::newRow("a Hebrew letter") << "Вася"
                                         << "ש"
                                         << "Вася" << character;
        QTest::newRow("a Cyrillic letter") << "Вас"
                                           << "я"
                                           << "Вася" << QString();
        // A full 50-letter name refuses the 51st letter and shows the length hint.
        QTest::newRow("the fifty-first") << QString(50, u'я') << "ю" << QString(50, u'я') << length;
        // In the paste, the emoji and the Hebrew letters are dropped, while the Cyrillic letters
        // and the space are kept, giving "Вася ".
        QTest::newRow("a mixed paste") << ""
                                       << "🃏Вася😀 שלום"
                                       << "Вася " << character;
        // Of 200 pasted letters, only the first 50 are kept.
        QTest::newRow("a long paste") << "" << QString(200, u'w') << QString(50, u'w') << length;
    }
    void the_name_box_refuses_what_the_top_ten_cannot_carry()
    {
        QFETCH(QString, before);
        QFETCH(QString, typed);
        QFETCH(QString, after);
        QFETCH(QString, hint);
        BoxAnswerer boxes;
        auto program = make_test_program(5);
        program->start();
        QLineEdit* box = program->start_window()->name_box();
        QLabel* refused = program->start_window()->name_refused_hint();
        box->setText(before);
        // The cursor moves to the end without selecting, so the typed text is appended instead of
        // replacing a selection.
        box->end(false);
        QVERIFY(refused->isHidden());
        // As a keyboard or a paste delivers it: one key event carrying the text.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
        QApplication::sendEvent(box, &key);
        QCOMPARE(box->text(), after);
        QCOMPARE(refused->isVisible(), !hint.isEmpty());
        if (!hint.isEmpty())
            QCOMPARE(refused->text(), hint);
        // Return seats the player under whatever the box finally holds.
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(program->session().player_name(), after);
        QCOMPARE(program->table_window()->windowTitle(), QStringLiteral("Фортакля (%1)").arg(after));
    }

    void click_into_the_name_box_empties_it()
    {
        BoxAnswerer boxes;
        auto program = make_test_program(5);
        program->start();
        program->start_window()->name_box()->setText(QStringLiteral("Петя"));
        QTest::mouseClick(program->start_window()->name_box(), Qt::LeftButton);
        // A click clears even a real name, not only the hint.
        QCOMPARE(program->start_window()->name_box()->text(), QString());
    }

    // The name box has the keyboard as the window opens, its text (the hint, or the name
    // kept from the last game) selected: a name typed at once replaces it and Enter seats
    // that player; Enter alone takes what was offered.
    void the_name_is_typed_at_once_data()
    {
        // An empty value means the program offers its hint.
        QTest::addColumn<QString>("offered"); // empty: the hint
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("seated");
        QTest::newRow("over the hint") << QString() << "Петя"
                                       << "Петя";
        QTest::newRow("over a kept name") << "Маша"
                                          << "Петя"
                                          << "Петя";
        QTest::newRow("Enter alone, kept name") << "Маша" << QString() << "Маша";
        QTest::newRow("Enter alone, hint") << QString() << QString() << "Anonymous";
    }
    void the_name_is_typed_at_once()
    {
        QFETCH(QString, offered);
        QFETCH(QString, typed);
        QFETCH(QString, seated);
        auto program = make_test_program(5);
        hear_records_failures(*program);
        QLineEdit* name_box = program->start_window()->name_box();
        if (!offered.isEmpty())
            name_box->setText(offered); // as the program offers a kept name
        program->start();
        // Focus reaches the name box only once the window is active, so the test waits for that
        // first.
        QVERIFY(QTest::qWaitForWindowActive(program->start_window()));
        QCOMPARE(QApplication::focusWidget(), name_box);
        // The whole offered text is selected, so the first typed letter replaces it.
        QCOMPARE(name_box->selectedText(), offered.isEmpty() ? QStringLiteral("Введите имя") : offered);
        // Typed as a keyboard types, letter by letter, to whatever has the keyboard.
        for (QChar letter : typed) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(letter));
            QApplication::sendEvent(QApplication::focusWidget(), &key);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(program->table_window()->isVisible());
        QCOMPARE(program->session().player_name(), seated);
    }

    void enter_starts_the_game()
    {
        BoxAnswerer boxes;
        auto program = make_test_program(5);
        program->start();
        // Return on the focused start button starts the game with the untouched hint, that is, as
        // Anonymous.
        QTest::keyClick(program->start_window()->start_button(), Qt::Key_Return);
        QVERIFY(program->table_window()->isVisible());
        QCOMPARE(program->session().player_name(), QStringLiteral("Anonymous"));
    }

    void enter_in_the_name_box_starts_once()
    {
        BoxAnswerer boxes;
        auto program = make_test_program(5);
        program->start();
        int button_sounds = 0;
        connect(&program->sound(), &Sound::requested, [&](const QString& path, bool) {
            if (path.endsWith(QLatin1String("/button.wav")))
                ++button_sounds;
        });
        program->start_window()->name_box()->setText(QStringLiteral("Петя"));
        // Return in the name box must not also fire the start button, which would start the game
        // twice.
        QTest::keyClick(program->start_window()->name_box(), Qt::Key_Return);
        QVERIFY(program->table_window()->isVisible());
        QCOMPARE(program->session().player_name(), QStringLiteral("Петя"));
        // One press, one start: one click sound.
        QCOMPARE(button_sounds, 1);
    }

    // The start picture is 0 or 1, so the sum over the runs counts how often picture 1 was chosen.
    void both_start_pictures_are_chosen()
    {
        int second = 0;
        constexpr int kRuns = 80;
        for (int seed = 1; seed <= kRuns; ++seed) {
            BoxAnswerer boxes;
            auto program = make_test_program(seed);
            program->start();
            second += program->start_window()->start_picture();
        }
        // The count must lie strictly between 20 and 60 of the 80 seeds, so neither picture is
        // chosen in three quarters of the runs or more.
        QVERIFY2(second > kRuns / 4 && second < 3 * kRuns / 4, qPrintable(QString::number(second)));
    }

    void shutdown_runs_once_whatever_leads_to_it()
    {
        BoxAnswerer boxes;
        auto program = make_test_program(9);
        int ended = 0;
        QObject::connect(program.get(), &Program::ended, [&ended] { ++ended; });
        program->start();
        // The game is started first, so closing the table, the Exit action and closing the start
        // window all have something to end.
        program->start_window()->start_button()->click();
        program->table_window()->close();
        program->table_window()->findChild<QAction*>(QStringLiteral("Exit"))->trigger();
        program->start_window()->close();
        // Four ways out, but a single ended signal.
        QCOMPARE(ended, 1);
        QVERIFY(!program->table_window()->isVisible());
    }
};

// QTEST_MAIN creates the QApplication these tests need for their windows and event loop.
QTEST_MAIN(TestStartWindow)
#include "test_start_window.moc"
