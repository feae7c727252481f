// The game on a machine with no sound at all: it starts, plays a bet, decodes no music
// and never shows an error box because of the missing device.
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "audio/music.h"
#include "records/online_records.h"
#include "session/session.h"
#include "shell/program.h"
#include "shell/start_window.h"
#include "support/test_program.h"
#include "table/message_window.h"
#include "table/table_window.h"

using namespace fortaklya;
using fortaklya::testing::hear_records_failures;
using fortaklya::testing::make_test_program;

class AudioNoDevice : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Before anything touches Qt Multimedia: a sound server that is not there.
        qputenv("PULSE_SERVER", "unix:/nonexistent/pulse/native");
    }

    void a_bet_without_a_sound_device()
    {
        auto program = make_test_program(42);
        // No records server here: its notice is the records' business, not a sound problem.
        hear_records_failures(*program);

        int messages = 0;
        QStringList boxes;
        // Answers the table's message window and notes any message box that appears.
        QTimer watcher;
        watcher.setInterval(20);
        connect(&watcher, &QTimer::timeout, this, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    boxes << box->text();
                    box->close();
                }
            MessageWindow* message_window = program->message_window();
            if (message_window->isVisible()) {
                ++messages;
                message_window->ok_button()->click();
            }
        });
        watcher.start();

        program->start();
        QVERIFY(program->table_window()->music_action()->isChecked());
        // A track was chosen, but with nobody to hear it none is decoded.
        QVERIFY(program->music().open_track().isEmpty());
        QVERIFY(program->table_window()->sounds_action()->isChecked());
        auto* go = program->start_window()->findChild<QPushButton*>(QStringLiteral("Command1"));
        QVERIFY(go);
        go->click();
        QVERIFY(program->table_window()->isVisible());

        program->table_window()->findChild<QLineEdit*>(QStringLiteral("txt_rate"))->setText(QStringLiteral("10"));
        program->table_window()->findChild<QPushButton*>(QStringLiteral("cmd_rate_accept"))->click();
        // The bet was taken and ran to its message.
        QTRY_VERIFY_WITH_TIMEOUT(messages >= 1, 10000);
        QCOMPARE(program->session().game().stake(), 10);
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(" | ")));

        // Music switched off and on again with no device: still no box.
        program->table_window()->music_action()->trigger();
        program->table_window()->music_action()->trigger();
        QTest::qWait(1200);
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(" | ")));
        QCOMPARE(program->music().previous_track(), program->music().current_track());
        QVERIFY(program->music().current_track() >= 2 && program->music().current_track() <= 8);
    }
};

QTEST_MAIN(AudioNoDevice)
#include "test_no_device.moc"
