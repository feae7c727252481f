// The game in the player's language: which translators the locale installs, every text of
// every window in English under an English locale, and the Russian texts as they have
// always been under any other.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

#include "help/authors_window.h"
#include "help/rules_window.h"
#include "records/records_text_window.h"
#include "records/top_ten_window.h"
#include "shell/program.h"
#include "shell/start_window.h"
#include "support/test_program.h"
#include "table/card_pictures.h"
#include "table/message_window.h"
#include "table/table_window.h"
#include "ui/texts.h"
#include "ui/translation.h"

using namespace fortaklya;
using fortaklya::testing::make_test_program;

namespace {

// These names match by index the values given to LocaleEnvironment. For example, {"",
// "en_US.UTF-8", "", "ru_RU.UTF-8"} sets LC_ALL and LANG and unsets LANGUAGE and LC_MESSAGES.
const char* const kLocaleVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

// Sets the locale variables of this process (an empty value unsets one) and puts them back.
class LocaleEnvironment {
public:
    // values.value(i) gives an empty string past the end of a short list, so the missing variables
    // are unset.
    explicit LocaleEnvironment(const QStringList& values)
    {
        for (int i = 0; i < 4; ++i) {
            // The old value is saved before it is overwritten.
            saved_ << qEnvironmentVariable(kLocaleVariables[i]);
            set(kLocaleVariables[i], values.value(i));
        }
    }
    // Saved values are restored. A variable that was unset or empty ends up unset, because an
    // empty saved value unsets it.
    ~LocaleEnvironment()
    {
        for (int i = 0; i < 4; ++i)
            set(kLocaleVariables[i], saved_[i]);
    }

private:
    static void set(const char* name, const QString& value)
    {
        // An empty value unsets the variable instead of setting it to an empty string.
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value.toUtf8());
    }
    QStringList saved_;
};

// Every text a window shows or tells a screen reader: titles, captions, box contents,
// tooltips, accessible names and descriptions, its menus and their items.
QStringList texts_of(QWidget* window)
{
    // Each entry reads "objectName kind: text", and find() looks entries up by that prefix. An
    // object with no name gives an entry that starts with a space.
    QStringList texts;
    auto add = [&texts](const QObject* owner, const char* what, const QString& text) {
        // Empty texts are skipped, so only text that is actually shown is checked.
        if (!text.isEmpty())
            texts << QStringLiteral("%1 %2: %3").arg(owner->objectName(), QLatin1String(what), text);
    };
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    // The window itself is put first, so its title is listed before its children's texts.
    widgets.prepend(window);
    for (QWidget* w : widgets) {
        add(w, "title", w->windowTitle());
        add(w, "tooltip", w->toolTip());
        add(w, "accessible name", w->accessibleName());
        add(w, "accessible description", w->accessibleDescription());
        add(w, "status tip", w->statusTip());
        add(w, "what's this", w->whatsThis());
        if (auto* label = qobject_cast<QLabel*>(w))
            add(w, "text", label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            add(w, "text", button->text());
        if (auto* box = qobject_cast<QLineEdit*>(w)) {
            add(w, "text", box->text());
            add(w, "placeholder", box->placeholderText());
        }
        if (auto* box = qobject_cast<QPlainTextEdit*>(w))
            add(w, "text", box->toPlainText());
        if (auto* menu = qobject_cast<QMenu*>(w))
            add(w, "menu", QString(menu->title()).remove(u'&'));
        // Actions are listed under their own objectName, not under the widget that holds them.
        for (const QAction* action : w->actions()) {
            add(action, "item", QString(action->text()).remove(u'&'));
            add(action, "item tooltip", action->toolTip());
            add(action, "item status tip", action->statusTip());
        }
    }
    return texts;
}

QStringList cyrillic_in(const QStringList& texts)
{
    // The Cyrillic block, U+0400 to U+04FF. The pattern is static, so it is built once.
    static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    QStringList found;
    for (const QString& text : texts)
        if (text.contains(cyrillic))
            found << text;
    return found;
}

QMessageBox* open_message_box()
{
    // Returns the first visible QMessageBox among the top-level windows, or null if none is
    // visible.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            return box;
    return nullptr;
}

// The program seated at the table under the name "Tester", every window opened once: the
// texts of each, as it showed them.
QMap<QString, QStringList> every_window_s_texts()
{
    // On any timeout an empty map is returned, and the callers' comparisons of keys and texts then
    // fail.
    QMap<QString, QStringList> shown;
    auto program = make_test_program(3);
    shown[QStringLiteral("start")] = texts_of(program->start_window());
    program->start_window()->name_box()->setText(QStringLiteral("Tester"));
    // Command1 is the start window's "Поехали!" button, so this click seats Tester at the table.
    program->start_window()->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    TableWindow* table = program->table_window();
    if (!QTest::qWaitForWindowExposed(table))
        return {};
    shown[QStringLiteral("table")] = texts_of(table);

    // A stake of nothing is refused with a message.
    table->findChild<QLineEdit*>(QStringLiteral("txt_rate"))->setText(QStringLiteral("0"));
    table->findChild<QPushButton*>(QStringLiteral("cmd_rate_accept"))->click();
    // Every wait is checked, so a window that never opens ends the walk instead of recording empty
    // texts.
    if (!QTest::qWaitFor([&] { return program->message_window()->isVisible(); }))
        return {};
    shown[QStringLiteral("message")] = texts_of(program->message_window());
    program->message_window()->findChild<QPushButton*>(QStringLiteral("cmd_ok"))->click();

    // The top ten, from a server nobody listens on: it says so in a box.
    table->findChild<QAction*>(QStringLiteral("ten"))->trigger();
    if (!QTest::qWaitFor([] { return open_message_box() != nullptr; }))
        return {};
    shown[QStringLiteral("box")] = texts_of(open_message_box());
    // The box is accepted before the top ten window's texts are read.
    open_message_box()->accept();
    shown[QStringLiteral("top ten")] = texts_of(program->top_ten_window());
    // The records text window is read only after this click on the top ten window's Command1.
    program->top_ten_window()->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    shown[QStringLiteral("records text")] = texts_of(program->records_text_window());

    table->findChild<QAction*>(QStringLiteral("Rules"))->trigger();
    shown[QStringLiteral("rules")] = texts_of(program->rules_window());
    program->rules_window()->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    table->findChild<QAction*>(QStringLiteral("Autors"))->trigger();
    shown[QStringLiteral("credits")] = texts_of(program->authors_window());
    program->authors_window()->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    return shown;
}

// Returns the rest of the first entry that starts with the prefix. It returns an empty string if
// there is none, so a missing entry fails as a mismatch.
QString find(const QStringList& texts, const QString& prefix)
{
    for (const QString& text : texts)
        if (text.startsWith(prefix))
            return text.mid(prefix.size());
    return {};
}

} // namespace

class TestTranslations : public QObject {
    Q_OBJECT
private slots:
    // Which translators the locale installs: the game's English, or Qt's own Russian.
    void translators_follow_the_locale_data()
    {
        // The four values are, in order, LANGUAGE, LC_ALL, LC_MESSAGES and LANG.
        QTest::addColumn<QStringList>("locale");
        QTest::addColumn<bool>("english");
        QTest::newRow("LANG=en_US.UTF-8") << QStringList{"", "", "", "en_US.UTF-8"} << true;
        QTest::newRow("LANG=en_GB") << QStringList{"", "", "", "en_GB"} << true;
        // LC_ALL set to English wins over a Russian LANG.
        QTest::newRow("LC_ALL=en_US.UTF-8") << QStringList{"", "en_US.UTF-8", "", "ru_RU.UTF-8"} << true;
        QTest::newRow("LANG=ru_RU.UTF-8") << QStringList{"", "", "", "ru_RU.UTF-8"} << false;
        QTest::newRow("LANG=C") << QStringList{"", "", "", "C"} << false;
        QTest::newRow("LANG=POSIX") << QStringList{"", "", "", "POSIX"} << false;
        QTest::newRow("LANG=de_DE.UTF-8") << QStringList{"", "", "", "de_DE.UTF-8"} << false;
        QTest::newRow("nothing set") << QStringList{"", "", "", ""} << false;
        // LANGUAGE=en with LANG=C is expected to give Russian.
        QTest::newRow("LANGUAGE=en under C") << QStringList{"en", "", "", "C"} << false;
    }
    void translators_follow_the_locale()
    {
        QFETCH(QStringList, locale);
        QFETCH(bool, english);
        // The environment lives for the whole test and is restored when it ends.
        const LocaleEnvironment environment(locale);
        {
            const Translations translations(language_from_environment());
            QCOMPARE(translations.game_translated(), english);
            // Exactly one of the two translators is installed: the game's English, or Qt's
            // Russian.
            QVERIFY2(translations.qt_translated() == !english, "qtbase_ru missing? (qt6-translations-l10n)");
            QCOMPARE(texts::kGameName.tr(), english ? QStringLiteral("Fortaklya") : QStringLiteral("Фортакля"));
            QCOMPARE(texts::kLost.tr(),
                     english ? QStringLiteral("You lose, old sport") : QStringLiteral("Вы проиграли, сударь"));
            // The plural forms differ, with "tries" for 13 and "try" for 1. Only the opening
            // letters of each text are compared.
            QCOMPARE(texts::kRulesAttempts.tr(13).left(21),
                     english ? QStringLiteral("You have 13 tries to ") : QStringLiteral("Угадать нужно с 13 по"));
            QCOMPARE(texts::kRulesAttempts.tr(1).left(18),
                     english ? QStringLiteral("You have 1 try to ") : QStringLiteral("Угадать нужно с 1 "));
            // Qt's own texts: the text boxes' menu.
            QCOMPARE(QCoreApplication::translate("QLineEdit", "Select All"),
                     english ? QStringLiteral("Select All") : QStringLiteral("Выделить всё"));
        }
        // Gone with the object: the Russian source again, Qt's English.
        QCOMPARE(texts::kGameName.tr(), QStringLiteral("Фортакля"));
        // With the translators gone, Qt's English source text shows again.
        QCOMPARE(QCoreApplication::translate("QLineEdit", "Select All"), QStringLiteral("Select All"));
    }

    void english_windows_show_no_cyrillic()
    {
        const LocaleEnvironment environment({"", "", "", "en_US.UTF-8"});
        const Translations translations(language_from_environment());
        const QMap<QString, QStringList> shown = every_window_s_texts();
        // QMap keys come back sorted, so the list is alphabetical and shows that every window was
        // reached.
        QCOMPARE(shown.keys(),
                 (QStringList{"box", "credits", "message", "records text", "rules", "start", "table", "top ten"}));
        for (auto it = shown.begin(); it != shown.end(); ++it) {
            // Every window yielded at least one text, so an empty list cannot pass the Cyrillic
            // check by default.
            QVERIFY2(!it.value().isEmpty(), qPrintable(it.key()));
            const QStringList cyrillic = cyrillic_in(it.value());
            QVERIFY2(cyrillic.isEmpty(), qPrintable(it.key() + QStringLiteral(": ") + cyrillic.join(u'\n')));
        }
        // A few of them exactly, the counts of the rules in their plural forms among them.
        QCOMPARE(find(shown["start"], "Form1 title: "), QStringLiteral("Fortaklya"));
        QCOMPARE(find(shown["table"], "Form2 title: "), QStringLiteral("Fortaklya (Tester)"));
        QCOMPARE(find(shown["table"], "File menu: "), QStringLiteral("Game"));
        QCOMPARE(find(shown["table"], "Options menu: "), QStringLiteral("Options"));
        QCOMPARE(find(shown["table"], "Help menu: "), QStringLiteral("Help"));
        QCOMPARE(find(shown["table"], "New_Game item: "), QStringLiteral("New game"));
        QCOMPARE(find(shown["table"], "cmd_new_game text: "), QStringLiteral("Restart"));
        QCOMPARE(find(shown["table"], "pace_quick item: "), QStringLiteral("Very fast"));
        QCOMPARE(find(shown["table"], "Command2(11) text: "), QStringLiteral("K"));
        // Only the tooltip's first line is compared.
        QCOMPARE(find(shown["table"], "Command2(11) tooltip: ").section(u'\n', 0, 0), QStringLiteral("Key K"));
        QCOMPARE(find(shown["message"], "lbl_error text: "), QStringLiteral("The stake has to be more than zero"));
        // The message box has no objectName, so its entry begins with a space.
        QCOMPARE(find(shown["box"], " title: "), QStringLiteral("Warning"));
        QCOMPARE(find(shown["top ten"], "LblName(0) text: "), QStringLiteral("No data..."));
        const QString rules = find(shown["rules"], "Label2 text: ");
        // The rules text carries counts, so both its card count and its tries count are checked in
        // English.
        QVERIFY2(rules.contains(QStringLiteral("(48 cards)")) && rules.contains(QStringLiteral("13 tries")),
                 qPrintable(rules));
        QVERIFY(
            find(shown["credits"], "Label1 text: ").startsWith(QStringLiteral("“Fortaklya”: a card-guessing game.")));
    }

    // The windows are laid out by hand for the Russian texts: the English ones fit them too.
    void english_captions_fit_their_places()
    {
        const LocaleEnvironment environment({"", "", "", "en_US.UTF-8"});
        const Translations translations(language_from_environment());
        auto program = make_test_program(3);
        // The lambda returns an empty string when the text plus the margin fits the contents'
        // width, and a description of the overflow otherwise.
        const auto fits = [](const QWidget* place, const QString& text, int margin) {
            const int width = place->fontMetrics().horizontalAdvance(text);
            return width + margin <= place->contentsRect().width() ? QString()
                                                                   : QStringLiteral("%1 \"%2\": %3 px in %4")
                                                                         .arg(place->objectName(), text)
                                                                         .arg(width)
                                                                         .arg(place->width());
        };
        QStringList too_wide;
        for (QWidget* window : std::initializer_list<QWidget*>{
                 program->start_window(), program->table_window(), program->message_window(), program->top_ten_window(),
                 program->rules_window(), program->records_text_window(), program->authors_window()})
            for (const QAbstractButton* button : window->findChildren<QAbstractButton*>())
                if (!button->text().isEmpty())
                    too_wide << fits(button, button->text(), 6);
        too_wide << fits(program->start_window()->name_box(), texts::kNameHint, 8);
        TableWindow* table = program->table_window();
        const auto* turn = table->findChild<QLabel*>(QStringLiteral("Label1"));
        const auto* attempt = table->findChild<QLabel*>(QStringLiteral("Label2"));
        // All three turn texts must fit Label1, since the same label shows each of them.
        for (const QString& text : {texts::kBotGuesses.tr(), texts::kPlayerGuesses.tr(), texts::kBotsTurn.tr()})
            too_wide << fits(turn, text, 0);
        // The card-number text is measured with " 13" appended.
        too_wide << fits(attempt, texts::kCardNumber + QStringLiteral(" 13"), 0);
        // The passing checks left empty strings in the list; removing them leaves only the
        // failures.
        too_wide.removeAll(QString());
        QVERIFY2(too_wide.isEmpty(), qPrintable(too_wide.join(u'\n')));
    }

    // Under any other locale the windows read as they always have, Qt's own texts in Russian.
    void russian_windows_as_they_were_data()
    {
        QTest::addColumn<QStringList>("locale");
        QTest::newRow("C") << QStringList{"", "", "", "C"};
        QTest::newRow("ru_RU.UTF-8") << QStringList{"", "", "", "ru_RU.UTF-8"};
    }
    void russian_windows_as_they_were()
    {
        QFETCH(QStringList, locale);
        const LocaleEnvironment environment(locale);
        const Translations translations(language_from_environment());
        // Both "C" and Russian leave the game untranslated.
        QVERIFY(!translations.game_translated());
        const QMap<QString, QStringList> shown = every_window_s_texts();
        QCOMPARE(find(shown["start"], "Command1 text: "), QStringLiteral("Поехали!"));
        QCOMPARE(find(shown["start"], "Text1 accessible name: "), QStringLiteral("Имя игрока"));
        QCOMPARE(find(shown["table"], "Form2 title: "), QStringLiteral("Фортакля (Tester)"));
        QCOMPARE(find(shown["table"], "File menu: "), QStringLiteral("Игруля"));
        QCOMPARE(find(shown["table"], "Options menu: "), QStringLiteral("Заморочки"));
        QCOMPARE(find(shown["table"], "Help menu: "), QStringLiteral("Хелп"));
        QCOMPARE(find(shown["table"], "Exit item: "), QStringLiteral("Уйти"));
        // The Russian tooltip's first line names both the Russian key and J.
        QCOMPARE(find(shown["table"], "Command2(9) tooltip: ").section(u'\n', 0, 0), QStringLiteral("Клавиши В и J"));
        QCOMPARE(find(shown["message"], "lbl_error text: "),
                 QStringLiteral("Ставка не может быть равна или меньше нуля"));
        QCOMPARE(find(shown["box"], " title: "), QStringLiteral("Внимание!"));
        QCOMPARE(find(shown["top ten"], "Label1(1) text: "), QStringLiteral("ГОРЯЧАЯ ДЕСЯТКА"));
        QCOMPARE(find(shown["records text"], "Command1 accessible name: "), QStringLiteral("Закрыть"));
        QCOMPARE(find(shown["rules"], "Label1 text: "), QStringLiteral("Правила:"));
        const QString rules = find(shown["rules"], "Label2 text: ");
        QVERIFY2(rules.contains(QStringLiteral("(48 карт)")) && rules.contains(QStringLiteral("с 13 попыток")),
                 qPrintable(rules));
        QCOMPARE(find(shown["credits"], "Command1 text: "), QStringLiteral("Тыц"));
    }

    // The pictures with letters come in the player's language: the logo and the start
    // picture's title, and the court cards (J, Q, K in English, В, Д, К in Russian).
    void pictures_follow_the_language_data()
    {
        QTest::addColumn<QStringList>("locale");
        QTest::addColumn<bool>("english");
        QTest::newRow("en_US.UTF-8") << QStringList{"", "", "", "en_US.UTF-8"} << true;
        QTest::newRow("ru_RU.UTF-8") << QStringList{"", "", "", "ru_RU.UTF-8"} << false;
        QTest::newRow("C") << QStringList{"", "", "", "C"} << false;
    }
    void pictures_follow_the_language()
    {
        QFETCH(QStringList, locale);
        QFETCH(bool, english);
        const QString game = QStringLiteral(FORTAKLYA_TEST_GAME_DIR);
        const QString in = english ? QStringLiteral("en/") : QString();
        // The settings are parsed while the locale is set, and the language they hold outlives the
        // environment's scope.
        std::optional<Settings> settings;
        {
            const LocaleEnvironment environment(locale);
            QString error;
            int exit_code = 0;
            settings = Settings::parse({QStringLiteral("fortaklya")}, &error, &exit_code);
        }
        QVERIFY(settings);
        QCOMPARE(settings->language, english ? Language::english : Language::russian);
        settings->preferences_file.clear();
        settings->pause_scale = 0;
        settings->scale = 1;

        Program program(*settings, game);
        const StartWindow* start = program.start_window();
        // The logo comes from the program's resources, with "en/" added for English.
        QCOMPARE(start->logo()->property("fortaklya_picture").toString(), QStringLiteral(":/") + in + "logo.png");
        QVERIFY2(!QImage(start->logo()->property("fortaklya_picture").toString()).isNull(),
                 "no such logo in the program");
        QCOMPARE(start->start_picture_file(),
                 game + "/Textures/images/" + in + QStringLiteral("logo_%1.jpg").arg(start->start_picture()));
        QVERIFY(QFile::exists(start->start_picture_file()));

        const CardPictures cards(game + "/Textures/cards", QSize(153, 201), settings->language);
        QVERIFY(QFile::exists(cards.back().path()));
        // The loops cover values 2 to 13 in suits 1 to 4, 48 cards in all.
        for (int value = 2; value <= 13; ++value)
            for (int suit = 1; suit <= 4; ++suit) {
                const QString code = QStringLiteral("%1_%2").arg(value).arg(suit);
                const QString path = cards.face(Card{value, suit}).path();
                // Only values 11 to 13 take the language folder. In English, 12_3 is read from
                // cards/en/12_3.jpg while 5_3 stays cards/5_3.jpg.
                QCOMPARE(path, game + "/Textures/cards/" + (value >= 11 ? in : QString()) + code + ".jpg");
                QVERIFY2(QFile::exists(path), qPrintable(path));
            }
    }

    // The English court cards and logo are drawn anew, not copies of the Russian ones.
    void english_pictures_differ_data()
    {
        QTest::addColumn<QString>("russian");
        QTest::addColumn<QString>("english");
        const QString game = QStringLiteral(FORTAKLYA_TEST_GAME_DIR);
        // The @2x files are compared; the court cards in three different suits are covered.
        for (const char* card : {"11_1", "12_2", "13_3"})
            QTest::newRow(card) << game + "/Textures/cards/" + card + "@2x.jpg"
                                << game + "/Textures/cards/en/" + card + "@2x.jpg";
        for (const char* picture : {"logo_0", "logo_1"})
            QTest::newRow(picture) << game + "/Textures/images/" + picture + ".jpg"
                                   << game + "/Textures/images/en/" + picture + ".jpg";
        QTest::newRow("logo") << ":/logo@2x.png"
                              << ":/en/logo@2x.png";
    }
    void english_pictures_differ()
    {
        QFETCH(QString, russian);
        QFETCH(QString, english);
        const QImage a(russian), b(english);
        // Both images must load, or the inequality below would prove nothing.
        QVERIFY2(!a.isNull() && !b.isNull(), qPrintable(russian + " / " + english));
        QCOMPARE(a.size(), b.size());
        // With the sizes equal, the images must differ in their pixels.
        QVERIFY(a != b);
    }
};

QTEST_MAIN(TestTranslations)
#include "test_translations.moc"
