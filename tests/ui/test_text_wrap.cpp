// Where a text may wrap: never between a number and the word it goes with.
#include <QtTest>

#include "ui/twips.h"

using namespace fortaklya;

class TestTextWrap : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs an input with its expected result, where "_" marks a no-break space. The rows
    // cover a number after a word, a count between two words, no number at all, and spacing that
    // must stay unchanged.
    void numbers_stay_with_their_words_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept"); // "_" for a no-break space
        QTest::newRow("a place") << "Вы в горячей десятке: 1-е место"
                                 << "Вы в горячей десятке:_1-е_место";
        QTest::newRow("a bank") << "Вы проиграли, сударь. Ваш банк: 100"
                                << "Вы проиграли, сударь. Ваш банк:_100";
        QTest::newRow("English") << "Congratulations, you guessed the card! Your bank: 120"
                                 << "Congratulations, you guessed the card! Your bank:_120";
        QTest::newRow("a count before its word") << "Угадать нужно с 13 попыток"
                                                 << "Угадать нужно с_13_попыток";
        QTest::newRow("no number") << "Ход переходит к боту"
                                   << "Ход переходит к боту";
        // Spaces at the ends and the doubled pair before 100 all stay plain, so only single spaces
        // are expected to change.
        QTest::newRow("blanks at the ends and doubled stay") << " Ваш банк:  100 "
                                                             << " Ваш банк:  100 ";
        QTest::newRow("a line break stays") << "Ваш банк:\n100"
                                            << "Ваш банк:\n100";
    }
    void numbers_stay_with_their_words()
    {
        QFETCH(QString, text);
        QFETCH(QString, kept);
        // kept is copied before replace, because QString::replace changes the string it is called
        // on.
        QCOMPARE(numbers_kept_with_words(text), QString(kept).replace(u'_', QChar(0x00A0)));
    }
};

// QTEST_APPLESS_MAIN runs the tests without creating a Qt application object.
QTEST_APPLESS_MAIN(TestTextWrap)
#include "test_text_wrap.moc"
