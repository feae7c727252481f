// The top-ten window and the records text window: layout, behaviour, and a look at the
// top ten filled with the example file (set FORTAKLYA_GRAB_DIR to keep the picture).
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>
#include <algorithm>

#include "records/records_text_window.h"
#include "records/top_ten_window.h"
#include "shell/fonts.h"

using namespace fortaklya;

namespace {

const QStringList kNames{" 1. Сова", " 2. Anonymous", " 3. Лис", " 4. Ёж", " 5. Кот",
                         " 6. Бобр", " 7. Енот", " 8. Anonymous", " 9. Ворон", " 10. Гусь"};
const QStringList kScores{"5200", "3100", "2400", "1800", "1600", "900", "640", "400", "250", "150"};

int luminance(QRgb c)
{
    return (qRed(c) * 299 + qGreen(c) * 587 + qBlue(c) * 114) / 1000;
}

} // namespace

class TestRecordsWindows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { install_font_substitutions(); }

    void top_ten_layout_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry"); // pixels, at 15 twips each
        QTest::addColumn<double>("points");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QString>("text");

        QTest::newRow("heading") << "Label1(1)" << QRect(16, 8, 353, 33) << 15.75 << true
                                 << int(Qt::AlignHCenter) << "ГОРЯЧАЯ ДЕСЯТКА";
        for (int i : {0, 1, 9}) {
            QTest::addRow("name %d", i) << QStringLiteral("LblName(%1)").arg(i) << QRect(8, 40 + 24 * i, 283, 25)
                                        << 9.75 << false << int(Qt::AlignLeft) << QString();
            QTest::addRow("score %d", i) << QStringLiteral("LblScore(%1)").arg(i) << QRect(288, 40 + 24 * i, 81, 25)
                                         << 9.75 << false << int(Qt::AlignRight) << "000000";
        }
        QTest::newRow("button") << "Command1" << QRect(160, 280, 65, 25) << 12.0 << true << 0 << "Тыц";
    }

    void top_ten_layout()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(double, points);
        QFETCH(bool, bold);
        QFETCH(int, alignment);
        QFETCH(QString, text);
        TopTenWindow top_ten_window;
        auto* widget = top_ten_window.findChild<QWidget*>(name);
        QVERIFY2(widget, qPrintable(name));
        QCOMPARE(widget->geometry(), geometry);
        QCOMPARE(widget->font().family(), QStringLiteral("Comic Sans MS"));
        QCOMPARE(widget->font().pointSizeF(), points);
        QCOMPARE(widget->font().bold(), bold);
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            QCOMPARE(int(label->alignment() & Qt::AlignHorizontal_Mask), alignment);
            QVERIFY(!label->autoFillBackground());
            QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::black));
            // A label's text is what screen readers read; a name would hide it.
            QVERIFY(label->accessibleName().isEmpty());
            QVERIFY(!label->accessibleDescription().isEmpty());
        }
        if (!text.isEmpty())
            QCOMPARE(widget->property("text").toString(), text);
    }

    void top_ten_window()
    {
        TopTenWindow top_ten_window;
        QCOMPARE(top_ten_window.objectName(), QStringLiteral("Form3"));
        QCOMPARE(top_ten_window.minimumSize(), QSize(384, 312));
        QCOMPARE(top_ten_window.maximumSize(), QSize(384, 312));
        const Qt::WindowFlags flags = top_ten_window.windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QList<QWidget*> focusable;
        for (QWidget* child : top_ten_window.findChildren<QWidget*>())
            if (child->focusPolicy() != Qt::NoFocus)
                focusable << child;
        QCOMPARE(focusable, QList<QWidget*>{top_ten_window.close_button()});

        top_ten_window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&top_ten_window));
        top_ten_window.close_button()->click();
        QVERIFY(!top_ten_window.isVisible());
    }

    void top_ten_rows_are_readable()
    {
        TopTenWindow top_ten_window;
        for (int i = 0; i < 10; ++i) {
            top_ten_window.name_label(i)->setText(kNames[i]);
            top_ten_window.score_label(i)->setText(kScores[i]);
        }
        const QImage image = top_ten_window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QString dir = qEnvironmentVariable("FORTAKLYA_GRAB_DIR");
        if (!dir.isEmpty())
            image.save(QDir(dir).filePath(QStringLiteral("top_ten.png")));

        const qreal ratio = image.devicePixelRatio();
        for (int i = 0; i < 10; ++i) {
            for (QLabel* label : {top_ten_window.name_label(i), top_ten_window.score_label(i)}) {
                const QRect area(label->geometry().topLeft() * ratio, label->geometry().size() * ratio);
                std::vector<int> levels;
                for (int y = area.top(); y <= area.bottom(); ++y)
                    for (int x = area.left(); x <= area.right(); ++x)
                        levels.push_back(luminance(image.pixel(x, y)));
                std::sort(levels.begin(), levels.end());
                // Dark letters are drawn, on a light ground.
                QVERIFY2(levels.front() < 80, qPrintable(label->objectName()));
                QVERIFY2(levels[levels.size() / 2] > 170, qPrintable(label->objectName()));
            }
            // The score's digits end at the right edge, clear of the name.
            QVERIFY(top_ten_window.name_label(i)->geometry().right() < top_ten_window.score_label(i)->geometry().right());
        }
    }

    void records_text_window()
    {
        RecordsTextWindow records_text_window;
        QCOMPARE(records_text_window.objectName(), QStringLiteral("Form6"));
        QCOMPARE(records_text_window.minimumSize(), QSize(286, 335));
        QCOMPARE(records_text_window.maximumSize(), QSize(286, 335));
        const Qt::WindowFlags flags = records_text_window.windowFlags();
        QVERIFY(!(flags & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                           | Qt::WindowMaximizeButtonHint)));

        QPlainTextEdit* text = records_text_window.records_box();
        QCOMPARE(text->objectName(), QStringLiteral("txt_records"));
        QCOMPARE(text->geometry(), QRect(16, 24, 249, 297));
        QVERIFY(text->toPlainText().isEmpty());
        QVERIFY(text->isReadOnly());
        QCOMPARE(text->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QVERIFY(!text->accessibleName().isEmpty());

        QPushButton* button = records_text_window.close_button();
        QCOMPARE(button->objectName(), QStringLiteral("Command1"));
        QCOMPARE(button->text(), QStringLiteral("X"));
        QCOMPARE(button->geometry(), QRect(232, 0, 49, 21));
        QCOMPARE(button->font().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(button->font().pointSizeF(), 12.0);
        QVERIFY(button->font().bold());

        records_text_window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&records_text_window));
        text->setPlainText(QStringLiteral("1. Сова 5200"));
        button->click();
        QVERIFY(!records_text_window.isVisible());
        QVERIFY(text->toPlainText().isEmpty());
    }

    void closing_the_records_text_window_ends_the_program()
    {
        RecordsTextWindow records_text_window;
        int closes = 0;
        records_text_window.on_close = [&] { ++closes; };
        records_text_window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&records_text_window));
        QTest::keyClick(&records_text_window, Qt::Key_Escape); // no way out but the button
        QVERIFY(records_text_window.isVisible());
        QCOMPARE(closes, 0);
        records_text_window.close();
        QCOMPARE(closes, 1);
    }
};

QTEST_MAIN(TestRecordsWindows)
#include "test_records_windows.moc"
