/*
 * Table-driven Qt tests for the number text helpers. They cover how number_text and
 * plain_number_text write 64-bit integers, how leading_number reads a number from the start of a
 * text, what number_scan accepts instead, and how score_text rounds. Each slot ending in _data
 * fills a column table. QtTest then feeds that table row by row into the slot of the same name
 * without the suffix, where QFETCH pulls out the row's values.
 */
#include <QtTest>
#include <cmath>

#include "core/numtext.h"

using namespace fortaklya;

class TestNumText : public QObject {
    Q_OBJECT
private slots:
    // The signed form puts a blank where a non-negative value has no minus, so the two forms agree
    // only for negatives. The large row checks that values past 32 bits keep all their digits.
    void number_texts_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("signed_text");
        QTest::addColumn<QString>("plain");
        QTest::newRow("zero") << qint64(0) << " 0"
                              << "0";
        QTest::newRow("one") << qint64(1) << " 1"
                             << "1";
        QTest::newRow("bank") << qint64(150) << " 150"
                              << "150";
        QTest::newRow("negative") << qint64(-5) << "-5"
                                  << "-5";
        QTest::newRow("large") << qint64(1234567890123) << " 1234567890123"
                               << "1234567890123";
    }
    void number_texts()
    {
        QFETCH(qint64, value);
        QFETCH(QString, signed_text);
        QFETCH(QString, plain);
        QCOMPARE(QString::fromStdString(number_text(value)), signed_text);
        QCOMPARE(QString::fromStdString(plain_number_text(value)), plain);
    }

    void leading_number_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        // Together these rows show how leading_number reads. Blanks, tabs and line feeds are
        // skipped even between digits, so " 1 2" gives 12. The read stops at the first other
        // character. A text that starts with a letter gives 0.
        QTest::newRow("plain") << "100" << 100.0;
        QTest::newRow("hint") << "ставка" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("fraction") << "0.9" << 0.9;
        QTest::newRow("trailing letters") << "150abc" << 150.0;
        QTest::newRow("blank inside") << " 1 2" << 12.0;
        QTest::newRow("tab and line feed") << "\t3\n4" << 34.0;
        QTest::newRow("comma stops") << "1,5" << 1.0;
        // One sign is taken, even with a blank after it. A second sign stops the read before any
        // digit is seen, which leaves 0.
        QTest::newRow("minus") << "-5" << -5.0;
        QTest::newRow("plus") << "+7" << 7.0;
        QTest::newRow("sign then blank") << "- 5" << -5.0;
        QTest::newRow("two signs") << "--5" << 0.0;
        QTest::newRow("leading point") << ".5" << 0.5;
        // An e or E starts an exponent only when digits follow it. Otherwise the mantissa read so
        // far stands, so both "7e" and "7e+" give 7.
        QTest::newRow("exponent") << "1e3" << 1000.0;
        QTest::newRow("exponent upper, signed") << "25E-1" << 2.5;
        QTest::newRow("exponent without digits") << "7e" << 7.0;
        QTest::newRow("exponent sign only") << "7e+" << 7.0;
        QTest::newRow("huge") << "1e30" << 1e30;
        // The &H and &O prefixes read hexadecimal and octal. &HFFFF gives -1, so up to four hex
        // digits read as a signed 16-bit value, while &H10000 goes past four digits and gives
        // 65536.
        QTest::newRow("hex") << "&H1F" << 31.0;
        QTest::newRow("hex lower") << "&hff" << 255.0;
        QTest::newRow("hex 16-bit negative") << "&HFFFF" << -1.0;
        QTest::newRow("hex 32-bit") << "&H10000" << 65536.0;
        QTest::newRow("octal") << "&O17" << 15.0;
        // An octal read stops at the first digit outside 0 to 7, so "&O78" reads only the 7.
        QTest::newRow("octal stops at 8") << "&O78" << 7.0;
        // An ampersand with an unknown letter after it, or &H with no digits, gives 0 rather than
        // a partial read.
        QTest::newRow("ampersand alone") << "&" << 0.0;
        QTest::newRow("ampersand other") << "&X12" << 0.0;
        QTest::newRow("hex without digits") << "&H" << 0.0;
        QTest::newRow("letters first") << "abc12" << 0.0;
        QTest::newRow("cyrillic then digits") << "ставка 50" << 0.0;
    }
    void leading_number()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        // QCOMPARE on doubles compares fuzzily, so parsed values such as 0.9 and 2.5 match the
        // literals even if their last bits differ.
        QCOMPARE(fortaklya::leading_number(text.toStdString()), value);
    }

    void leading_number_overflow_is_infinite()
    {
        // An exponent beyond the double range gives an infinity of the matching sign, not a
        // clamped value. An exponent below the smallest double gives 0.
        QVERIFY(std::isinf(fortaklya::leading_number("1e999")));
        QVERIFY(fortaklya::leading_number("-1e999") < 0);
        QCOMPARE(fortaklya::leading_number("1e-999"), 0.0);
    }

    void number_scan_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("digits") << "5200" << 5200.0;
        QTest::newRow("leading zeros") << "005200" << 5200.0;
        QTest::newRow("zeros") << "000000" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("fraction") << "150.5" << 150.5;
        // Unlike leading_number, number_scan takes no exponent: "1e3" stops at the e and gives 1.
        QTest::newRow("no exponent") << "1e3" << 1.0;
        QTest::newRow("text") << "abc" << 0.0;
        QTest::newRow("negative") << "-40" << -40.0;
    }
    void number_scan()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(fortaklya::number_scan(text.toStdString()), value);
    }

    void score_text_rounds_to_whole()
    {
        // score_text rounds to the nearest whole number, so 149.6 gives 150. It writes large
        // values in full digits with no exponent, so 1e20 gives a 1 and twenty zeros.
        QCOMPARE(score_text(5200), std::string("5200"));
        QCOMPARE(score_text(149.6), std::string("150"));
        QCOMPARE(score_text(-3), std::string("-3"));
        QCOMPARE(score_text(0), std::string("0"));
        QCOMPARE(score_text(1e20), std::string("100000000000000000000"));
    }
};

// QTEST_APPLESS_MAIN builds a main that runs the slots without creating any application object.
QTEST_APPLESS_MAIN(TestNumText)
#include "test_numtext.moc"
