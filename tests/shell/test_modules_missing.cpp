// The game without its sound and network modules, or with them cut short (built once for
// each): it starts and plays on, says why once in its log, greys out «Шорохи» and «Музон»
// with the reason while keeping the player's choice of them, and says that the top ten needs
// the game's network module rather than a better Internet connection.
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "audio/music.h"
#include "audio/sound.h"
#include "records/online_records.h"
#include "shell/program.h"
#include "shell/settings.h"
#include "shell/start_window.h"
#include "support/test_program.h"
#include "table/table_window.h"

using namespace fortaklya;
using fortaklya::testing::hear_records_failures;

namespace {

QStringList logged;

void keep_message(QtMsgType, const QMessageLogContext&, const QString& text)
{
    logged << text;
}

const char* const kModules[] = {"sound", "network"};

} // namespace

class TestModulesMissing : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        const QDir beside(QCoreApplication::applicationDirPath());
        for (const char* module : kModules) {
            const QString file = beside.filePath(QStringLiteral("libfortaklya-%1.so").arg(QLatin1String(module)));
            QFile::remove(file);
#ifdef FORTAKLYA_MODULES_CUT_SHORT
            // What a download or a copy broken off at 20 KB leaves.
            QFile built(QStringLiteral(FORTAKLYA_TEST_GAME_DIR "/libfortaklya-%1.so").arg(QLatin1String(module)));
            QVERIFY2(built.open(QIODevice::ReadOnly), qPrintable(built.fileName()));
            QFile cut(file);
            QVERIFY(cut.open(QIODevice::WriteOnly));
            QCOMPARE(cut.write(built.read(20 * 1024)), qint64(20 * 1024));
#endif
        }
        qInstallMessageHandler(keep_message);
    }

    void the_game_plays_on()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
        const QString file = home.filePath(QStringLiteral("config/fortaklya/fortaklya.conf"));
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        const QByteArray kept("[General]\nsounds=false\nmusic=true\n");
        {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(kept);
        }

        QString error;
        int exit_code = 0;
        const auto settings = Settings::parse({QStringLiteral("fortaklya"), QStringLiteral("--records-host"),
                                               QStringLiteral("127.0.0.1:1"), QStringLiteral("--pause-scale"),
                                               QStringLiteral("0"), QStringLiteral("--seed"), QStringLiteral("3")},
                                              &error, &exit_code);
        QVERIFY2(settings, qPrintable(error));
        Program program(*settings, QStringLiteral(FORTAKLYA_TEST_GAME_DIR));
        program.start_at_once();
        QStringList boxes;
        hear_records_failures(program,
                              [&boxes](QMessageBox::Icon, const QString&, const QString& text) { boxes << text; });
        program.start();

        // The top ten: no advice about the Internet, which would not help.
        QTRY_COMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].contains(QStringLiteral("Сетевой модуль игры не найден")), qPrintable(boxes[0]));
        QVERIFY2(!boxes[0].contains(QStringLiteral("Интернет")), qPrintable(boxes[0]));

        // The switches say why they do nothing and show what the player chose.
        TableWindow* table = program.table_window();
        for (QAction* action : {table->sounds_action(), table->music_action()}) {
            QVERIFY2(!action->isEnabled(), qPrintable(action->text()));
            QCOMPARE(action->toolTip(), QStringLiteral("Звук недоступен: нет звукового модуля"));
        }
        QVERIFY(!table->sounds_action()->isChecked());
        QVERIFY(table->music_action()->isChecked());

        program.start_window()->start_button()->click();
        QVERIFY(table->isVisible());
        table->sounds_action()->trigger();
        table->music_action()->trigger();
        QVERIFY(!table->sounds_action()->isChecked());
        QVERIFY(table->music_action()->isChecked());
        QVERIFY(!program.preferences().sounds());
        QVERIFY(program.preferences().music());
        // Effects and music are asked for as ever, and stay silent.
        program.sound().play(Effect::button);
        program.music().play_next_track();
        QVERIFY(program.music().open_track().isEmpty());

        QFile in(file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QCOMPARE(in.readAll(), kept);

        // Said once for each module, with the reason.
        for (const char* module : kModules) {
            const QString said = QStringLiteral("the %1 module could not be loaded").arg(QLatin1String(module));
            const QStringList lines = logged.filter(said);
            QVERIFY2(lines.size() == 1, qPrintable(logged.join(u'\n')));
#ifdef FORTAKLYA_MODULES_CUT_SHORT
            QVERIFY2(lines[0].contains(
                         QStringLiteral("libfortaklya-%1.so is damaged or cut short").arg(QLatin1String(module))),
                     qPrintable(lines[0]));
#else
            QVERIFY2(lines[0].contains(QStringLiteral("libfortaklya-%1.so: no such file").arg(QLatin1String(module))),
                     qPrintable(lines[0]));
#endif
        }
        qunsetenv("XDG_CONFIG_HOME");
    }
};

QTEST_MAIN(TestModulesMissing)
#include "test_modules_missing.moc"
