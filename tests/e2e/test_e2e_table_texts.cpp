// The table's texts as a screen reader finds them on the screen, at two zooms: the bot's
// guess lies inside the card, and the status line, the turn and the card number each keep
// a box of their own.
#include <QtTest>
#include <functional>

#include "e2e/accessibility.h"
#include "e2e/e2e.h"

using namespace e2e;

namespace {

// Twelve card-value names, from two up to king; a label carrying one of them is taken as the bot's
// spoken guess.
const QStringList kNamedValues{"Двойка",    "Тройка",  "Четверка", "Пятерка", "Шестерка", "Семерка",
                               "Восьмерка", "Девятка", "Десятка",  "Валет",   "Дама",     "Король"};

// The first object here or below that `wanted` accepts, depth first; nullptr if none.
const Accessible* find(const Accessible& at, const std::function<bool(const Accessible&)>& wanted)
{
    // Pre-order search: the node itself is tested before its children, and the first match wins.
    // The returned pointer points into `at`'s tree and is valid only while that tree lives.
    if (wanted(at))
        return &at;
    for (const Accessible& child : at.children)
        if (const Accessible* found = find(child, wanted))
            return found;
    return nullptr;
}

} // namespace

class TestE2ETableTexts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(x.start(), "Xvfb did not start");
        QVERIFY2(records.start(), "the records server did not start");
    }

    void the_guess_lies_inside_the_card_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::newRow("zoom 1") << 1.0;
        QTest::newRow("zoom 1.5") << 1.5;
    }
    void the_guess_lies_inside_the_card()
    {
        QFETCH(double, zoom);
        AccessibilityBus bus;
        // The bus needs dbus-daemon and at-spi2-core; without them the test fails here rather than
        // timing out later.
        QVERIFY2(bus.start(), "no accessibility bus (dbus-daemon, at-spi2-core)");
        Game game(x, records.host());
        // Attached before start, so the game is launched already tied to this bus.
        game.use_accessibility(bus);
        // Slow pauses, so the guess stays long enough to be read over the bus.
        QVERIFY(game.start({QStringLiteral("--scale"), QString::number(zoom)}, 4));
        // The start window's expected size grows with the zoom; at 1.5 the layout size is
        // multiplied by 1.5 and rounded by QSize.
        const auto start = game.wait_for_window(layout::kStart * zoom);
        QVERIFY2(start, "no start window");
        game.type(*start, QStringLiteral("Tester"));
        game.key(*start, QStringLiteral("Return"));
        int menu = 0;
        const auto table = game.wait_for_table(QStringLiteral("Tester"), &menu);
        QVERIFY(table);
        QTest::qWait(500);
        // The stake and Return go to the table by keyboard, in place of the clicks the other tests
        // make on the stake box and okay.
        game.type(*table, QStringLiteral("10"));
        game.key(*table, QStringLiteral("Return"));

        // Read the table while the bot's guess shows.
        QRect card, guess, status, turn, number;
        QString named;
        // Polls every 50 ms for up to 30 s. A pass counts only when one application shows all five
        // objects together, so the boxes come from one moment of the bet.
        const bool seen = wait_until(
            [&] {
                for (const Accessible& application : bus.applications()) {
                    const Accessible* said = find(application, [](const Accessible& a) {
                        return a.role == QLatin1String("label") && kNamedValues.contains(a.name);
                    });
                    const Accessible* back = application.find_name(QStringLiteral("Рубашка"));
                    const Accessible* line = find(application, [](const Accessible& a) {
                        return a.name.startsWith(QStringLiteral("Бот называет: "));
                    });
                    const Accessible* whose = application.find_name(QStringLiteral("Угадывает бот"));
                    const Accessible* card_number = find(
                        application, [](const Accessible& a) { return a.name.startsWith(QStringLiteral("Карта № ")); });
                    if (said && back && line && whose && card_number) {
                        // The boxes and the name are copied out here, because the pointers die
                        // with the application list once the loop ends.
                        named = said->name;
                        guess = said->box;
                        card = back->box;
                        status = line->box;
                        turn = whose->box;
                        number = card_number->box;
                        return true;
                    }
                }
                return false;
            },
            30000, 50);
        // On failure the test dumps a screenshot and every object's role and name, so the message
        // shows what the bus did offer.
        if (!seen) {
            game.screenshot(QStringLiteral("table-texts-unseen"));
            QStringList names;
            std::function<void(const Accessible&)> add = [&](const Accessible& a) {
                names << a.role + u':' + a.name;
                for (const Accessible& child : a.children)
                    add(child);
            };
            for (const Accessible& application : bus.applications())
                add(application);
            QFAIL(qPrintable(QStringLiteral("no guess read over the card; seen ") + names.join(u'|')));
        }
        QVERIFY2(!card.isEmpty() && !guess.isEmpty(), qPrintable(named
                                                                 + QStringLiteral(" %1x%2 %3x%4")
                                                                       .arg(card.width())
                                                                       .arg(card.height())
                                                                       .arg(guess.width())
                                                                       .arg(guess.height())));
        // The larger zoom lays the card out larger (as much as the screen holds).
        if (zoom == 1)
            card_at_one_ = card.width();
        else
            QVERIFY2(card.width() > card_at_one_, qPrintable(QString::number(card.width())));
        // QRect::contains with a rectangle is true only when the guess lies wholly inside the
        // card; the message gives the value, both positions and both sizes.
        QVERIFY2(card.contains(guess), qPrintable(QStringLiteral("%1: card %2,%3 %4x%5, guess %6,%7 %8x%9")
                                                      .arg(named)
                                                      .arg(card.x())
                                                      .arg(card.y())
                                                      .arg(card.width())
                                                      .arg(card.height())
                                                      .arg(guess.x())
                                                      .arg(guess.y())
                                                      .arg(guess.width())
                                                      .arg(guess.height())));
        // The status line, the turn and the card number must be pairwise disjoint; no pair may
        // overlap.
        QVERIFY(!status.intersects(turn));
        QVERIFY(!status.intersects(number));
        QVERIFY(!turn.intersects(number));
        // The argument gives one shot per zoom: table-texts-1 and table-texts-1.5.
        game.screenshot(QStringLiteral("table-texts-%1").arg(zoom));

        game.key(*table, QStringLiteral("ctrl+x"));
        QVERIFY(game.finished(5000));
        QCOMPARE(game.process().exitCode(), 0);
    }

private:
    XServer x;
    RecordsServer records;
    // Card width read at zoom 1, kept across data rows so the 1.5 row can check that the card
    // grew.
    int card_at_one_ = 0;
};

QTEST_GUILESS_MAIN(TestE2ETableTexts)
#include "test_e2e_table_texts.moc"
