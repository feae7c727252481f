// The rules window and the authors window: their layout, the exact rules text, what
// "Тыц" does, what closes them and what does not, and how the table's menu opens them.
// Set FORTAKLYA_GRAB_DIR to keep pictures of both windows.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <optional>

#include "audio/sound.h"
#include "help/authors_window.h"
#include "help/rules_window.h"
#include "records/online_records.h"
#include "shell/fonts.h"
#include "shell/program.h"
#include "shell/start_window.h"
#include "support/requirements.h"
#include "support/test_program.h"
#include "table/table_window.h"
#include "ui/commands.h"
#include "ui/translation.h"

using namespace fortaklya;
using fortaklya::testing::hear_records_failures;
using fortaklya::testing::make_test_program;

namespace {

const QStringList kRulesLines{
    QStringLiteral("Правила игры очень просты: "),
    QStringLiteral("Карты с колоды (48 карт) вытаскиваются по одной. Перед этим нужно угадать значение карты "
                   "(двойка, тройка,..., король)"),
    QStringLiteral("Угадать нужно с 13 попыток, иначе проиграете и отдадите свой ход. "),
    QStringLiteral("Вы продолжаете держать банк (тянуть карты), пока угадываете. "),
    QStringLiteral(" Если колода заканчивается, ее перемешивают. "),
    QStringLiteral("Игра не имеет конца, но вы можете установить новый рекорд."),
};

// The rules as the label shows them: a line each, the blanks at the lines' ends not drawn.
QString shown_rules()
{
    QStringList lines;
    for (const QString& line : kRulesLines)
        lines << line.trimmed();
    return lines.join(u'\n');
}

// Runs a modal window's exec() while `inside` acts on it once it shows; false when the
// window's own loop did not end by itself (it is then ended here, so the test goes on).
bool exec_with(QDialog& window, const std::function<void()>& inside)
{
    QTimer::singleShot(0, &window, [&] {
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        inside();
    });
    bool ended_by_itself = true;
    QTimer rescue;
    rescue.setSingleShot(true);
    QObject::connect(&rescue, &QTimer::timeout, &window, [&] {
        ended_by_itself = false;
        window.done(QDialog::Rejected);
    });
    rescue.start(5000);
    window.exec();
    return ended_by_itself;
}

// A label's text, laid out as shown, fits inside the label.
void check_fits(QLabel* label)
{
    const QRect needed = label->fontMetrics().boundingRect(label->contentsRect(),
                                                           int(label->alignment()) | Qt::TextWordWrap, label->text());
    QVERIFY2(label->contentsRect().contains(needed), qPrintable(QStringLiteral("%1 needs %2x%3, has %4x%5")
                                                                    .arg(label->objectName())
                                                                    .arg(needed.width())
                                                                    .arg(needed.height())
                                                                    .arg(label->contentsRect().width())
                                                                    .arg(label->contentsRect().height())));
}

void keep_picture(QWidget& window, const char* name)
{
    const QString dir = qEnvironmentVariable("FORTAKLYA_GRAB_DIR");
    if (!dir.isEmpty())
        window.grab().save(QDir(dir).filePath(QString::fromLatin1(name)));
}

} // namespace

class TestHelpWindows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { install_font_substitutions(); }

    void layout_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry"); // pixels, at 15 twips each
        QTest::addColumn<QString>("family");
        QTest::addColumn<double>("points");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QString>("text");

        const QString casual = QStringLiteral("Comic Sans MS");
        QTest::newRow("rules heading") << "Form5"
                                       << "Label1" << QRect(192, 8, 137, 33) << casual << 15.75 << true
                                       << int(Qt::AlignHCenter) << "Правила:";
        // The rules' body lies in a layout, which sizes it, in a plain face.
        QTest::newRow("rules text") << "Form5"
                                    << "Label2" << QRect() << QStringLiteral("DejaVu Sans") << 9.75 << false
                                    << int(Qt::AlignLeft) << QString();
        QTest::newRow("rules button") << "Form5"
                                      << "Command1" << QRect(224, 584, 65, 25) << casual << 12.0 << true << 0 << "Тыц";
        // The credits lie in a scroll area, which sizes them.
        QTest::newRow("credits") << "Form7"
                                 << "Label1" << QRect() << casual << 12.0 << false << int(Qt::AlignLeft) << QString();
        QTest::newRow("authors button") << "Form7"
                                        << "Command1" << QRect(187, 384, 65, 25) << casual << 12.0 << true << 0
                                        << "Тыц";
    }

    void layout()
    {
        QFETCH(QString, window);
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, family);
        QFETCH(double, points);
        QFETCH(bool, bold);
        QFETCH(int, alignment);
        QFETCH(QString, text);
        RulesWindow rules_window;
        AuthorsWindow authors_window;
        QWidget* owner = window == QLatin1String("Form5") ? static_cast<QWidget*>(&rules_window) : &authors_window;
        QCOMPARE(owner->objectName(), window);
        auto* widget = owner->findChild<QWidget*>(name);
        QVERIFY2(widget, qPrintable(name));
        if (!geometry.isNull())
            QCOMPARE(widget->geometry(), geometry);
        QCOMPARE(widget->font().family(), family);
        QCOMPARE(widget->font().pointSizeF(), points);
        QCOMPARE(widget->font().bold(), bold);
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            QCOMPARE(int(label->alignment() & Qt::AlignHorizontal_Mask), alignment);
            // The default look: opaque, on the window's background, in the system's text colour.
            QVERIFY(label->autoFillBackground());
            QCOMPARE(label->backgroundRole(), QPalette::Window);
            QCOMPARE(label->foregroundRole(), QPalette::WindowText);
            QVERIFY(label->styleSheet().isEmpty());
            // The long texts wrap at the label's width.
            QCOMPARE(label->wordWrap(), text.isEmpty());
        }
        if (!text.isEmpty())
            QCOMPARE(widget->property("text").toString(), text);
    }

    void windows_are_fixed_and_modal_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QSize>("client");
        QTest::addColumn<bool>("close_box");
        QTest::newRow("rules") << "Form5" << QSize(513, 617) << true;
        QTest::newRow("authors") << "Form7" << QSize(440, 416) << false;
    }

    void windows_are_fixed_and_modal()
    {
        QFETCH(QString, window);
        QFETCH(QSize, client);
        QFETCH(bool, close_box);
        RulesWindow rules_window;
        AuthorsWindow authors_window;
        QDialog* dialog = window == QLatin1String("Form5") ? static_cast<QDialog*>(&rules_window) : &authors_window;
        QCOMPARE(dialog->minimumSize(), client);
        QCOMPARE(dialog->maximumSize(), client);
        QVERIFY(dialog->isModal());
        const Qt::WindowFlags flags = dialog->windowFlags();
        QVERIFY(flags & Qt::CustomizeWindowHint);
        QVERIFY(flags & Qt::WindowTitleHint);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(bool(flags & Qt::WindowCloseButtonHint), close_box);
        QCOMPARE(bool(flags & Qt::WindowSystemMenuHint), close_box);
    }

    void rules_text_is_exact()
    {
        RulesWindow rules_window;
        rules_window.load();
        const QString expected = kRulesLines.join(QStringLiteral("\r\n"));
        const QString text = rules_window.rules_text();
        // Character by character, so a lost trailing blank or a stray break shows where.
        QCOMPARE(text.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i)
            QVERIFY2(text[i] == expected[i], qPrintable(QStringLiteral("at %1: U+%2 instead of U+%3")
                                                            .arg(i)
                                                            .arg(text[i].unicode(), 4, 16, QLatin1Char('0'))
                                                            .arg(expected[i].unicode(), 4, 16, QLatin1Char('0'))));
        QCOMPARE(rules_window.property("rulesText").toString(), expected);
        // Shown with Qt's line break, six lines, without the blanks at their ends.
        QCOMPARE(rules_window.rules_label()->text(), shown_rules());

        rules_window.load();
        QCOMPARE(rules_window.rules_text(), expected);
        QCOMPARE(rules_window.rules_label()->text(), shown_rules());
    }

    // Under the rules, in plain words: the stake, both turns, then the keys as a list, each
    // key one that the table answers; the rules above are left as they are. One block
    // follows right under the other, and all of them end above «Тыц».
    void how_to_play_follows_the_rules()
    {
        RulesWindow rules_window;
        rules_window.load();
        rules_window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rules_window));
        QLabel* how = rules_window.how_to_play_label();
        const QList<QLabel*> keys = rules_window.key_labels();
        for (const char* words : {"Ставка", "Ход бота", "Ваш ход", "13"})
            QVERIFY2(how->text().contains(QString::fromUtf8(words)), words);
        // A list, an item a key, in the order the table of commands gives.
        QStringList items;
        for (QLabel* key : keys)
            items << key->text();
        QCOMPARE(items, keys_told() + command_keys_told());
        for (const char* words : {"Enter", "Esc", "F1", "Ctrl+X"})
            QVERIFY2(!items.filter(QString::fromUtf8(words)).isEmpty(), words);
        QVERIFY(how->accessibleName().isEmpty());
        QCOMPARE(rules_window.rules_label()->text(), shown_rules());

        const QRect rules = rules_window.rules_label()->geometry();
        QVERIFY(how->geometry().top() >= rules.bottom());
        // No gap beyond a line's height between the blocks, nor between the items.
        const int line = rules_window.rules_label()->fontMetrics().height();
        QVERIFY2(
            how->geometry().top() - rules.bottom() < 3 * line,
            qPrintable(
                QStringLiteral("%1 px between the rules and how to play").arg(how->geometry().top() - rules.bottom())));
        const int keys_top = keys.first()->mapTo(rules_window.body(), QPoint()).y();
        QVERIFY(keys_top >= how->geometry().bottom());
        QVERIFY(keys_top - how->geometry().bottom() < 3 * line);
        int keys_bottom = 0;
        for (QLabel* key : keys)
            keys_bottom = std::max(keys_bottom, key->mapTo(&rules_window, QPoint(0, key->height())).y());
        const QPoint keys_end(0, keys_bottom);
        QVERIFY(keys_end.y() < rules_window.close_button()->geometry().top());
        // Each block as tall as its text needs, not cut.
        QList<QLabel*> blocks{rules_window.rules_label(), how};
        blocks += keys;
        for (QLabel* label : blocks)
            QVERIFY2(label->height() >= label->heightForWidth(label->width()),
                     qPrintable(QStringLiteral("%1: %2 high, needs %3")
                                    .arg(label->objectName())
                                    .arg(label->height())
                                    .arg(label->heightForWidth(label->width()))));
        // Nor a large empty stretch at the foot: the text fills most of the window.
        QVERIFY2(rules_window.close_button()->geometry().top() - keys_end.y() < 6 * line,
                 qPrintable(QStringLiteral("%1 px empty above «Тыц»")
                                .arg(rules_window.close_button()->geometry().top() - keys_end.y())));
    }

    // The credits are the game's own: who made it and under which licence, then each font
    // and library with its licence; loading again gives the same text.
    void credits_name_makers_licence_fonts_and_libraries()
    {
        AuthorsWindow authors_window;
        authors_window.load();
        const QString text = authors_window.credits_text();
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        QVERIFY(text.contains(QStringLiteral("разработчики «Фортакли»")));
        QVERIFY(text.contains(QStringLiteral("The Fortaklya developers")));
        QVERIFY(text.contains(QStringLiteral("лицензии MIT")));
        // Every font and library is named with its licence, after a dash.
        const QStringList used = lines.filter(QStringLiteral(" — "));
        QVERIFY(used.size() >= 9);
        for (const QString& line : used)
            QVERIFY2(!line.section(QStringLiteral(" — "), -1).trimmed().isEmpty(), qPrintable(line));
        for (const QString& line : lines)
            QVERIFY(!line.contains(u'\n') && !line.contains(u'\r'));
        QCOMPARE(authors_window.credits_label()->text(), lines.join(u'\n'));
        authors_window.load();
        QCOMPARE(authors_window.credits_text(), text);
    }

    // Every font the game asks for in place of the layouts' fonts is credited.
    void credits_name_every_font()
    {
        AuthorsWindow authors_window;
        authors_window.load();
        QStringList fonts;
        for (const char* family : {"Comic Sans MS", "Arial Narrow", "Arial", "MS Sans Serif", "Arial Black"})
            fonts += QFont::substitutes(QString::fromLatin1(family));
        QVERIFY(fonts.size() >= 5);
        for (const QString& font : fonts)
            QVERIFY2(authors_window.credits_text().contains(font, Qt::CaseInsensitive), qPrintable(font));
    }

    // Every library the game's files link (besides the C and C++ runtime) is credited: a
    // library linked tomorrow without a line here fails this.
    void credits_name_every_library_linked_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("game") << QStringLiteral(FORTAKLYA_TEST_GAME_DIR "/fortaklya");
        QTest::newRow("sound module") << QStringLiteral(FORTAKLYA_TEST_GAME_DIR "/libfortaklya-sound.so");
        QTest::newRow("network module") << QStringLiteral(FORTAKLYA_TEST_GAME_DIR "/libfortaklya-network.so");
        QTest::newRow("records server") << QStringLiteral(FORTAKLYA_TEST_BINARY_DIR "/server/fortaklya-records");
    }
    void credits_name_every_library_linked()
    {
        QFETCH(QString, file);
        FORTAKLYA_NEEDS("programs", fortaklya::testing::missing_programs({QStringLiteral("readelf")}));
        if (!QFile::exists(file))
            QSKIP("not built here");
        QProcess readelf;
        readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), QStringLiteral("-W"), file});
        QVERIFY(readelf.waitForFinished(15000));
        QCOMPARE(readelf.exitCode(), 0);
        const QString dynamic = QString::fromLocal8Bit(readelf.readAllStandardOutput());
        static const QRegularExpression needed(QStringLiteral("\\(NEEDED\\)\\s+Shared library: \\[([^\\]]+)\\]"));
        // The libraries' file names, and the names they go by in the credits.
        const QList<std::pair<QString, QString>> credited{
            {QStringLiteral("libQt6"), QStringLiteral("Qt 6")},
            {QStringLiteral("libmpg123."), QStringLiteral("libmpg123")},
            {QStringLiteral("libxcb."), QStringLiteral("libxcb")},
            {QStringLiteral("libsqlite3."), QStringLiteral("SQLite")},
            {QStringLiteral("libmicrohttpd."), QStringLiteral("libmicrohttpd")},
            {QStringLiteral("libpq."), QStringLiteral("libpq")},
            {QStringLiteral("libprometheus-cpp-core."), QStringLiteral("prometheus-cpp")},
        };
        QStringList runtime{QStringLiteral("libc."), QStringLiteral("libm."), QStringLiteral("libstdc++."),
                            QStringLiteral("libgcc_s."), QStringLiteral("ld-linux")};
#ifdef __SANITIZE_ADDRESS__
        // A sanitizer build links the sanitizers' runtimes, the compiler's like libgcc_s.
        runtime << QStringLiteral("libasan.") << QStringLiteral("libubsan.");
#endif
        AuthorsWindow authors_window;
        authors_window.load();
        int seen = 0;
        for (auto match = needed.globalMatch(dynamic); match.hasNext(); ++seen) {
            const QString library = match.next().captured(1);
            if (std::any_of(runtime.begin(), runtime.end(), [&](const QString& r) { return library.startsWith(r); }))
                continue;
            const auto name = std::find_if(credited.begin(), credited.end(),
                                           [&](const auto& c) { return library.startsWith(c.first); });
            QVERIFY2(name != credited.end(), qPrintable(library + QStringLiteral(" is linked but not credited")));
            QVERIFY2(authors_window.credits_text().contains(name->second), qPrintable(name->second));
        }
        QVERIFY(seen > 0);
    }

    // Longer than the window, the credits scroll up and down, never sideways.
    void credits_scroll()
    {
        AuthorsWindow authors_window;
        authors_window.load();
        authors_window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&authors_window));
        QScrollArea* area = authors_window.credits_area();
        QCOMPARE(area->widget()->width(), area->viewport()->width());
        QCOMPARE(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QVERIFY(area->widget()->isAncestorOf(authors_window.credits_label()));
        QVERIFY(area->geometry().bottom() < authors_window.close_button()->geometry().top());
        QVERIFY(!area->accessibleName().isEmpty());
    }

    // Measured in the font that stands in for Comic Sans: Comfortaa.
    void texts_fit_their_labels_data()
    {
        QTest::addColumn<bool>("english");
        QTest::newRow("Russian") << false;
        QTest::newRow("English") << true;
    }
    void texts_fit_their_labels()
    {
        QFETCH(bool, english);
        FORTAKLYA_NEEDS(
            "fonts", fortaklya::testing::missing_fonts({QStringLiteral("Comfortaa"), QStringLiteral("DejaVu Sans")}));
        std::optional<Translations> translations;
        if (english)
            translations.emplace(Language::english);
        RulesWindow rules_window;
        AuthorsWindow authors_window;
        rules_window.load();
        authors_window.load();
        rules_window.show();
        authors_window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rules_window));
        QVERIFY(QTest::qWaitForWindowExposed(&authors_window));
        keep_picture(rules_window, english ? "rules-en.png" : "rules.png");
        keep_picture(authors_window, english ? "authors-en.png" : "authors.png");
        QList<QLabel*> labels{rules_window.title_label(), rules_window.rules_label(), rules_window.how_to_play_label(),
                              authors_window.credits_label()};
        labels += rules_window.key_labels();
        for (QLabel* label : labels)
            check_fits(label);
        // The last of the keys ends above «Тыц».
        for (QLabel* key : rules_window.key_labels())
            QVERIFY(key->mapTo(&rules_window, QPoint(0, key->height())).y() < rules_window.close_button()->y());

        for (QPushButton* button : {rules_window.close_button(), authors_window.close_button()})
            QVERIFY(button->fontMetrics().horizontalAdvance(button->text()) < button->width() - 8);
    }

    void tyts_plays_the_button_and_ends_the_window_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("rules") << "Form5";
        QTest::newRow("authors") << "Form7";
    }

    void tyts_plays_the_button_and_ends_the_window()
    {
        QFETCH(QString, window);
        RulesWindow rules_window;
        AuthorsWindow authors_window;
        QStringList played;
        connect(&rules_window, &RulesWindow::effect_requested, this, [&](Effect effect) {
            // The sound comes before the window goes.
            QVERIFY(rules_window.isVisible());
            played << effect_file(effect);
        });
        connect(&authors_window, &AuthorsWindow::effect_requested, this, [&](Effect effect) {
            QVERIFY(authors_window.isVisible());
            played << effect_file(effect);
        });
        QDialog* dialog = window == QLatin1String("Form5") ? static_cast<QDialog*>(&rules_window) : &authors_window;
        auto* button = dialog->findChild<QPushButton*>(QStringLiteral("Command1"));
        QVERIFY(button);
        QVERIFY(exec_with(*dialog, [&] { button->click(); }));
        QVERIFY(!dialog->isVisible());
        QCOMPARE(played, QStringList{QStringLiteral("sounds/button.wav")});
    }

    void rules_close_box_closes_silently()
    {
        RulesWindow rules_window;
        QStringList played;
        connect(&rules_window, &RulesWindow::effect_requested, this,
                [&](Effect effect) { played << effect_file(effect); });
        QVERIFY(exec_with(rules_window, [&] { QVERIFY(rules_window.close()); }));
        QVERIFY(!rules_window.isVisible());
        QVERIFY(played.isEmpty());
    }

    // Escape puts either window away, in both languages: the rules as their close box
    // does, the credits (which have no close box) as their button does, with its sound.
    void escape_puts_a_help_window_away_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QStringList>("sounds");
        const QStringList none;
        const QStringList button{QStringLiteral("sounds/button.wav")};
        QTest::newRow("rules") << "Form5" << false << none;
        QTest::newRow("credits") << "Form7" << false << button;
        QTest::newRow("rules, English") << "Form5" << true << none;
        QTest::newRow("credits, English") << "Form7" << true << button;
    }
    void escape_puts_a_help_window_away()
    {
        QFETCH(QString, window);
        QFETCH(bool, english);
        QFETCH(QStringList, sounds);
        std::optional<Translations> translations;
        if (english)
            translations.emplace(Language::english);
        RulesWindow rules_window;
        AuthorsWindow authors_window;
        QStringList played;
        connect(&rules_window, &RulesWindow::effect_requested, this,
                [&](Effect effect) { played << effect_file(effect); });
        connect(&authors_window, &AuthorsWindow::effect_requested, this,
                [&](Effect effect) { played << effect_file(effect); });
        QDialog* dialog = window == QLatin1String("Form5") ? static_cast<QDialog*>(&rules_window) : &authors_window;
        QVERIFY(exec_with(*dialog, [&] { QTest::keyClick(dialog, Qt::Key_Escape); }));
        QVERIFY(!dialog->isVisible());
        QCOMPARE(played, sounds);
    }

    // What a window manager's close asks of the credits does what their button does.
    void a_close_request_puts_the_authors_away_by_their_button()
    {
        AuthorsWindow authors_window;
        QStringList played;
        connect(&authors_window, &AuthorsWindow::effect_requested, this,
                [&](Effect effect) { played << effect_file(effect); });
        QVERIFY(exec_with(authors_window, [&] { authors_window.close(); }));
        QVERIFY(!authors_window.isVisible());
        QCOMPARE(authors_window.result(), int(QDialog::Accepted));
        QCOMPARE(played, QStringList{QStringLiteral("sounds/button.wav")});
    }

    // From the table's menu: the menu click, the window over the table, "Тыц" through the
    // program's sound, and the same rules at the second opening.
    void the_table_menu_opens_them_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("window");
        QTest::newRow("Подмога") << "Rules"
                                 << "Form5";
        QTest::newRow("Разрабы") << "Autors"
                                 << "Form7";
    }

    void the_table_menu_opens_them()
    {
        QFETCH(QString, action);
        QFETCH(QString, window);
        auto program = make_test_program(5);
        hear_records_failures(*program);
        program->start();
        program->start_window()->start_button()->click();
        QVERIFY(QTest::qWaitForWindowExposed(program->table_window()));

        QStringList effects;
        connect(&program->sound(), &Sound::requested, [&effects](const QString& path, bool) { effects << path; });
        auto* item = program->table_window()->findChild<QAction*>(action);
        QVERIFY(item);
        QDialog* dialog = window == QLatin1String("Form5") ? static_cast<QDialog*>(program->rules_window())
                                                           : program->authors_window();
        auto* label = dialog->findChild<QLabel*>(window == QLatin1String("Form5") ? QStringLiteral("Label2")
                                                                                  : QStringLiteral("Label1"));
        QVERIFY(label);

        QStringList seen;
        for (int opening = 0; opening < 2; ++opening) {
            bool shown_over_table = false;
            QTimer::singleShot(0, dialog, [&] {
                QVERIFY(QTest::qWaitForWindowExposed(dialog));
                seen << label->text();
                const QPoint offset =
                    dialog->frameGeometry().center() - program->table_window()->frameGeometry().center();
                shown_over_table = offset.manhattanLength() <= 4;
                dialog->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
            });
            // The window opens and the trigger returns; its button is pressed from the loop.
            item->trigger();
            QTRY_VERIFY(!dialog->isVisible());
            QVERIFY(shown_over_table);
        }
        const QString button = QStringLiteral(FORTAKLYA_TEST_GAME_DIR) + QStringLiteral("/sounds/button.wav");
        QCOMPARE(effects, QStringList(4, button));
        QCOMPARE(seen.size(), 2);
        QVERIFY(!seen[0].isEmpty());
        QCOMPARE(seen[1], seen[0]);
        if (window == QLatin1String("Form5"))
            QCOMPARE(seen[0], shown_rules());
    }

    // Over a help window the table gets no keys; its Ctrl+X still quits, once, and only
    // over the table: the start window's name box keeps Ctrl+X for cutting.
    void ctrl_x_over_a_help_window_quits_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("rules") << "Rules";
        QTest::newRow("authors") << "Autors";
    }

    void ctrl_x_over_a_help_window_quits()
    {
        QFETCH(QString, action);
        auto program = make_test_program(5);
        int ended = 0;
        QObject::connect(program.get(), &Program::ended, [&ended] { ++ended; });
        hear_records_failures(*program);
        program->start();
        QTest::keyClick(program->start_window(), Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(ended, 0);
        program->start_window()->start_button()->click();
        QVERIFY(QTest::qWaitForWindowExposed(program->table_window()));

        QDialog* dialog = action == QLatin1String("Rules") ? static_cast<QDialog*>(program->rules_window())
                                                           : program->authors_window();
        QTimer::singleShot(0, dialog, [&] {
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : dialog;
            QTest::keyClick(target, Qt::Key_X, Qt::ControlModifier);
            QTest::keyClick(target, Qt::Key_X, Qt::ControlModifier);
        });
        QTimer rescue; // should the keys not quit, the window still ends and the test fails
        rescue.setSingleShot(true);
        connect(&rescue, &QTimer::timeout, dialog, [dialog] { dialog->done(QDialog::Rejected); });
        rescue.start(5000);
        // The window opens over the table and the trigger returns; the keys come from the loop.
        program->table_window()->findChild<QAction*>(action)->trigger();
        QTRY_COMPARE(ended, 1);
        QVERIFY(!dialog->isVisible());
        QVERIFY(!program->table_window()->isVisible());
    }
};

QTEST_MAIN(TestHelpWindows)
#include "test_help_windows.moc"
