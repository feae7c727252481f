// «Итог на столе» as a player meets it: chosen once with its key, kept across a restart, and
// then an evening played to a spent bank without one window to close, in Russian and in
// English, the result plate and the game's end kept as screenshots to look at.
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

#include "core/game.h"
#include "e2e/accessibility.h"
#include "e2e/e2e.h"
#include "support/requirements.h"

using namespace e2e;
using namespace e2e::layout;

namespace {

const Accessible* find(const Accessible& at, const std::function<bool(const Accessible&)>& wanted)
{
    if (wanted(at))
        return &at;
    for (const Accessible& child : at.children)
        if (const Accessible* found = find(child, wanted))
            return found;
    return nullptr;
}

// The words the table says in one language.
struct Words {
    QString lang;
    QString title;
    QString your_bank;    // before the bank on the result plate
    QString players_turn; // the turn label in the player's turn
    QString game_over;    // the game over plate's first line
    QString new_game;     // the status line once «Заново» dealt afresh
    QString suffix;       // the screenshots' names
};

const Words kRussian{QStringLiteral("C.UTF-8"),
                     QStringLiteral("Фортакля"),
                     QStringLiteral("Ваш банк: "),
                     QStringLiteral("Угадывает игрок"),
                     QStringLiteral("Банк пуст, игра окончена"),
                     QStringLiteral("Началась новая игра"),
                     QString()};
const Words kEnglish{QStringLiteral("en_US.UTF-8"),
                     QStringLiteral("Fortaklya"),
                     QStringLiteral("Your bank: "),
                     QStringLiteral("You're guessing"),
                     QStringLiteral("The bank is empty: game over"),
                     QStringLiteral("A new game has begun"),
                     QStringLiteral("-english")};

// What the table shows now, as a screen reader reads it.
struct Seen {
    QString plate;     // the last result on the plate over the card
    QString game_over; // the game's end, once the bank is spent
    QString status;
    bool players_turn = false;
};

Seen read_table(const AccessibilityBus& bus, const Words& words)
{
    Seen seen;
    for (const Accessible& application : bus.applications()) {
        if (const Accessible* plate = find(application, [&](const Accessible& a) {
                return a.name.contains(u'\n') && a.name.contains(words.your_bank);
            }))
            seen.plate = plate->name;
        if (const Accessible* over =
                find(application, [&](const Accessible& a) { return a.name.startsWith(words.game_over + u'\n'); }))
            seen.game_over = over->name;
        if (const Accessible* status = find(application, [&](const Accessible& a) {
                return a.name.startsWith(words.game_over + u'.') || a.name.startsWith(words.new_game);
            }))
            seen.status = status->name;
        seen.players_turn = seen.players_turn || application.find_name(words.players_turn);
    }
    return seen;
}

qint64 bank_on(const QString& plate, const Words& words)
{
    return plate.section(words.your_bank, 1).trimmed().toLongLong();
}

} // namespace

class TestE2EFlow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        FORTAKLYA_NEEDS("programs", fortaklya::testing::missing_programs({"Xvfb", "xdotool", "import"}));
        QVERIFY2(x.start(), "Xvfb did not start");
        QVERIFY2(records.start(), "the records server did not start");
        QVERIFY(config_.isValid() && data_.isValid());
    }

    // Ctrl+R at the table turns «Итог на столе» on; the preferences keep it.
    void the_choice_is_kept()
    {
        Game game(x, records.host());
        game.set_environment(QStringLiteral("XDG_CONFIG_HOME"), config_.path());
        game.set_environment(QStringLiteral("XDG_DATA_HOME"), data_.path());
        QVERIFY(game.start({}, 0));
        const auto start = game.wait_for_window(kStart);
        QVERIFY2(start, "no start window");
        game.type(*start, QStringLiteral("Vecher"));
        game.key(*start, QStringLiteral("Return"));
        int menu = 0;
        const auto table = game.wait_for_table(QStringLiteral("Vecher"), &menu);
        QVERIFY2(table, "the table window did not show");
        game.key(*table, QStringLiteral("ctrl+r"));
        QFile preferences(config_.filePath(QStringLiteral("fortaklya/fortaklya.conf")));
        QVERIFY(wait_until([&] {
            if (!preferences.open(QIODevice::ReadOnly))
                return false;
            const bool kept = preferences.readAll().contains("results_on_table=true");
            preferences.close();
            return kept;
        }));
        game.key(*table, QStringLiteral("ctrl+x"));
        QVERIFY(game.finished(5000));
        QCOMPARE(game.process().exitCode(), 0);
    }

    // Started again, the choice holds: bets of all stakes until the bank is spent, each result
    // on the plate, not one window opened; the game's end on the card, «Заново» on Enter.
    void an_evening_without_a_window_data()
    {
        QTest::addColumn<bool>("english");
        QTest::newRow("Russian") << false;
        QTest::newRow("English") << true;
    }
    void an_evening_without_a_window()
    {
        QFETCH(bool, english);
        const Words& words = english ? kEnglish : kRussian;
        AccessibilityBus bus;
        QVERIFY2(bus.start(), "no accessibility bus (dbus-daemon, at-spi2-core)");
        Game game(x, records.host());
        game.use_accessibility(bus);
        game.use_locale(words.lang, words.title);
        game.set_environment(QStringLiteral("XDG_CONFIG_HOME"), config_.path());
        QVERIFY(game.start({}, 0.02, english ? 5 : 3));
        const auto start = game.wait_for_window(kStart);
        QVERIFY2(start, "no start window");
        game.type(*start, QStringLiteral("Vecher"));
        game.key(*start, QStringLiteral("Return"));
        int menu = 0;
        const auto table = game.wait_for_table(QStringLiteral("Vecher"), &menu);
        QVERIFY2(table, "the table window did not show");
        QTest::qWait(500);

        qint64 bank = fortaklya::kStartingBank;
        QString plate;
        int bets = 0;
        bool shot = false;
        Seen seen;
        for (; bets < 40; ++bets) {
            // Then the whole bank each time, so the evening ends: in the player's turn the king,
            // guessed until the bet is decided.
            const bool players_turn = read_table(bus, words).players_turn;
            // The first bet a small one, so that a result shows before the end.
            game.type(*table, QString::number(bets == 0 ? 10 : bank));
            game.key(*table, QStringLiteral("Return"));
            const auto decided = [&] {
                seen = read_table(bus, words);
                return !seen.game_over.isEmpty() || (!seen.plate.isEmpty() && seen.plate != plate);
            };
            if (players_turn)
                for (int press = 0; press < 40 && !decided(); ++press) {
                    game.key(*table, QStringLiteral("k"));
                    QTest::qWait(250);
                }
            QVERIFY2(wait_until(decided, 20000), qPrintable(QStringLiteral("bet %1 not told").arg(bets + 1)));
            // Told on the table: the table is the game's only window.
            QCOMPARE(game.windows(words.title).size(), 1);
            QVERIFY(!game.wait_for_window(kMessage, 200));
            if (!seen.game_over.isEmpty())
                break;
            plate = seen.plate;
            bank = bank_on(plate, words);
            QVERIFY2(bank > 0, qPrintable(plate));
            if (!shot) {
                game.screenshot(QStringLiteral("flow-result-plate") + words.suffix);
                shot = true;
            }
        }
        QVERIFY2(!seen.game_over.isEmpty(), "the bank was never spent");
        // Read over the bus a control at a time: the status line may have been read just before.
        QVERIFY2(wait_until([&] { return read_table(bus, words).status.startsWith(words.game_over); }),
                 qPrintable(seen.game_over));
        QTest::qWait(300);
        game.screenshot(QStringLiteral("flow-game-over") + words.suffix);
        // «Заново» holds the keyboard: Enter deals afresh and clears the card.
        game.key(*table, QStringLiteral("Return"));
        QVERIFY(wait_until([&] { return read_table(bus, words).status.startsWith(words.new_game); }));
        QCOMPARE(game.windows(words.title).size(), 1);
        game.key(*table, QStringLiteral("ctrl+x"));
        QVERIFY(game.finished(5000));
        QCOMPARE(game.process().exitCode(), 0);
    }

private:
    XServer x;
    RecordsServer records;
    QTemporaryDir config_;
    QTemporaryDir data_;
};

QTEST_GUILESS_MAIN(TestE2EFlow)
#include "test_e2e_flow.moc"
