// The top-ten window and the records text window: layout, behaviour, and a look at the
// top ten filled with the example file (set FORTAKLYA_GRAB_DIR to keep the picture).
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QtTest>
#include <algorithm>

#include "records/records_text_window.h"
#include "records/top_ten_window.h"
#include "shell/fonts.h"
#include "support/requirements.h"
#include "ui/paper.h"
#include "ui/scale.h"

using namespace fortaklya;

namespace {

// Ten rows shaped like the game's " N. name", mixing Cyrillic and Latin names, used for the
// readability check and the saved picture.
const QStringList kNames{" 1. Сова", " 2. Anonymous", " 3. Лис",       " 4. Ёж",    " 5. Кот",
                         " 6. Бобр", " 7. Енот",      " 8. Anonymous", " 9. Ворон", " 10. Гусь"};
// Scores in falling order, one for each name above.
const QStringList kScores{"5200", "3100", "2400", "1800", "1600", "900", "640", "400", "250", "150"};

// Weighted brightness in thousandths. White gives 255000/1000 = 255 and black gives 0; pure red
// gives 255·299/1000 = 76.
int luminance(QRgb c)
{
    return (qRed(c) * 299 + qGreen(c) * 587 + qBlue(c) * 114) / 1000;
}

} // namespace

class TestRecordsWindows : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before the first test of this class builds any window.
    void initTestCase() { install_font_substitutions(); }

    void top_ten_layout_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry"); // pixels, at 15 twips each
        QTest::addColumn<double>("points");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QString>("text");

        // Every font check compares the family the widget asks for, not the one the system
        // resolves.
        QTest::newRow("heading") << "Label1(1)" << QRect(16, 8, 353, 33) << 15.75 << true << int(Qt::AlignHCenter)
                                 << "ГОРЯЧАЯ ДЕСЯТКА";
        // The tabs of the periods between the heading and the rows, which they move down.
        QTest::newRow("tabs") << "TenPeriods" << QRect(8, 42, 361, 26) << 9.75 << true << 0 << QString();
        // Rows 0, 1 and 9 pin down the 24-pixel step: row 9's top is 68 + 216 = 284. Each row is
        // 25 high, so neighbouring rows overlap by one pixel.
        for (int i : {0, 1, 9}) {
            QTest::addRow("name %d", i) << QStringLiteral("LblName(%1)").arg(i) << QRect(8, 68 + 24 * i, 283, 25)
                                        << 9.75 << false << int(Qt::AlignLeft) << QString();
            // The date label starts at x = 200, inside the name label's span (8 to 290), so the
            // two overlap on purpose.
            QTest::addRow("date %d", i) << QStringLiteral("LblDate(%1)").arg(i) << QRect(200, 68 + 24 * i, 83, 25)
                                        << 8.25 << false << int(Qt::AlignRight) << QString();
            QTest::addRow("score %d", i) << QStringLiteral("LblScore(%1)").arg(i) << QRect(288, 68 + 24 * i, 81, 25)
                                         << 9.75 << false << int(Qt::AlignRight) << QString();
        }
        // The button's top at 308 is where row 9's last pixel line lies.
        QTest::newRow("button") << "Command1" << QRect(160, 308, 65, 25) << 12.0 << true << 0 << "Тыц";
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
            // Only labels are checked here, so the 0 given for the tabs and the button is never
            // compared.
            QCOMPARE(int(label->alignment() & Qt::AlignHorizontal_Mask), alignment);
            QVERIFY(!label->autoFillBackground());
            QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::black));
            // A label's text is what screen readers read; a name would hide it.
            QVERIFY(label->accessibleName().isEmpty());
            // The text is left for the accessible name, and a description is still required.
            QVERIFY(!label->accessibleDescription().isEmpty());
        }
        if (!text.isEmpty())
            QCOMPARE(widget->property("text").toString(), text);
    }

    void top_ten_window()
    {
        TopTenWindow top_ten_window;
        QCOMPARE(top_ten_window.objectName(), QStringLiteral("Form3"));
        // Taller than it once was by the row of tabs.
        QCOMPARE(top_ten_window.minimumSize(), QSize(384, 340));
        QCOMPARE(top_ten_window.maximumSize(), QSize(384, 340));
        const Qt::WindowFlags flags = top_ten_window.windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QList<QWidget*> focusable;
        // The tab bar's own scroll arrows, when it has them, belong to it.
        for (QWidget* child : top_ten_window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->focusPolicy() != Qt::NoFocus)
                focusable << child;
        // Only the tabs and the close button take focus, in that order; every label is NoFocus.
        QCOMPARE(focusable, (QList<QWidget*>{top_ten_window.period_tabs(), top_ten_window.close_button()}));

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
        // Converted to RGB32 so that pixel() returns opaque colours whatever format the grab used.
        const QImage image = top_ten_window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QString dir = qEnvironmentVariable("FORTAKLYA_GRAB_DIR");
        if (!dir.isEmpty())
            image.save(QDir(dir).filePath(QStringLiteral("top_ten.png")));

        // Geometry is in device-independent pixels and the image in device pixels. At a ratio of
        // 2, a 283×25 name label covers 566×50 image pixels.
        const qreal ratio = image.devicePixelRatio();
        for (int i = 0; i < 10; ++i) {
            for (QLabel* label : {top_ten_window.name_label(i), top_ten_window.score_label(i)}) {
                const QRect area(label->geometry().topLeft() * ratio, label->geometry().size() * ratio);
                std::vector<int> levels;
                for (int y = area.top(); y <= area.bottom(); ++y)
                    for (int x = area.left(); x <= area.right(); ++x)
                        levels.push_back(luminance(image.pixel(x, y)));
                // Sorted so the darkest pixel and the median can be read off directly.
                std::sort(levels.begin(), levels.end());
                // Dark letters are drawn, on a light ground.
                QVERIFY2(levels.front() < 80, qPrintable(label->objectName()));
                // The median above 170 means most of the label is light ground; the darkest pixel
                // below 80 means some ink was drawn.
                QVERIFY2(levels[levels.size() / 2] > 170, qPrintable(label->objectName()));
            }
            // The score's digits end at the right edge, clear of the name.
            QVERIFY(top_ten_window.name_label(i)->geometry().right()
                    < top_ten_window.score_label(i)->geometry().right());
        }
    }

    // Until a download has told them, the scores are blank rather than a made-up number.
    void unknown_scores_are_blank()
    {
        TopTenWindow top_ten_window;
        for (int i = 0; i < 10; ++i)
            QVERIFY2(top_ten_window.score_label(i)->text().trimmed().isEmpty(),
                     qPrintable(top_ten_window.score_label(i)->text()));
    }

    // The refresh note leaves the suits in the paper's corners as they are, at every zoom,
    // and its text fits it.
    void refresh_note_clear_of_the_corners_data()
    {
        QTest::addColumn<double>("zoom");
        // One row for each zoom step the game offers, named by its value.
        for (double zoom : kScaleSteps)
            QTest::addRow("%g", zoom) << zoom;
    }
    void refresh_note_clear_of_the_corners()
    {
        QFETCH(double, zoom);
        // Depends on the Comfortaa font being installed.
        FORTAKLYA_NEEDS("fonts", fortaklya::testing::missing_fonts({QStringLiteral("Comfortaa")}));
        TopTenWindow top_ten_window;
        apply_scale(&top_ten_window, zoom);
        // The same window is grabbed twice, without and with the note, so any pixel that differs
        // was changed by the note.
        top_ten_window.set_refreshing(false);
        const QImage calm = top_ten_window.grab().toImage();
        top_ten_window.set_refreshing(true);
        QVERIFY(!top_ten_window.refresh_label()->isHidden());
        const QImage refreshing = top_ten_window.grab().toImage();
        QCOMPARE(calm.size(), refreshing.size());
        const qreal ratio = calm.devicePixelRatio();
        int compared = 0;
        // The suit places are computed at the base size of 384×340 and scaled below.
        for (const QRect& place : card_paper_suit_places(QRect(QPoint(0, 0), QSize(384, 340)))) {
            // The right and bottom edges are scaled from the exclusive edge and then stepped back
            // one. For a place spanning x 10 to 19 at zoom 1.5 and ratio 1, that gives x 15 to
            // int(20·1.5) − 1 = 29.
            const QRect mark(
                QPoint(int(place.left() * zoom * ratio), int(place.top() * zoom * ratio)),
                QPoint(int((place.right() + 1) * zoom * ratio) - 1, int((place.bottom() + 1) * zoom * ratio) - 1));
            for (int y = mark.top(); y <= mark.bottom(); ++y)
                for (int x = mark.left(); x <= mark.right(); ++x, ++compared)
                    QVERIFY2(calm.pixel(x, y) == refreshing.pixel(x, y),
                             qPrintable(QStringLiteral("the note changes (%1, %2) in the suit at %3, %4")
                                            .arg(x)
                                            .arg(y)
                                            .arg(place.x())
                                            .arg(place.y())));
        }
        // Guards against an empty place list passing without checking a single pixel.
        QVERIFY(compared > 0);
        QLabel* note = top_ten_window.refresh_label();
        // The note's text must fit inside the label's contents width, at every zoom.
        QVERIFY2(note->fontMetrics().horizontalAdvance(note->text()) <= note->contentsRect().width(),
                 qPrintable(QStringLiteral("%1 px wide in %2")
                                .arg(note->fontMetrics().horizontalAdvance(note->text()))
                                .arg(note->contentsRect().width())));
        QVERIFY(!note->geometry().intersects(top_ten_window.close_button()->geometry()));
    }

    // A name too long for its row ends with "…" on the screen and shows whole in the
    // tooltip; the label's text, which a screen reader reads, stays whole. A name that fits
    // is drawn as it is, with no tooltip.
    void long_names_end_with_an_ellipsis_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("too_long");
        QTest::newRow("fits") << " 1. Сова" << false;
        QTest::newRow("too long")
            << " 1. Константин Константинович Константинопольский-Заднепровский из Верхних Мневников" << true;
    }
    void long_names_end_with_an_ellipsis()
    {
        QFETCH(QString, name);
        QFETCH(bool, too_long);
        TopTenWindow top_ten_window;
        QLabel* row = top_ten_window.name_label(0);
        row->setText(name);
        top_ten_window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&top_ten_window));

        // The row's own font metrics and contents width decide whether the name is cut.
        const QString expected = row->fontMetrics().elidedText(name, Qt::ElideRight, row->contentsRect().width());
        QCOMPARE(expected != name, too_long);
        if (too_long)
            QVERIFY2(expected.endsWith(QChar(0x2026)), qPrintable(expected));
        // Drawn as a plain label of the same look draws the shortened text.
        QLabel drawn(expected, &top_ten_window);
        // The reference label copies the row's geometry, font, palette and alignment, so any pixel
        // difference comes from the text alone.
        drawn.setGeometry(row->geometry());
        drawn.setFont(row->font());
        drawn.setPalette(row->palette());
        drawn.setAlignment(row->alignment());
        // Lowered beneath the row so it does not cover it in the window; each widget is grabbed on
        // its own anyway.
        drawn.lower();
        QCOMPARE(row->grab().toImage(), drawn.grab().toImage());

        // A ToolTip help event sent straight to the row, so it sets its tooltip without a real
        // hover.
        QHelpEvent tip(QEvent::ToolTip, QPoint(4, 4), row->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(row, &tip);
        // A tooltip appears only when the name was cut, and then it holds the whole name.
        QCOMPARE(row->toolTip(), too_long ? name : QString());
        QCOMPARE(row->text(), name);
    }

    void records_text_window()
    {
        RecordsTextWindow records_text_window;
        QCOMPARE(records_text_window.objectName(), QStringLiteral("Form6"));
        QCOMPARE(records_text_window.minimumSize(), QSize(286, 335));
        QCOMPARE(records_text_window.maximumSize(), QSize(286, 335));
        const Qt::WindowFlags flags = records_text_window.windowFlags();
        // No close, system-menu, minimise or maximise hints, so the X button inside the window is
        // the only way out.
        QVERIFY(!(flags
                  & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                     | Qt::WindowMaximizeButtonHint)));

        QPlainTextEdit* text = records_text_window.records_box();
        QCOMPARE(text->objectName(), QStringLiteral("txt_records"));
        QCOMPARE(text->geometry(), QRect(16, 24, 249, 297));
        QVERIFY(text->toPlainText().isEmpty());
        QVERIFY(text->isReadOnly());
        // The scroll bar always shows, even when the text is empty.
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
        // Closing also clears the text, so the next opening starts empty.
        QVERIFY(text->toPlainText().isEmpty());
    }

    void closing_the_records_text_window_ends_the_program()
    {
        RecordsTextWindow records_text_window;
        int closes = 0;
        connect(&records_text_window, &RecordsTextWindow::close_requested, [&] { ++closes; });
        records_text_window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&records_text_window));
        // Escape neither hides the window nor asks for the program to close.
        QTest::keyClick(&records_text_window, Qt::Key_Escape); // no way out but the button
        QVERIFY(records_text_window.isVisible());
        QCOMPARE(closes, 0);
        records_text_window.close();
        // close() asks exactly once; whatever is connected to close_requested ends the program.
        QCOMPARE(closes, 1);
    }
};

QTEST_MAIN(TestRecordsWindows)
#include "test_records_windows.moc"
