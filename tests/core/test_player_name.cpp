// What the name box takes: what the records carry unchanged, as a table of names.
#include <QtTest>

#include "core/player_name.h"
#include "core/record_line.h"

using namespace fortaklya;

class TestPlayerName : public QObject {
    Q_OBJECT
private slots:
    // Each row gives what is typed, what fit_player_name keeps, and whether a character was
    // dropped or the text was cut to fifty.
    void fitted_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("fitted");
        QTest::addColumn<bool>("dropped");
        QTest::addColumn<bool>("cut");
        const QString fifty = QString(50, u'я');
        QTest::newRow("Cyrillic") << "Вася"
                                  << "Вася" << false << false;
        QTest::newRow("Latin, digits, signs") << "Pete_2 (№1) «ok» €"
                                              << "Pete_2 (№1) «ok» €" << false << false;
        QTest::newRow("Ukrainian and Serbian letters") << "Їжак Ђорђе ґ"
                                                       << "Їжак Ђорђе ґ" << false << false;
        // The emoji and Hebrew letters vanish with no blank left in their place. The blank in the
        // kept name is the one typed before the Hebrew.
        QTest::newRow("emoji and Hebrew") << "🃏Вася😀 שלום"
                                          << "Вася " << true << false;
        // A lone high surrogate is dropped like any other character outside the taken set.
        QTest::newRow("a lone surrogate") << QString(QChar(0xD83C)) + "Ян"
                                          << "Ян" << true << false;
        QTest::newRow("CJK and Greek") << "李Ωa"
                                       << "a" << true << false;
        // Controls (and what stands for a broken character) become blanks, as pasted
        // names always did.
        QTest::newRow("controls") << "a\tb\nc\x7f"
                                  << "a b c " << false << false;
        QTest::newRow("C1 controls") << QString(QChar(0x85)) + QChar(0x98) + "x"
                                     << "  x" << false << false;
        QTest::newRow("the stand-in for a broken character") << QString(QChar(0xFFFD)) << " " << false << false;
        QTest::newRow("exactly fifty") << fifty << fifty << false << false;
        // Cutting fifty-one characters to fifty sets cut but not dropped.
        QTest::newRow("fifty-one") << fifty + "ю" << fifty << false << true;
        QTest::newRow("two hundred") << QString(200, u'w') << QString(50, u'w') << false << true;
        // Dropped characters are removed before the length check. Sixty emoji followed by fifty
        // letters leave exactly fifty, so nothing is cut.
        QTest::newRow("emoji do not count towards the length")
            << QString("😀").repeated(60) + fifty << fifty << true << false;
        QTest::newRow("empty") << ""
                               << "" << false << false;
    }
    void fitted()
    {
        QFETCH(QString, typed);
        QFETCH(QString, fitted);
        QFETCH(bool, dropped);
        QFETCH(bool, cut);
        const FittedName name = fit_player_name(typed.toStdU16String());
        QCOMPARE(QString::fromStdU16String(name.name), fitted);
        QCOMPARE(name.dropped_character, dropped);
        QCOMPARE(name.cut, cut);
        // What the name box takes goes into the record line as it is: no "?", nothing cut.
        if (!name.name.empty()) {
            // record_line must give a line for every non-empty fitted name. The ? count must match
            // what was typed, so encoding the record replaces no kept character.
            const auto line = record_line(1, name.name, 150);
            QVERIFY(line);
            QVERIFY(QString::fromStdU16String(*line).contains(fitted));
            QCOMPARE(QString::fromStdU16String(*line).count(u'?'), fitted.count(u'?'));
        }
    }

    void every_character_of_windows_1251_is_taken()
    {
        int taken = 0;
        // Every 16-bit code unit, surrogates included, is tried on its own. The counter is a
        // char32_t so the loop can pass 0xFFFF and end; a char16_t counter would wrap around and
        // never stop.
        for (char32_t c = 0; c <= 0xFFFF; ++c)
            taken += fits_player_name(char16_t(c)) ? 1 : 0;
        // 256 bytes less 33 controls and the one unassigned byte.
        QCOMPARE(taken, 256 - 33 - 1);
    }
};

QTEST_APPLESS_MAIN(TestPlayerName)
#include "test_player_name.moc"
