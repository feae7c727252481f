// The cards' names, read from the catalogue: every card as a screen reader says it.
#include <QtTest>

#include "core/deck.h"
#include "ui/texts.h"

using namespace fortaklya;

// Checks the names texts gives to cards: a data table pairs every card code with the name built
// from its value and suit words, and direct calls test the naming functions.
class TestCardNames : public QObject {
    Q_OBJECT
private slots:
    // Every card's name as a screen reader says it; codes that are no card have none.
    void card_names_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        // values[value - 2] maps value 2 to «Двойка» and so on up to 13, «Король». suits[suit - 1]
        // maps suit 1 to «пик» through 4, «бубен», so card_code(12, 1) expects «Дама пик».
        const char* values[] = {"Двойка",    "Тройка",  "Четверка", "Пятерка", "Шестерка", "Семерка",
                                "Восьмерка", "Девятка", "Десятка",  "Валет",   "Дама",     "Король"};
        const char* suits[] = {"пик", "треф", "червей", "бубен"};
        for (int value = kMinValue; value <= kMaxValue; ++value)
            for (int suit = 1; suit <= kSuits; ++suit) {
                const std::string code = card_code(value, suit);
                QTest::newRow(code.c_str())
                    << QString::fromStdString(code)
                    << QString::fromUtf8(values[value - 2]) + u' ' + QString::fromUtf8(suits[suit - 1]);
            }
        // These are strings parse_card must reject: empty, the back's name, values 1 and 14, suits
        // 0 and 5, no suit, trailing characters and no value. Each expects the empty name.
        for (const char* code : {"", "back", "1_1", "14_1", "12_0", "12_5", "12_", "12_1x", "_1"})
            QTest::newRow(code) << QString::fromLatin1(code) << QString();
    }
    void card_names()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        const std::optional<Card> card = parse_card(code.toStdString());
        // A rejected code gives an empty string, which matches the empty expected name.
        QCOMPARE(card ? texts::card_name(*card) : QString(), name);
    }
    void card_name_parts()
    {
        QCOMPARE(texts::card_name({12, 1}), QStringLiteral("Дама пик"));
        QCOMPARE(texts::card_name({10, 3}), QStringLiteral("Десятка червей"));
        QCOMPARE(texts::value_name(13), QStringLiteral("Король"));
        QCOMPARE(texts::kBackName.tr(), QStringLiteral("Рубашка"));
        // Values and suits out of range give empty names even when passed directly, not only
        // through parsing.
        QVERIFY(texts::value_name(1).isEmpty() && texts::card_name({2, 5}).isEmpty()
                && texts::card_name({2, 0}).isEmpty());
    }
};

// No application object is created, since these tests touch no widgets.
QTEST_APPLESS_MAIN(TestCardNames)
#include "test_card_names.moc"
