#pragma once
// Card codes and the 48-card deck: values 2..13 (jack 11, queen 12, king 13), suits 1..4.
#include <array>
#include <string>
#include <string_view>

#include "core/random.h"

namespace fortaklya {

constexpr int kDeckSize = 48;
constexpr int kMinValue = 2;
constexpr int kMaxValue = 13;
constexpr int kSuits = 4;

// Slot 0 is never written; slots 1..48 hold the codes in drawing order.
using Deck = std::array<std::string, kDeckSize + 1>;

// "12_3" for the queen of suit 3.
std::string card_code(int value, int suit);
// The value read back from a code: the leading number of its first two characters.
int card_value(std::string_view code);

// Lays deck(1)..deck(48) out value-major, suit-minor; returns the next free slot (49).
int cards_construct(Deck& deck);
// Every order of deck(1)..deck(48) equally likely (Fisher–Yates, ascending);
// returns the last swap partner drawn.
int shuffle_deck(Deck& deck, Rng& rng);

} // namespace fortaklya
