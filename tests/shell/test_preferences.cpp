// The player's preferences across starts of the whole program, with the settings file
// in a temporary folder: kept when they change, offered at the next start, and never in
// the way when the file is damaged or cannot be written.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

#include "session/session.h"
#include "shell/preferences.h"
#include "shell/program.h"
#include "shell/settings.h"
#include "shell/start_window.h"
#include "support/box_answerer.h"
#include "table/table_window.h"
#include "ui/scale.h"

using namespace fortaklya;
using fortaklya::testing::BoxAnswerer;

namespace {

// The program as main() makes it, from a parsed command line, so the preferences file
// is the desktop's usual one (under the test's XDG_CONFIG_HOME).
std::unique_ptr<Program> start_program()
{
    QString error;
    int exit_code = 0;
    const auto settings = Settings::parse({QStringLiteral("fortaklya"), QStringLiteral("--records-host"),
                                           QStringLiteral("127.0.0.1:1"), QStringLiteral("--pause-scale"),
                                           QStringLiteral("0"), QStringLiteral("--seed"), QStringLiteral("5")},
                                          &error, &exit_code);
    if (!settings)
        return nullptr;
    auto program = std::make_unique<Program>(*settings, QStringLiteral(FORTAKLYA_TEST_GAME_DIR));
    program->start_at_once();
    program->start();
    return program;
}

void enter_name(Program& program, const QString& name)
{
    program.start_window()->name_box()->setText(name);
    program.start_window()->start_button()->click();
}

} // namespace

class TestPreferences : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        home = std::make_unique<QTemporaryDir>();
        QVERIFY(home->isValid());
        qputenv("XDG_CONFIG_HOME", home->filePath(QStringLiteral("config")).toUtf8());
        file = home->filePath(QStringLiteral("config/fortaklya/fortaklya.conf"));
    }
    void cleanup() { qunsetenv("XDG_CONFIG_HOME"); }

    void the_file_is_in_the_desktops_usual_place()
    {
        QCOMPARE(Preferences::usual_file(), file);
        // A program made without a parsed command line keeps nothing.
        Settings by_hand;
        QVERIFY(by_hand.preferences_file.isEmpty());
        Preferences none(by_hand.preferences_file);
        none.set_sounds(false);
        // Switched off for this run, and nothing kept for the next.
        QVERIFY(!none.sounds());
        QVERIFY(Preferences(by_hand.preferences_file).sounds());
        QVERIFY(!QFile::exists(file));
    }

    void kept_across_two_starts()
    {
        BoxAnswerer boxes;
        const QString name = QStringLiteral("Вася Пупкин, мл. \"=\" [x]");
        {
            auto first = start_program();
            QVERIFY(first);
            // Nothing kept yet: both switches on and the hint in the name box.
            QVERIFY(first->table_window()->sounds_action()->isChecked());
            QVERIFY(first->table_window()->music_action()->isChecked());
            QCOMPARE(first->start_window()->name_box()->text(), QStringLiteral("Введите имя"));
            enter_name(*first, name);
            first->table_window()->sounds_action()->trigger();
            first->table_window()->music_action()->trigger();
            QVERIFY(!first->table_window()->sounds_action()->isChecked());
            QVERIFY(!first->table_window()->music_action()->isChecked());
        }
        QVERIFY(QFile::exists(file));
        {
            auto second = start_program();
            QVERIFY(!second->table_window()->sounds_action()->isChecked());
            QVERIFY(!second->table_window()->music_action()->isChecked());
            QCOMPARE(second->start_window()->name_box()->text(), name);
            // Offered, and taken as typed when the player just goes on.
            second->start_window()->start_button()->click();
            QCOMPARE(second->session().player_name(), name);
            QCOMPARE(second->table_window()->windowTitle(), QStringLiteral("Фортакля (%1)").arg(name));
            second->table_window()->music_action()->trigger();
        }
        auto third = start_program();
        QVERIFY(!third->table_window()->sounds_action()->isChecked());
        QVERIFY(third->table_window()->music_action()->isChecked());
    }

    // «Темп» chosen in one game is the pace of the next, marked in the menu and played at;
    // a word in the file that names no pace plays as it always did.
    void pace_kept_across_starts()
    {
        BoxAnswerer boxes;
        {
            auto first = start_program();
            QVERIFY(first);
            QVERIFY(first->table_window()->findChild<QAction*>(QStringLiteral("pace_as_is"))->isChecked());
            first->table_window()->findChild<QAction*>(QStringLiteral("pace_quick"))->trigger();
            QVERIFY(first->table_window()->findChild<QAction*>(QStringLiteral("pace_quick"))->isChecked());
        }
        QCOMPARE(QSettings(file, QSettings::IniFormat).value(QStringLiteral("pace")).toString(),
                 QStringLiteral("quick"));
        {
            auto second = start_program();
            QVERIFY(second->table_window()->findChild<QAction*>(QStringLiteral("pace_quick"))->isChecked());
            QVERIFY(!second->table_window()->findChild<QAction*>(QStringLiteral("pace_as_is"))->isChecked());
        }
        QCOMPARE(Preferences(file).pace(), Pace::quick);
        QSettings(file, QSettings::IniFormat).setValue(QStringLiteral("pace"), QStringLiteral("ludicrous"));
        QCOMPARE(Preferences(file).pace(), Pace::as_is);
    }

    // «Итог на столе» chosen in one game tells the next one's results on the table, marked
    // in the menu; off by default, and off again once unchecked.
    void results_on_table_kept_across_starts()
    {
        BoxAnswerer boxes;
        const QString name = QStringLiteral("results_on_table");
        {
            auto first = start_program();
            QVERIFY(first);
            QAction* item = first->table_window()->findChild<QAction*>(name);
            QVERIFY(item && item->isCheckable() && !item->isChecked());
            QVERIFY(!first->session().results_on_table());
            item->trigger();
            QVERIFY(item->isChecked());
            QVERIFY(first->session().results_on_table());
        }
        QCOMPARE(QSettings(file, QSettings::IniFormat).value(name).toBool(), true);
        {
            auto second = start_program();
            QAction* item = second->table_window()->findChild<QAction*>(name);
            QVERIFY(item->isChecked());
            QVERIFY(second->session().results_on_table());
            item->trigger();
            QVERIFY(!second->session().results_on_table());
        }
        QVERIFY(!Preferences(file).results_on_table());
        QVERIFY(!QSettings(file, QSettings::IniFormat).contains(name));
    }

    // A zoom the player chose opens the next game; back at the fitted size, nothing is kept.
    void zoom_kept_across_starts()
    {
        // The test environment forces the scale; the player's own choice counts only without it.
        const QByteArray forced = qgetenv("FORTAKLYA_SCALE");
        qunsetenv("FORTAKLYA_SCALE");
        const auto restore = qScopeGuard([&] {
            if (!forced.isNull())
                qputenv("FORTAKLYA_SCALE", forced);
        });
        BoxAnswerer boxes;
        double fitted = 0;
        double zoomed = 0;
        int fitted_width = 0;
        {
            auto first = start_program();
            fitted = first->scale().factor();
            fitted_width = first->table_window()->width();
            first->scale().zoom_in();
            zoomed = first->scale().factor();
            QVERIFY2(zoomed > fitted, "the test screen leaves no room to zoom in");
        }
        {
            auto second = start_program();
            QCOMPARE(second->scale().factor(), zoomed);
            QVERIFY(second->table_window()->width() > fitted_width);
            second->scale().zoom_reset();
        }
        auto third = start_program();
        QCOMPARE(third->scale().factor(), fitted);
    }

    // The size the player gave the table window opens the next game, with the zoom; a zoom
    // change gives the window the zoom's size again, and that size is not the player's to keep.
    void table_size_kept_across_starts()
    {
        const QByteArray forced = qgetenv("FORTAKLYA_SCALE");
        qunsetenv("FORTAKLYA_SCALE");
        const auto restore = qScopeGuard([&] {
            if (!forced.isNull())
                qputenv("FORTAKLYA_SCALE", forced);
        });
        BoxAnswerer boxes;
        QSize chosen;
        double zoomed = 0;
        {
            auto first = start_program();
            first->scale().zoom_out();
            zoomed = first->scale().factor();
            QVERIFY(zoomed != first->scale().initial());
            enter_name(*first, QStringLiteral("Петя"));
            TableWindow* table = first->table_window();
            QVERIFY(QTest::qWaitForWindowExposed(table));
            chosen = table->size() + QSize(120, 60);
            table->resize(chosen);
            QTRY_COMPARE(table->size(), chosen);
            first->quit_game();
        }
        {
            auto second = start_program();
            QCOMPARE(second->scale().factor(), zoomed);
            QCOMPARE(second->preferences().table_size(), std::optional(chosen));
            enter_name(*second, QStringLiteral("Петя"));
            TableWindow* table = second->table_window();
            QVERIFY(QTest::qWaitForWindowExposed(table));
            QCOMPARE(table->size(), chosen);
            QVERIFY(table->stage()->factor() > zoomed);
            second->scale().zoom_in();
            QTRY_COMPARE(table->size(), table->sizeHint());
            QCOMPARE(table->stage()->factor(), second->scale().factor());
            second->quit_game();
        }
        auto third = start_program();
        QCOMPARE(third->preferences().table_size(), std::nullopt);
        QCOMPARE(third->scale().factor(), zoomed + kScaleStep);
    }

    void table_size_data()
    {
        QTest::addColumn<QByteArray>("line"); // written into the file; empty: set_table_size
        QTest::addColumn<QSize>("set");       // empty: set_table_size(nullopt)
        QTest::addColumn<QSize>("read");      // empty: nullopt
        QTest::newRow("kept") << QByteArray() << QSize(640, 480) << QSize(640, 480);
        QTest::newRow("cleared") << QByteArray() << QSize() << QSize();
        QTest::newRow("too small to keep") << QByteArray() << QSize(40, 480) << QSize();
        QTest::newRow("file: 800x600") << QByteArray("table_size=800x600") << QSize() << QSize(800, 600);
        QTest::newRow("file: blanks") << QByteArray("table_size=\" 800 x 600 \"") << QSize() << QSize(800, 600);
        QTest::newRow("file: one side") << QByteArray("table_size=800") << QSize() << QSize();
        QTest::newRow("file: not numbers") << QByteArray("table_size=axb") << QSize() << QSize();
        QTest::newRow("file: huge") << QByteArray("table_size=99999x600") << QSize() << QSize();
        QTest::newRow("file: negative") << QByteArray("table_size=-800x600") << QSize() << QSize();
    }
    void table_size()
    {
        QFETCH(QByteArray, line);
        QFETCH(QSize, set);
        QFETCH(QSize, read);
        Preferences preferences(Preferences::usual_file());
        if (line.isEmpty()) {
            // A first size of another length: QSettings' cache takes a file of the same size and
            // the same millisecond for the one it read, and both writes fit in one millisecond.
            preferences.set_table_size(QSize(1000, 500));
            preferences.set_table_size(set.isEmpty() ? std::nullopt : std::optional(set));
        } else {
            QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
            QFile written(file);
            QVERIFY(written.open(QIODevice::WriteOnly));
            written.write("[General]\n" + line + "\n");
        }
        const Preferences next(Preferences::usual_file());
        QCOMPARE(next.table_size(), read.isEmpty() ? std::nullopt : std::optional(read));
        // The other preferences survive a size written.
        if (line.isEmpty())
            QVERIFY(next.sounds());
    }

    // Playing without a name keeps the name of before rather than «Anonymous».
    void no_name_keeps_the_last_one()
    {
        BoxAnswerer boxes;
        {
            auto first = start_program();
            enter_name(*first, QStringLiteral("Петя"));
        }
        {
            auto second = start_program();
            enter_name(*second, QString());
            QCOMPARE(second->session().player_name(), QStringLiteral("Anonymous"));
        }
        auto third = start_program();
        QCOMPARE(third->start_window()->name_box()->text(), QStringLiteral("Петя"));
    }

    // A damaged file: the program starts with the defaults and, where the file can be
    // written, a change rewrites it so the next start keeps that change.
    void damaged_file_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("writable");
        QByteArray garbage;
        for (int i = 0; i < 4096; ++i)
            garbage.append(char((i * 7919 + 13) % 256));
        QTest::newRow("binary garbage") << "file" << garbage << true;
        QTest::newRow("values of the wrong kind")
            << "file" << QByteArray("[General]\nsounds=maybe\nmusic=2\nscale=abc\nname=@Variant(\\0\\0\\0\\x7f)\n")
            << true;
        QTest::newRow("name as a list") << "file" << QByteArray("[General]\nname=a, b\n") << true;
        static constexpr char broken_section[] = "[Gen\xff\0eral\nsounds==false\n=\n[";
        QTest::newRow("broken section") << "file" << QByteArray(broken_section, sizeof broken_section - 1) << true;
        QTest::newRow("a folder in its place") << "folder" << QByteArray() << false;
        QTest::newRow("its folder is a file") << "parent file" << QByteArray() << false;
    }
    void damaged_file()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, content);
        QFETCH(bool, writable);
        const QFileInfo info(file);
        if (kind == QLatin1String("file")) {
            QVERIFY(QDir().mkpath(info.absolutePath()));
            QFile damaged(file);
            QVERIFY(damaged.open(QIODevice::WriteOnly));
            damaged.write(content);
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(file));
        } else {
            QVERIFY(QDir().mkpath(home->filePath(QStringLiteral("config"))));
            QFile in_the_way(info.absolutePath());
            QVERIFY(in_the_way.open(QIODevice::WriteOnly));
        }

        BoxAnswerer boxes;
        {
            auto first = start_program();
            QVERIFY(first);
            QVERIFY(first->start_window()->isVisible());
            QVERIFY(first->table_window()->sounds_action()->isChecked());
            QVERIFY(first->table_window()->music_action()->isChecked());
            QCOMPARE(first->start_window()->name_box()->text(), QStringLiteral("Введите имя"));
            QCOMPARE(first->preferences().scale(), std::nullopt);
            first->table_window()->sounds_action()->trigger();
            enter_name(*first, QStringLiteral("Маша"));
            QVERIFY(first->table_window()->isVisible());
            QVERIFY(!first->table_window()->sounds_action()->isChecked());
        }
        auto second = start_program();
        QVERIFY(second);
        QCOMPARE(second->table_window()->sounds_action()->isChecked(), !writable);
        QVERIFY(second->table_window()->music_action()->isChecked());
        QCOMPARE(second->start_window()->name_box()->text(),
                 writable ? QStringLiteral("Маша") : QStringLiteral("Введите имя"));
        if (writable) {
            // Written afresh: what the game keeps, and none of the junk.
            const QSettings written(file, QSettings::IniFormat);
            QCOMPARE(written.status(), QSettings::NoError);
            QCOMPARE(written.allKeys(), (QStringList{"music", "name", "sounds"}));
            QCOMPARE(written.value("sounds").toString(), QStringLiteral("false"));
            QCOMPARE(written.value("music").toString(), QStringLiteral("true"));
            QCOMPARE(written.value("name").toString(), QStringLiteral("Маша"));
            QVERIFY(QFileInfo(file).size() < 100);
        }
    }

    // Padding or junk after good lines: the good lines are kept (the whole file beside);
    // anything but a file in its place is set aside and never waited for.
    void good_lines_are_kept_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("kept"); // the good lines: sounds and music off, the name «Big»
        const QByteArray good("[General]\nsounds=false\nmusic=false\nname=Big\n");
        QTest::newRow("zero padding far past the limit") << "file" << good + QByteArray(3 << 20, '\0') << true;
        QTest::newRow("zero padding") << "file" << good + QByteArray(100, '\0') << true;
        QTest::newRow("newlines far past the limit") << "file" << good + QByteArray(1 << 20, '\n') << true;
        QTest::newRow("junk after the good lines") << "file" << good + QByteArray("\xff\xfe\x01\x02junk\n") << true;
        QTest::newRow("a named pipe") << "pipe" << QByteArray() << false;
    }
    void good_lines_are_kept()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, content);
        QFETCH(bool, kept);
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        if (kind == QLatin1String("pipe")) {
            QVERIFY(::mkfifo(QFile::encodeName(file).constData(), 0600) == 0);
        } else {
            QFile damaged(file);
            QVERIFY(damaged.open(QIODevice::WriteOnly));
            damaged.write(content);
        }
        BoxAnswerer boxes;
        {
            auto first = start_program();
            QVERIFY(first);
            QCOMPARE(first->table_window()->sounds_action()->isChecked(), !kept);
            QCOMPARE(first->table_window()->music_action()->isChecked(), !kept);
            QCOMPARE(first->start_window()->name_box()->text(),
                     kept ? QStringLiteral("Big") : QStringLiteral("Введите имя"));
            first->table_window()->music_action()->trigger();
        }
        // The damaged file (or the pipe) is kept beside, never deleted.
        const QFileInfo info(file);
        const QStringList aside =
            info.dir().entryList({info.fileName() + QStringLiteral(".damaged-*")}, QDir::Files | QDir::System);
        QCOMPARE(aside.size(), 1);
        if (kind == QLatin1String("file"))
            QCOMPARE(QFileInfo(info.dir().filePath(aside.first())).size(), content.size());
        QVERIFY(QFileInfo(file).isFile());
        auto second = start_program();
        QVERIFY(second);
        QCOMPARE(second->table_window()->sounds_action()->isChecked(), !kept);
        QCOMPARE(second->table_window()->music_action()->isChecked(), kept);
        QVERIFY(QFileInfo(file).size() < 100);
    }

    // A name kept by an earlier version that the name box would not take now is cut the
    // same way when read: at 50 characters, without what the records cannot carry.
    void a_kept_name_is_cut_as_the_name_box_cuts_data()
    {
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("offered");
        QTest::newRow("two hundred characters") << QString(200, u'Щ') << QString(50, u'Щ');
        QTest::newRow("five thousand") << QString(5000, u'x') << QString(50, u'x');
        QTest::newRow("emoji and Hebrew") << "🃏Вася😀 שלום"
                                          << "Вася ";
        QTest::newRow("nothing left") << "😀😀"
                                      << "Введите имя";
        // As a line break pasted into the name box, a blank.
        QTest::newRow("a line break") << "a\nb"
                                      << "a b";
    }
    void a_kept_name_is_cut_as_the_name_box_cuts()
    {
        QFETCH(QString, kept);
        QFETCH(QString, offered);
        {
            QSettings old(file, QSettings::IniFormat);
            old.setValue(QStringLiteral("name"), kept);
        }
        BoxAnswerer boxes;
        auto program = start_program();
        QVERIFY(program);
        QCOMPARE(program->start_window()->name_box()->text(), offered);
        program->start_window()->start_button()->click();
        if (offered != QStringLiteral("Введите имя"))
            QCOMPARE(program->table_window()->windowTitle(), QStringLiteral("Фортакля (%1)").arg(offered));
    }

    // A symbolic link in the file's place: read through, but never written through; the
    // file it points to stays as it was and a file of the game's own takes the link's place.
    void symbolic_link_in_its_place()
    {
        const QString target = home->filePath(QStringLiteral("elsewhere.conf"));
        const QByteArray theirs("[General]\nname=Other\nmusic=false\nsomething=else\n");
        {
            QFile out(target);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(theirs);
        }
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        QVERIFY(QFile::link(target, file));

        BoxAnswerer boxes;
        {
            auto program = start_program();
            QCOMPARE(program->start_window()->name_box()->text(), QStringLiteral("Other"));
            QVERIFY(!program->table_window()->music_action()->isChecked());
            program->table_window()->sounds_action()->trigger();
        }
        const QFileInfo info(file);
        QVERIFY(!info.isSymLink());
        QVERIFY(info.isFile());
        QFile kept(target);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), theirs);
        auto next = start_program();
        QVERIFY(!next->table_window()->sounds_action()->isChecked());
        QVERIFY(!next->table_window()->music_action()->isChecked());
        QCOMPARE(next->start_window()->name_box()->text(), QStringLiteral("Other"));
        // Nothing left behind beside it.
        QCOMPARE(QDir(info.absolutePath()).entryList(QDir::Files | QDir::System | QDir::Hidden),
                 QStringList{info.fileName()});
    }

    // A folder in the file's place is not the game's to remove: nothing is kept, the game
    // plays on, and the log says why once, however often the preferences change.
    void folder_in_its_place_is_said_once()
    {
        QVERIFY(QDir().mkpath(file));
        static QStringList warnings;
        warnings.clear();
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
                if (type == QtWarningMsg)
                    warnings << text;
            });
        const auto restore = qScopeGuard([previous] { qInstallMessageHandler(previous); });
        Preferences preferences(Preferences::usual_file());
        preferences.set_sounds(false);
        preferences.set_music(false);
        preferences.set_sounds(true);
        preferences.set_last_name(QStringLiteral("Маша"));
        preferences.set_scale(2.0);
        QVERIFY(QFileInfo(file).isDir());
        QCOMPARE(QDir(file).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        const QStringList said = warnings.filter(file);
        QVERIFY2(said.size() == 1, qPrintable(warnings.join(u'\n')));
        QVERIFY2(said[0].contains(QLatin1String("folder")), qPrintable(said[0]));
    }

    // The scale factor: absent means "fit the screen"; only sensible factors are kept.
    void scale_data()
    {
        QTest::addColumn<QByteArray>("line"); // written into the file; empty: set_scale
        QTest::addColumn<double>("set");      // 0: set_scale(nullopt)
        QTest::addColumn<double>("read");     // 0: nullopt
        QTest::newRow("kept") << QByteArray() << 1.5 << 1.5;
        QTest::newRow("cleared") << QByteArray() << 0.0 << 0.0;
        QTest::newRow("too small to keep") << QByteArray() << 0.1 << 0.0;
        QTest::newRow("too large to keep") << QByteArray() << 100.0 << 0.0;
        QTest::newRow("file: 2.25") << QByteArray("scale=2.25") << 0.0 << 2.25;
        QTest::newRow("file: blanks around") << QByteArray("scale=\" 2 \"") << 0.0 << 2.0;
        QTest::newRow("file: comma") << QByteArray("scale=\"1,5\"") << 0.0 << 0.0;
        QTest::newRow("file: nan") << QByteArray("scale=nan") << 0.0 << 0.0;
        QTest::newRow("file: inf") << QByteArray("scale=inf") << 0.0 << 0.0;
        QTest::newRow("file: 1e400") << QByteArray("scale=1e400") << 0.0 << 0.0;
        QTest::newRow("file: 0.1") << QByteArray("scale=0.1") << 0.0 << 0.0;
    }
    void scale()
    {
        QFETCH(QByteArray, line);
        QFETCH(double, set);
        QFETCH(double, read);
        Preferences preferences(Preferences::usual_file());
        if (line.isEmpty()) {
            preferences.set_scale(2.0);
            preferences.set_scale(set == 0 ? std::nullopt : std::optional<double>(set));
        } else {
            QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
            QFile written(file);
            QVERIFY(written.open(QIODevice::WriteOnly));
            written.write("[General]\n" + line + "\n");
        }
        // Another reader of the same file: what one program writes, the next one reads.
        const Preferences next(Preferences::usual_file());
        QCOMPARE(next.scale(), read == 0 ? std::nullopt : std::optional<double>(read));
    }

private:
    std::unique_ptr<QTemporaryDir> home;
    QString file;
};

QTEST_MAIN(TestPreferences)
#include "test_preferences.moc"
