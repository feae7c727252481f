// The zoom factor: how it is fitted to a screen, how windows, fonts, lines and pictures
// follow it, the zoom keys in the running program, and the picture sizes that ship.
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "records/top_ten_window.h"
#include "shell/start_window.h"
#include "support/box_answerer.h"
#include "support/table_fixture.h"
#include "support/test_program.h"
#include "ui/pictures.h"
#include "ui/scale.h"

using namespace fortaklya;
using namespace fortaklya::testing;

namespace {

// A rectangle in layout pixels as apply_scale() places it: edges scaled and rounded.
QRect scaled_rect(QRect r, double f)
{
    const int left = qRound(r.left() * f), top = qRound(r.top() * f);
    return QRect(left, top, qRound((r.left() + r.width()) * f) - left, qRound((r.top() + r.height()) * f) - top);
}

QSize scaled_size(QSize s, double f)
{
    return {qRound(s.width() * f), qRound(s.height() * f)};
}

const QString kGame = QStringLiteral(FORTAKLYA_TEST_GAME_DIR);

} // namespace

class TestScale : public QObject {
    Q_OBJECT
private slots:
    void fitting_to_a_screen_data()
    {
        QTest::addColumn<QSize>("available");
        QTest::addColumn<double>("factor");
        // The table window is 350 × 425 at its layout size, menu bar included.
        QTest::newRow("1024x768: the layout size") << QSize(1024, 768) << 1.0;
        QTest::newRow("1366x768") << QSize(1366, 768) << 1.0;
        QTest::newRow("1600x900") << QSize(1600, 900) << 1.25;
        QTest::newRow("1920x1080") << QSize(1920, 1080) << 1.5;
        QTest::newRow("1920x1200") << QSize(1920, 1200) << 1.75;
        QTest::newRow("2560x1440") << QSize(2560, 1440) << 2.0;
        QTest::newRow("3840x2160") << QSize(3840, 2160) << 3.0;
        QTest::newRow("smaller than the layout: half of it") << QSize(640, 400) << 0.5;
        QTest::newRow("QT_SCALE_FACTOR=2 on 1280x720") << QSize(640, 360) << 0.5;
        QTest::newRow("tall and narrow: held by the width") << QSize(420, 2000) << 1.0;
        QTest::newRow("a panel takes some height") << QSize(1920, 1040) << 1.5;
    }
    void fitting_to_a_screen()
    {
        QFETCH(QSize, available);
        QFETCH(double, factor);
        const QSize table(350, 425);
        QCOMPARE(fitting_scale(table, available), factor);
        QVERIFY(fitting_scale(table, available) <= largest_scale(table, available));
        if (factor != 1) {
            // Never more than the screen.
            QVERIFY(table.width() * factor < available.width());
            QVERIFY(table.height() * factor < available.height());
        }
    }

    void steps_of_the_zoom_keys_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("limit");
        QTest::addColumn<double>("in");
        QTest::addColumn<double>("out");
        QTest::newRow("from 1") << 1.0 << 4.0 << 1.25 << 0.75;
        QTest::newRow("at the floor") << 0.5 << 4.0 << 0.75 << 0.5;
        QTest::newRow("a quarter above 2 as below") << 2.0 << 4.0 << 2.25 << 1.75;
        QTest::newRow("from 1.5") << 1.5 << 4.0 << 1.75 << 1.25;
        QTest::newRow("between steps") << 1.6 << 4.0 << 1.75 << 1.5;
        QTest::newRow("at the limit") << 2.0 << 2.0 << 2.0 << 1.75;
        QTest::newRow("at the top") << 4.0 << 4.0 << 4.0 << 3.75;
    }
    void steps_of_the_zoom_keys()
    {
        QFETCH(double, from);
        QFETCH(double, limit);
        QFETCH(double, in);
        QFETCH(double, out);
        QCOMPARE(next_scale(from, limit), in);
        QCOMPARE(previous_scale(from), out);
    }

    // The zoom's own steps from the factor that fits a screen: «Крупнее» (+), «Мельче» (-)
    // and «Как было» (0), which returns to that fit.
    void zoom_steps_data()
    {
        QTest::addColumn<QSize>("available");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QList<double>>("factors");
        QTest::newRow("1920x1080: up a quarter at a time, back to the fit")
            << QSize(1920, 1080) << "+++0" << QList<double>{1.75, 2, 2.25, 1.5};
        QTest::newRow("1366x768: down to half, never below")
            << QSize(1366, 768) << "---+" << QList<double>{0.75, 0.5, 0.5, 0.75};
        QTest::newRow("up to what the screen holds")
            << QSize(1024, 640) << "+++-0" << QList<double>{1.25, 1.25, 1.25, 1, 1};
        QTest::newRow("QT_SCALE_FACTOR=2 on 1280x720: the fit is half")
            << QSize(640, 360) << "+-0" << QList<double>{0.5, 0.5, 0.5};
    }
    void zoom_steps()
    {
        QFETCH(QSize, available);
        QFETCH(QString, keys);
        QFETCH(QList<double>, factors);
        const QSize table(350, 425);
        const double fit = fitting_scale(table, available);
        Scale scale(fit, std::max(fit, largest_scale(table, available)));
        QCOMPARE(scale.initial(), fit);
        QList<double> seen;
        for (QChar key : keys) {
            if (key == u'+')
                scale.zoom_in();
            else if (key == u'-')
                scale.zoom_out();
            else
                scale.zoom_reset();
            seen << scale.factor();
        }
        QCOMPARE(seen, factors);
    }

    void centred_within_the_screen_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QPoint>("centre");
        QTest::addColumn<QRect>("placed");
        const QRect screen(0, 0, 800, 600);
        QTest::newRow("room all round") << QRect(0, 0, 200, 100) << QPoint(400, 300) << QRect(301, 251, 200, 100);
        QTest::newRow("pushed off the right edge")
            << QRect(0, 0, 200, 100) << QPoint(750, 300) << QRect(600, 251, 200, 100);
        QTest::newRow("pushed off the top") << QRect(0, 0, 200, 100) << QPoint(400, 10) << QRect(301, 0, 200, 100);
        QTest::newRow("larger than the screen: top-left wins")
            << QRect(0, 0, 900, 700) << QPoint(400, 300) << QRect(0, 0, 900, 700);
    }
    void centred_within_the_screen()
    {
        QFETCH(QRect, frame);
        QFETCH(QPoint, centre);
        QFETCH(QRect, placed);
        QCOMPARE(centred_within(frame, centre, QRect(0, 0, 800, 600)), placed);
    }

    // Layout size × factor = window size, for the table and a dialog over it; the fonts,
    // the style sheets' lines and the card picture follow; back at 1 nothing has drifted.
    void the_table_follows_the_factor_data()
    {
        QTest::addColumn<double>("factor");
        for (double f : {0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0, 3.0})
            QTest::addRow("%g", f) << f;
    }
    void the_table_follows_the_factor()
    {
        QFETCH(double, factor);
        TableFixture f;
        apply_scale(f.window.get(), factor);
        QCOMPARE(scale_of(f.stake_box()), factor);
        QCOMPARE(f.window->centralWidget()->size(), scaled_size(QSize(350, 405), factor));
        QCOMPARE(f.card_picture()->geometry(), scaled_rect(QRect(104, 56, 153, 201), factor));
        QCOMPARE(f.value_control(11)->geometry(), scaled_rect(QRect(240, 336, 73, 25), factor));
        QCOMPARE(f.announcement_label()->font().pointSizeF(), 20.25 * factor);
        QCOMPARE(f.stake_box()->font().pointSizeF(), 12 * factor);
        QVERIFY(f.stake_box()->font().bold());
        QVERIFY2(f.stake_button()->styleSheet().contains(QStringLiteral("border-radius: %1px").arg(qRound(4 * factor))),
                 qPrintable(f.stake_button()->styleSheet()));
        // The whole window: the table under a menu bar whose font grew alike.
        QCOMPARE(f.window->menuBar()->font().pointSizeF(), QApplication::font().pointSizeF() * factor);
        QCOMPARE(f.window->sizeHint().width(), f.window->centralWidget()->width());
        // A dialog of the table grows with it.
        QCOMPARE(f.message_window->size(), scaled_size(QSize(295, 95), factor));
        QCOMPARE(f.message_window->text_label()->font().pointSizeF(), 9.75 * factor);

        // The card is decoded at the pixels it is shown at: sharp, and nothing larger.
        const QPixmap card = f.card_picture()->picture();
        QCOMPARE(card.size(), f.card_picture()->size() * f.card_picture()->devicePixelRatioF());
        QVERIFY(!f.card_picture()->picture().isNull());
        // The cross over a missed card scales with its card.
        QCOMPARE(f.cross_line(0)->geometry(), scaled_rect(QRect(99, 59, 59, 75), factor));

        apply_scale(f.window.get(), 1);
        QCOMPARE(f.window->centralWidget()->size(), QSize(350, 405));
        QCOMPARE(f.card_picture()->geometry(), QRect(104, 56, 153, 201));
        QCOMPARE(f.announcement_label()->font().pointSizeF(), 20.25);
        QCOMPARE(f.message_window->size(), QSize(295, 95));
        QVERIFY(f.stake_button()->styleSheet().contains(QLatin1String("border-radius: 4px")));
    }

    void picture_variants_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("1") << 1.0 << "back.jpg";
        QTest::newRow("1.25: the next larger") << 1.25 << "back@1.5x.jpg";
        QTest::newRow("1.5") << 1.5 << "back@1.5x.jpg";
        QTest::newRow("1.75") << 1.75 << "back@2x.jpg";
        QTest::newRow("2") << 2.0 << "back@2x.jpg";
        QTest::newRow("2.5") << 2.5 << "back@3x.jpg";
        QTest::newRow("4: the largest there is") << 4.0 << "back@3x.jpg";
        QTest::newRow("below 1") << 0.5 << "back.jpg";
    }
    void picture_variants()
    {
        QFETCH(double, ratio);
        QFETCH(QString, chosen);
        const QString path = kGame + QStringLiteral("/Textures/cards/back.jpg");
        QCOMPARE(picture_variant(path, ratio).section(u'/', -1), chosen);
        // Decoded to exactly the pixels asked for, whichever variant was read.
        const QSize pixels(qRound(153 * ratio), qRound(201 * ratio));
        QCOMPARE(decode_picture(path, pixels).size(), pixels);
        QCOMPARE(decode_picture(path, pixels, ratio).size(), pixels);
    }

    void a_picture_without_variants_is_read_from_its_one_file()
    {
        QTemporaryDir dir;
        QImage image(20, 10, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString path = dir.filePath(QStringLiteral("only.jpg"));
        QVERIFY(image.save(path));
        QCOMPARE(picture_variant(path, 3), path);
        QCOMPARE(decode_picture(path, QSize(60, 30)).size(), QSize(60, 30));
        // Missing or broken: nothing, and no crash.
        QVERIFY(decode_picture(dir.filePath(QStringLiteral("none.jpg")), QSize(60, 30)).isNull());
        QFile broken(dir.filePath(QStringLiteral("broken.jpg")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a picture");
        broken.close();
        QVERIFY(decode_picture(broken.fileName(), QSize(60, 30)).isNull());
        QVERIFY(decode_picture(path, QSize()).isNull());
    }

    // Pixel lengths in a style sheet grow with the factor, whatever surrounds them; other
    // numbers stay as they are.
    void style_sheet_lengths_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<double>("factor");
        QTest::addColumn<QString>("scaled");
        QTest::newRow("whole") << "border: 1px solid #7d6f00; border-radius: 4px;" << 2.0
                               << "border: 2px solid #7d6f00; border-radius: 8px;";
        QTest::newRow("fraction") << "padding: 1.5px 12px" << 2.0 << "padding: 3px 24px";
        QTest::newRow("zero stays zero, a pixel stays a pixel")
            << "margin: 0px; border: 0.2px" << 1.25 << "margin: 0px; border: 1px";
        QTest::newRow("glued to a word") << "x2px" << 1.5 << "x3px";
        QTest::newRow("not lengths") << "a: 1.px; b: 3.5.px; c: 10 px; d: 5pt; #12ab34" << 2.0
                                     << "a: 1.px; b: 3.5.px; c: 10 px; d: 5pt; #12ab34";
        QTest::newRow("at the end") << "left: 7px" << 3.0 << "left: 21px";
    }
    void style_sheet_lengths()
    {
        QFETCH(QString, style);
        QFETCH(double, factor);
        QFETCH(QString, scaled);
        QWidget window;
        auto* label = new QLabel(&window);
        label->setStyleSheet(style);
        // Each factor starts from the style as built, never from the last one.
        apply_scale(&window, 3.5);
        apply_scale(&window, factor);
        QCOMPARE(label->styleSheet(), scaled);
    }

    // What a window places by hand is zoomed whether or not it has a name, in a window
    // and in a main window's central widget alike; the parts inside Qt's own widgets (a
    // scroll area's viewport) stay where their widget puts them.
    void controls_placed_by_hand_are_zoomed_named_or_not_data()
    {
        QTest::addColumn<bool>("in_main_window");
        QTest::addColumn<QString>("name");
        QTest::newRow("dialog, unnamed") << false << QString();
        QTest::newRow("dialog, named") << false << QStringLiteral("Label1");
        QTest::newRow("main window, unnamed") << true << QString();
    }
    void controls_placed_by_hand_are_zoomed_named_or_not()
    {
        QFETCH(bool, in_main_window);
        QFETCH(QString, name);
        QMainWindow main_window;
        QWidget dialog;
        QWidget* window = in_main_window ? static_cast<QWidget*>(&main_window) : &dialog;
        QWidget* container = window;
        if (in_main_window) {
            container = new QWidget;
            main_window.setCentralWidget(container);
        }
        auto* label = new QLabel(QStringLiteral("x"), container);
        label->setObjectName(name);
        label->setGeometry(10, 20, 30, 40);
        auto* area = new QScrollArea(container);
        area->setGeometry(40, 60, 100, 80);
        area->setWidget(new QLabel(QStringLiteral("credits")));
        window->resize(200, 200);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QRect viewport = area->viewport()->geometry();

        apply_scale(window, 1.5);
        QCOMPARE(label->geometry(), QRect(15, 30, 45, 60));
        QCOMPARE(area->geometry(), QRect(60, 90, 150, 120));
        // The scroll area gives its viewport the room it now has, as it did at 1.
        QCOMPARE(area->viewport()->geometry().topLeft(), viewport.topLeft());
        QVERIFY(area->viewport()->width() > viewport.width());
        apply_scale(window, 1);
        QCOMPARE(label->geometry(), QRect(10, 20, 30, 40));
        QCOMPARE(area->viewport()->geometry(), viewport);
    }

    // A picture read ahead is the one decode_picture() would read, taken once and only for
    // the same arguments; what nobody takes goes with the reader.
    void pictures_read_ahead_are_taken_once()
    {
        const QString back = kGame + QStringLiteral("/Textures/cards/back.jpg");
        const QString cloth = kGame + QStringLiteral("/Textures/images/back_1.jpg");
        const QString missing = kGame + QStringLiteral("/Textures/images/none.jpg");
        const QSize pixels(230, 302);
        const QImage expected = decode_picture(back, pixels);
        PicturesAhead ahead;
        ahead.read(back, pixels);
        ahead.read(missing, pixels);
        ahead.read(cloth, QSize(525, 608), 1.5);
        QCOMPARE(ahead.taken(), 0);
        // Another size or another ratio is read afresh.
        QCOMPARE(decode_picture(back, QSize(153, 201)).size(), QSize(153, 201));
        QCOMPARE(decode_picture(cloth, QSize(525, 608)).size(), QSize(525, 608));
        QCOMPARE(ahead.taken(), 0);
        QCOMPARE(decode_picture(back, pixels), expected);
        QCOMPARE(ahead.taken(), 1);
        QVERIFY(decode_picture(missing, pixels).isNull());
        QCOMPARE(ahead.taken(), 2);
        QCOMPARE(decode_picture(back, pixels), expected);
        QCOMPARE(ahead.taken(), 2);
        QCOMPARE(decode_picture(cloth, QSize(525, 608), 1.5).size(), QSize(525, 608));
        QCOMPARE(ahead.taken(), 3);
    }
    void a_reader_dropped_with_pictures_queued_stops()
    {
        const QString cloth = kGame + QStringLiteral("/Textures/images/back_0.jpg");
        for (int round = 0; round < 20; ++round) {
            PicturesAhead ahead;
            for (int i = 1; i <= 10; ++i)
                ahead.read(cloth, QSize(350 * i, 405 * i));
        }
        // And one that was never asked for anything.
        PicturesAhead idle;
        QCOMPARE(idle.taken(), 0);
    }

    // Every picture ships at its layout size and at 1.5, 2 and 3 times it.
    void pictures_ship_at_the_sizes_shown_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("layout");
        QTest::newRow("card back") << kGame + "/Textures/cards/back.jpg" << QSize(153, 201);
        QTest::newRow("a face") << kGame + "/Textures/cards/12_3.jpg" << QSize(153, 201);
        QTest::newRow("a cloth") << kGame + "/Textures/images/back_2.jpg" << QSize(350, 405);
        QTest::newRow("a start picture") << kGame + "/Textures/images/logo_1.jpg" << QSize(496, 368);
        QTest::newRow("the title logo") << ":/logo.png" << QSize(298, 238);
    }
    void pictures_ship_at_the_sizes_shown()
    {
        QFETCH(QString, path);
        QFETCH(QSize, layout);
        const auto program = make_test_program(1); // registers the compiled-in pictures
        for (double ratio : kPictureRatios) {
            const QString variant = picture_variant(path, ratio);
            QVERIFY2(ratio == 1 || variant != path, qPrintable(variant));
            QCOMPARE(QImageReader(variant).size(), scaled_size(layout, ratio));
        }
    }

    // The keys zoom every window live, wherever the focus is, and type nothing.
    void zoom_keys_in_the_running_program()
    {
        BoxAnswerer boxes;
        const auto program = make_test_program(5);
        program->start();
        Scale& scale = program->scale();
        QCOMPARE(scale.factor(), 1.0);
        QSignalSpy changed(&scale, &Scale::changed);
        StartWindow* start = program->start_window();
        QCOMPARE(start->size(), QSize(496, 368));
        QCOMPARE(start->logo()->pixmap().size(), QSize(298, 238) * start->devicePixelRatioF());

        QLineEdit* name = start->name_box();
        name->setText(QStringLiteral("Вася"));
        QTest::keyClick(name, Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(scale.factor(), 1.25);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toDouble(), 1.25);
        QCOMPARE(start->size(), QSize(620, 460));
        QCOMPARE(name->text(), QStringLiteral("Вася"));
        QCOMPARE(name->font().pointSizeF(), 14.25 * 1.25);
        // Message boxes, made when needed, take the factor from the application.
        QCOMPARE(QApplication::font("QMessageBox").pointSizeF(), QApplication::font().pointSizeF() * 1.25);
        // The title logo is read again for the new size.
        QCOMPARE(start->logo()->pixmap().size(), QSize(373, 298) * start->devicePixelRatioF());
        // Windows not shown yet follow as well.
        QCOMPARE(program->table_window()->centralWidget()->size(), QSize(438, 506));

        QTest::keyClick(name, Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(scale.factor(), 1.0);
        QCOMPARE(start->size(), QSize(496, 368));
        // Down to half the layout, and no further.
        for (double factor : {0.75, 0.5, 0.5}) {
            QTest::keyClick(name, Qt::Key_Minus, Qt::ControlModifier);
            QCOMPARE(scale.factor(), factor);
        }
        QCOMPARE(changed.count(), 4);
        QCOMPARE(start->size(), QSize(248, 184));
        QTest::keyClick(name, Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(scale.factor(), 1.0);
        QCOMPARE(start->size(), QSize(496, 368));

        // On the table, with the stake box focused.
        start->start_button()->click();
        QVERIFY(QTest::qWaitForWindowExposed(program->table_window()));
        QLineEdit* stake = program->table_window()->findChild<QLineEdit*>(QStringLiteral("txt_rate"));
        stake->setText(QStringLiteral("15"));
        QTest::keyClick(stake, Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(scale.factor(), 1.25);
        QCOMPARE(stake->text(), QStringLiteral("15"));
        QCOMPARE(program->table_window()->centralWidget()->size(), QSize(438, 506));
        QTest::keyClick(stake, Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(scale.factor(), scale.initial());
        QCOMPARE(stake->text(), QStringLiteral("15"));
        // A plain 0 is still a digit of the stake.
        QTest::keyClick(stake, Qt::Key_0);
        QCOMPARE(stake->text(), QStringLiteral("150"));
        QCOMPARE(scale.factor(), 1.0);
    }

    // However far one zooms, the table stays on a small screen, and a window open over
    // it stays centred on it.
    void windows_stay_inside_a_small_screen()
    {
        BoxAnswerer boxes;
        const auto program = make_test_program(5);
        program->start();
        program->start_window()->start_button()->click();
        TableWindow* table = program->table_window();
        QVERIFY(QTest::qWaitForWindowExposed(table));
        const QRect screen = table->screen()->availableGeometry();
        QCOMPARE(screen.size(), QSize(1024, 640));
        TopTenWindow* top_ten = program->top_ten_window();
        top_ten->show();
        QVERIFY(QTest::qWaitForWindowExposed(top_ten));
        for (int i = 0; i < 12; ++i)
            QTest::keyClick(table->findChild<QLineEdit*>(QStringLiteral("txt_rate")), Qt::Key_Equal,
                            Qt::ControlModifier);
        const double reached = program->scale().factor();
        QVERIFY(reached > 1);
        QCOMPARE(reached, largest_scale(QSize(350, 425), screen.size()));
        QVERIFY2(screen.contains(table->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                         .arg(table->x())
                                                                         .arg(table->y())
                                                                         .arg(table->width())
                                                                         .arg(table->height())));
        QCOMPARE(top_ten->size(), scaled_size(QSize(384, 340), reached));
        QVERIFY((top_ten->frameGeometry().center() - table->frameGeometry().center()).manhattanLength() <= 2);
        top_ten->hide();
    }
};

// The offscreen platform shows one small screen, set up before the application starts.
int main(int argc, char** argv)
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 1024, "height": 640,
                   "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    QApplication app(argc, argv);
    TestScale test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_scale.moc"
