/*
 * Writes and reads "value_suit" card codes, and builds and shuffles the deck in slots 1..48.
 */
#include "core/deck.h"

#include <utility>

#include "core/numtext.h"

namespace fortaklya {

std::string card_code(int value, int suit)
{
    return plain_number_text(value) + "_" + plain_number_text(suit);
}

int card_value(std::string_view code)
{
    // Only two characters are read: "12_3" reads "12", while "5_1" reads "5_".
    return static_cast<int>(leading_number(code.substr(0, 2)));
}

std::optional<Card> parse_card(std::string_view code)
{
    const std::size_t mark = code.find('_');
    if (mark == std::string_view::npos)
        return std::nullopt;
    const Card card{card_value(code), static_cast<int>(leading_number(code.substr(mark + 1)))};
    // Rebuilding the code and comparing refuses any spelling card_code would not write, such as a
    // leading zero or trailing text.
    if (card.value < kMinValue || card.value > kMaxValue || card.suit < 1 || card.suit > kSuits
        || card_code(card) != code)
        return std::nullopt;
    return card;
}

int cards_construct(Deck& deck)
{
    int fill = 1;
    for (int value = kMinValue; value <= kMaxValue; ++value)
        for (int suit = 1; suit <= kSuits; ++suit)
            deck[fill++] = card_code(value, suit);
    return fill;
}

int shuffle_deck(Deck& deck, Rng& rng)
{
    int partner = 0;
    for (int i = 1; i <= kDeckSize; ++i) {
        // Each slot swaps with one drawn from itself up to 48; drawing i leaves that card in
        // place.
        partner = rng.uniform(i, kDeckSize);
        std::swap(deck[i], deck[partner]);
    }
    return partner;
}

} // namespace fortaklya
