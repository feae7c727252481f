// The built game under an English locale, under its own X server: its windows titled in
// English, the table's menus opened one after another, the rules and the credits shown,
// each kept as a screenshot to look at; its menus read by name as a screen reader reads them.
#include <QtTest>

#include "e2e/accessibility.h"
#include "e2e/e2e.h"

using namespace e2e;

class TestE2EEnglish : public QObject {
    Q_OBJECT
private slots:
    // One X server and one records server serve every test in this class; a test only goes on if
    // both are up.
    void initTestCase()
    {
        QVERIFY2(x.start(), "Xvfb did not start");
        QVERIFY2(records.start(), "the records server did not start");
    }

    void the_game_speaks_english()
    {
        // Each test starts its own game and its own temporary folders, so what one test leaves
        // behind does not affect the next.
        Game game(x, records.host());
        // Must come before start(); the English title is then what every window search below looks
        // for.
        game.use_locale(QStringLiteral("en_US.UTF-8"), QStringLiteral("Fortaklya"));
        QVERIFY(game.start());
        const auto start = game.wait_for_window(layout::kStart);
        QVERIFY2(start, "no start window titled «Fortaklya»");
        game.screenshot(QStringLiteral("english-start"));
        // The name is typed and sent with Return instead of clicking the start button.
        game.type(*start, QStringLiteral("Tester"));
        game.key(*start, QStringLiteral("Return"));
        int menu = 0;
        const auto table = game.wait_for_table(QStringLiteral("Tester"), &menu);
        QVERIFY2(table, "no table window titled «Fortaklya (Tester)»");
        game.screenshot(QStringLiteral("english-table"));

        // The three menus, opened by a click on the first and the arrow keys after it.
        game.click(*table, layout::file_menu(menu));
        // Gives the menu time to open and be painted before the screenshot.
        QTest::qWait(400);
        game.screenshot(QStringLiteral("english-menu-game"));
        // Each Right moves on to the next menu in the bar, the second and then the third.
        for (const QString& name : {QStringLiteral("english-menu-options"), QStringLiteral("english-menu-help")}) {
            game.key(*table, QStringLiteral("Right"));
            QTest::qWait(400);
            game.screenshot(name);
        }
        // Two Escapes: one closes the open menu, the other takes keyboard focus off the menu bar,
        // so the function keys below reach the table.
        game.key(*table, QStringLiteral("Escape"));
        game.key(*table, QStringLiteral("Escape"));

        game.key(*table, QStringLiteral("F1"));
        const auto rules = game.wait_for_window(layout::kRules);
        QVERIFY2(rules, "no rules window titled «Fortaklya»");
        game.screenshot(QStringLiteral("english-rules"));
        game.click(*rules, layout::kRulesButton);
        // The window has to close, or the next window would be looked for with this one still up.
        QVERIFY(game.window_gone(layout::kRules));

        game.key(*table, QStringLiteral("F2"));
        const auto credits = game.wait_for_window(layout::kAuthors);
        QVERIFY2(credits, "no credits window titled «Fortaklya»");
        game.screenshot(QStringLiteral("english-credits"));
        game.click(*credits, layout::kAuthorsButton);
        QVERIFY(game.window_gone(layout::kAuthors));

        // The quit shortcut; the game must then exit by itself, with code 0.
        game.key(*table, QStringLiteral("ctrl+x"));
        QVERIFY(game.finished(5000));
        QCOMPARE(game.process().exitCode(), 0);
        // A missing translation is written to standard error; the whole of that output is the
        // failure message.
        QVERIFY2(!game.standard_error().contains(QLatin1String("no translation")), qPrintable(game.standard_error()));
    }

    // Every menu and item by the name a screen reader reads, in words a player knows.
    void the_menus_read_in_plain_english()
    {
        AccessibilityBus bus;
        // Fails when the session bus or the accessibility launcher cannot be run.
        QVERIFY2(bus.start(), "no accessibility bus (dbus-daemon, at-spi2-core)");
        Game game(x, records.host());
        game.use_locale(QStringLiteral("en_US.UTF-8"), QStringLiteral("Fortaklya"));
        // Must come before start(), like the locale.
        game.use_accessibility(bus);
        QVERIFY(game.start());
        const auto start = game.wait_for_window(layout::kStart);
        QVERIFY(start);
        game.type(*start, QStringLiteral("Tester"));
        game.key(*start, QStringLiteral("Return"));
        int menu = 0;
        const auto table = game.wait_for_table(QStringLiteral("Tester"), &menu);
        QVERIFY(table);

        // Menus in bar order and their items top to bottom, a submenu's items under "Menu/Sub".
        const QStringList expected{"Game/New game",
                                   "Game/Top ten",
                                   "Game/My results",
                                   "Game/Quit",
                                   "Options/Sounds",
                                   "Options/Music",
                                   "Options/Results on the table",
                                   "Options/Pace/Normal",
                                   "Options/Pace/Fast",
                                   "Options/Pace/Very fast",
                                   "Options/Zoom/Bigger",
                                   "Options/Zoom/Smaller",
                                   "Options/Zoom/Back to normal",
                                   "Options/Zoom/Full screen",
                                   "Help/Rules",
                                   "Help/Credits"};
        QStringList entries;
        // The tree is read again on each try, since the game may not have registered or filled in
        // its menus yet. Each application with a menu bar overwrites entries, so the last one read
        // is the one checked.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const Accessible& application : bus.applications())
                    if (const Accessible* bar = application.find_role(QStringLiteral("menu bar")))
                        entries = menu_entries(*bar);
                return !entries.isEmpty();
            }(),
            10000);
        // Order and count both count here: an extra, missing or moved item fails the test.
        QCOMPARE(entries, expected);

        game.key(*table, QStringLiteral("ctrl+x"));
        QVERIFY(game.finished(5000));
        QCOMPARE(game.process().exitCode(), 0);
    }

private:
    XServer x;
    RecordsServer records;
};

// The test process itself opens no window; the game runs in its own process on the test's X
// server.
QTEST_GUILESS_MAIN(TestE2EEnglish)
#include "test_e2e_english.moc"
