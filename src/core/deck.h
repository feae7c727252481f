#pragma once
// Card codes and the 48-card deck: values 2..13 (jack 11, queen 12, king 13), suits 1..4.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/random.h"

namespace fortaklya {

constexpr int kDeckSize = 48;
constexpr int kMinValue = 2;
constexpr int kMaxValue = 13;
constexpr int kSuits = 4;
// The values a guess may name, one value button each.
constexpr int kValues = kMaxValue - kMinValue + 1;

// Slot 0 is never written; slots 1..48 hold the codes in drawing order.
using Deck = std::array<std::string, kDeckSize + 1>;

// A card as the rules and the table know it: a value 2..13 (jack 11, queen 12, king 13)
// and a suit, 1 spades, 2 clubs, 3 hearts, 4 diamonds, as the pictures draw them.
struct Card {
    int value = 0;
    int suit = 0;
    bool operator==(const Card&) const = default;
};

// "12_3" for the queen of suit 3.
std::string card_code(int value, int suit);
inline std::string card_code(Card card)
{
    return card_code(card.value, card.suit);
}
// The card a code names, read once where the code comes in; nothing for "12_", "12_5",
// "1_1" or anything else that is no card of ours.
std::optional<Card> parse_card(std::string_view code);
// The value read back from a code: the leading number of its first two characters.
int card_value(std::string_view code);

// Lays deck(1)..deck(48) out value-major, suit-minor; returns the next free slot (49).
int cards_construct(Deck& deck);
// Every order of deck(1)..deck(48) equally likely (Fisher–Yates, ascending);
// returns the last swap partner drawn.
int shuffle_deck(Deck& deck, Rng& rng);

} // namespace fortaklya
