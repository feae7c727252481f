// The program starting with the records server down: the failure box comes before any
// window shows, the top ten reads "no data" and record_min stays 0; the game goes on.
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "records/http_stub.h"
#include "records/internet_transfer.h"
#include "records/online_records.h"
#include "records/top_ten_window.h"
#include "shell/fonts.h"
#include "shell/program.h"
#include "shell/start_window.h"
#include "support/test_program.h"

using namespace fortaklya;
using namespace fortaklya::testing;

class TestRecordsStart : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { install_font_substitutions(); }

    void start_with_the_server_down()
    {
        auto program = make_test_program(1, QStringLiteral("127.0.0.1:%1").arg(closed_port()));

        // The real box, answered here when it comes up.
        struct Seen {
            QMessageBox::Icon icon;
            QString title;
            QString text;
            QMessageBox::StandardButtons buttons;
            QStringList other_windows;
        };
        QList<Seen> seen;
        QTimer answer;
        answer.setInterval(20);
        connect(&answer, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            QStringList others;
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window != box && window->isVisible())
                    others << window->objectName();
            seen << Seen{box->icon(), box->windowTitle(), box->text(), box->standardButtons(), others};
            box->button(QMessageBox::Ok)->click();
        });
        answer.start();

        program->start();
        answer.stop();

        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].icon, QMessageBox::Critical);
        QCOMPARE(seen[0].title, QStringLiteral("Внимание!"));
        QCOMPARE(seen[0].text, QStringLiteral("Невозможно загрузить результаты!\n"
                                              "Проверьте соединение с Интернет или повторите операцию позже..."));
        QCOMPARE(seen[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(seen[0].other_windows, QStringList());

        QVERIFY(program->Form1()->isVisible());
        TopTenWindow* form3 = program->Form3();
        QCOMPARE(form3->windowTitle(), QStringLiteral("Фортакля"));
        for (int i = 0; i < 10; ++i) {
            QCOMPARE(form3->LblName(i)->text(), QStringLiteral("Нет данных..."));
            QCOMPARE(form3->LblScore(i)->text(), QStringLiteral(" "));
        }
        QCOMPARE(program->main.record_min, 0.0);
        QVERIFY(!program->Inet1().StillExecuting());
        QCOMPARE(program->Inet1().objectName(), QStringLiteral("Inet1"));
        QCOMPARE(program->Inet1().timeoutMs(), 60'000);
    }

    void start_with_the_server_up()
    {
        HttpStub stub;
        StubReply file;
        file.body = QStringLiteral(">*<Сова>*<5200>*<Anonymous>*<3100>*<Лис>*<2400>*<Ёж>*<1800>*<Кот>*<1600>*<"
                                   "Бобр>*<900>*<Енот>*<640>*<Anonymous>*<400>*<Ворон>*<250>*<Гусь>*<150>*<")
                        .toUtf8();
        stub.serve("/games/tesmora/fortaklya/internet/one/records.dat", file);
        auto program = make_test_program(1, stub.host());
        int boxes = 0;
        program->records().message_box = [&](QMessageBox::Icon, const QString&, const QString&) { ++boxes; };

        program->start();

        QCOMPARE(boxes, 0);
        QCOMPARE(stub.request_lines,
                 QList<QByteArray>{"GET /games/tesmora/fortaklya/internet/one/records.dat HTTP/1.1"});
        QCOMPARE(program->Form3()->LblName(9)->text(), QStringLiteral(" 10. Гусь"));
        QCOMPARE(program->main.record_min, 150.0);
    }
};

QTEST_MAIN(TestRecordsStart)
#include "test_records_start.moc"
