#pragma once
// What a card is called aloud: «Дама пик», «Десятка червей». Screen readers read the card
// on the table and the cards of a bet by these names.
#include <string>
#include <string_view>

namespace fortaklya {

// The card's name in Russian (UTF-8), "" for no card. Suits as the pictures draw them:
// 1 spades, 2 clubs, 3 hearts, 4 diamonds.
std::string card_name(int value, int suit);
// The same for a card code ("12_1" is «Дама пик»).
std::string card_name(std::string_view code);
// The name of a value on its own («Дама»), "" for no value.
std::string_view value_name(int value);
// How a suit ends a card's name («пик»), "" for no suit.
std::string_view suit_name(int suit);
// A card shown face down.
std::string_view back_name();

} // namespace fortaklya
