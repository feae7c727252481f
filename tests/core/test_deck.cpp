/*
 * Checks the deck helpers: cards_construct lays the cards out value by value with slot 0 left
 * empty, shuffle_deck keeps each card exactly once, and card codes read and parse back into values
 * and suits. The uniformity check shuffles many copies of one fresh deck. It scores where the card
 * landing at position 2 came from with a chi-square sum. The same helper is also fed a
 * known-biased shuffle, to show that the threshold tells the two apart.
 */
#include <QtTest>
#include <algorithm>
#include <set>

#include "core/deck.h"

using namespace fortaklya;

namespace {

// 47 degrees of freedom: the 99.9th percentile of the chi-square distribution.
constexpr double kChiSquare999 = 85;

// Chi-square of where the card at position 2 came from, over many shuffles of a fresh deck.
template <typename Shuffle>
double position_two_chi_square(Shuffle shuffle)
{
    // A fixed seed makes every run draw the same shuffles, so the chi-square value and the pass or
    // fail verdict repeat from run to run.
    Rng rng(20261213);
    constexpr int kRounds = 96000;
    // Indexed by source slot 1..kDeckSize; index 0 stays unused, matching the empty slot 0 of a
    // deck.
    std::array<int, kDeckSize + 1> counts{};
    Deck fresh;
    cards_construct(fresh);
    for (int round = 0; round < kRounds; ++round) {
        // Each round shuffles a fresh copy, so the rounds are independent single shuffles rather
        // than a chain.
        Deck deck = fresh;
        shuffle(deck, rng);
        // The offset of deck[2] within the fresh order is the slot it came from; for example,
        // finding "3_1" there counts slot 5.
        ++counts[std::find(fresh.begin() + 1, fresh.end(), deck[2]) - fresh.begin()];
    }
    // With 96000 rounds over 48 slots, each slot expects 2000 hits; the sum over the 48 slots has
    // 47 degrees of freedom.
    const double expected = double(kRounds) / kDeckSize;
    double chi2 = 0;
    for (int slot = 1; slot <= kDeckSize; ++slot)
        chi2 += (counts[slot] - expected) * (counts[slot] - expected) / expected;
    return chi2;
}

} // namespace

class TestDeck : public QObject {
    Q_OBJECT
private slots:
    void construct_lays_out_value_major()
    {
        // The card with a given value and suit sits at slot 4*(value-2)+suit: value 10, suit 4
        // gives 36; value 11, suit 1 gives 37.
        Deck deck;
        cards_construct(deck);
        QCOMPARE(deck[0], std::string());
        QCOMPARE(deck[1], std::string("2_1"));
        QCOMPARE(deck[4], std::string("2_4"));
        QCOMPARE(deck[5], std::string("3_1"));
        QCOMPARE(deck[36], std::string("10_4"));
        QCOMPARE(deck[37], std::string("11_1"));
        QCOMPARE(deck[48], std::string("13_4"));
        for (int value = 2; value <= 13; ++value)
            for (int suit = 1; suit <= 4; ++suit)
                QCOMPARE(deck[4 * (value - 2) + suit], card_code(value, suit));
    }

    void construct_restores_the_order_of_a_shuffled_deck()
    {
        Deck fresh, deck;
        cards_construct(fresh);
        cards_construct(deck);
        Rng rng(1);
        shuffle_deck(deck, rng);
        // Proves the shuffle moved something, so the equality after the second cards_construct
        // shows a real reset, not an untouched deck.
        QVERIFY(deck != fresh);
        cards_construct(deck);
        QVERIFY(deck == fresh);
    }

    void shuffle_keeps_every_card_once()
    {
        Rng rng(42);
        Deck deck;
        cards_construct(deck);
        // The same deck is reshuffled in place 200 times, so most rounds also check a shuffle of
        // an already shuffled deck.
        for (int round = 0; round < 200; ++round) {
            const Deck before = deck;
            shuffle_deck(deck, rng);
            QVERIFY(deck != before);
            QCOMPARE(deck[0], std::string());
            // A set drops duplicates, so a size of kDeckSize with no empty string means every slot
            // from 1 on holds a distinct card.
            std::set<std::string> seen(deck.begin() + 1, deck.end());
            QCOMPARE(int(seen.size()), kDeckSize);
            QVERIFY(!seen.count(std::string()));
        }
    }

    // Every card must be equally likely at a position after one shuffle of a fresh deck.
    // The exchange-with-any-partner shuffle fails this clearly at position 2 (where the
    // card from slot 1 ends up far too often), so the check has teeth.
    void shuffle_is_uniform_at_position_two()
    {
        const double chi2 = position_two_chi_square([](Deck& deck, Rng& rng) { shuffle_deck(deck, rng); });
        QVERIFY2(chi2 < kChiSquare999, qPrintable(QString("chi-square %1").arg(chi2)));
    }

    void biased_shuffle_fails_the_same_check()
    {
        // Swaps each slot with a partner drawn from the whole range; a chi-square above the
        // threshold shows the check detects this bias.
        const double chi2 = position_two_chi_square([](Deck& deck, Rng& rng) {
            for (int i = 1; i <= kDeckSize; ++i)
                std::swap(deck[i], deck[rng.uniform(1, kDeckSize)]);
        });
        QVERIFY2(chi2 > kChiSquare999, qPrintable(QString("chi-square %1").arg(chi2)));
    }

    void card_value_reads_the_first_two_characters_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("value");
        QTest::newRow("2_3") << "2_3" << 2;
        QTest::newRow("7_1") << "7_1" << 7;
        QTest::newRow("10_4") << "10_4" << 10;
        QTest::newRow("12_1") << "12_1" << 12;
        QTest::newRow("13_4") << "13_4" << 13;
    }
    void card_value_reads_the_first_two_characters()
    {
        QFETCH(QString, code);
        QFETCH(int, value);
        // Two-digit values such as "10_4" must read as 10, not 1.
        QCOMPARE(card_value(code.toStdString()), value);
    }

    // A code is read into a card once, where it comes in; codes that are no card give none.
    void parse_card_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("value"); // 0: no card
        QTest::addColumn<int>("suit");
        for (int value = kMinValue; value <= kMaxValue; ++value)
            for (int suit = 1; suit <= kSuits; ++suit) {
                const std::string code = card_code(value, suit);
                QTest::newRow(code.c_str()) << QString::fromStdString(code) << value << suit;
            }
        // Malformed or out-of-range codes, each expected to parse to no card.
        for (const char* code : {"", "back", "1_1", "14_1", "12_0", "12_5", "12_", "12_1x", "_1"})
            QTest::newRow(code) << QString::fromLatin1(code) << 0 << 0;
    }
    void parse_card()
    {
        QFETCH(QString, code);
        QFETCH(int, value);
        QFETCH(int, suit);
        const std::optional<Card> card = fortaklya::parse_card(code.toStdString());
        QCOMPARE(card.has_value(), value != 0);
        if (card) {
            QCOMPARE(*card, (Card{value, suit}));
            // Round trip: the parsed card must write back to exactly the code it was read from.
            QCOMPARE(card_code(*card), code.toStdString());
        }
    }
};

// Generates main without an application object; the moc include supplies the meta-code for the
// Q_OBJECT class defined in this file.
QTEST_APPLESS_MAIN(TestDeck)
#include "test_deck.moc"
