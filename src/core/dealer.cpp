/*
 * Keeps the deck in play and its resting position, plus deck checks usable without a Dealer.
 * draw() advances before reading, so a deck resting at 1 deals position 2 first, while a rebuild
 * past 48 leaves it resting at 1 and deals that card. lay_out and stack_next change the deck only
 * when their checks pass.
 */
#include "core/dealer.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace fortaklya {

bool is_whole_deck(const Deck& deck)
{
    // One flag per value and suit, at value * 5 + suit: the queen of suit 3 uses slot 12 * 5 + 3 =
    // 63.
    std::array<bool, (kMaxValue + 1) * (kSuits + 1)> seen{};
    for (int i = 1; i <= kDeckSize; ++i) {
        const std::optional<Card> card = parse_card(deck[i]);
        // Only a code exactly as the deck writes it: "05_1" or "5_1 " is no card of ours.
        if (!card || card_code(*card) != deck[i])
            return false;
        bool& was = seen[card->value * (kSuits + 1) + card->suit];
        if (was)
            return false;
        was = true;
    }
    return true;
}

Shuffler shuffle_with(Rng& rng)
{
    return [&rng](Deck& deck) { shuffle_deck(deck, rng); };
}

bool stack_cards(Deck& deck, int first, const std::vector<std::string>& codes)
{
    if (codes.empty())
        return true;
    // Example: first 47 with two codes ends at 48 and passes; three codes would need 49 and fail.
    if (first < 1 || first + static_cast<int>(codes.size()) - 1 > kDeckSize)
        return false;
    // Works on a copy, so a failure partway leaves deck untouched.
    Deck laid = deck;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const int target = first + static_cast<int>(i);
        // Searches the whole deck, so a card already at its target is found there and swapped with
        // itself.
        const auto found = std::find(laid.begin() + 1, laid.end(), codes[i]);
        if (found == laid.end())
            return false;
        const int from = static_cast<int>(found - laid.begin());
        // A card already moved into place earlier in this call is a repeat.
        if (from >= first && from < target)
            return false;
        std::swap(laid[target], laid[from]);
    }
    deck = std::move(laid);
    return true;
}

Dealer::Dealer(Shuffler shuffler) : shuffler_(std::move(shuffler))
{
    cards_construct(deck_);
}

void Dealer::rebuild()
{
    cards_construct(deck_);
    // With no shuffler the rebuilt deck keeps its fixed order.
    if (shuffler_)
        shuffler_(deck_);
    position_ = 1;
}

void Dealer::new_deck()
{
    rebuild();
}

Dealer::Card Dealer::draw()
{
    Card card;
    position_ += 1;
    if (position_ > kDeckSize) {
        rebuild();
        card.reshuffled = true;
    }
    card.position = position_;
    card.code = deck_[position_];
    card.value = card_value(card.code);
    // A code that does not parse gives a face with its value and suit 0.
    card.face = parse_card(card.code).value_or(fortaklya::Card{card.value, 0});
    return card;
}

bool Dealer::move_to(int position)
{
    if (position < 1 || position > kDeckSize)
        return false;
    position_ = position;
    return true;
}

bool Dealer::lay_out(const Deck& deck, int position)
{
    if (!is_whole_deck(deck) || position < 1 || position > kDeckSize)
        return false;
    deck_ = deck;
    position_ = position;
    return true;
}

bool Dealer::stack_next(const std::vector<std::string>& codes)
{
    // position_ + 1 is the next card draw() deals; resting at 48 it is 49, which stack_cards
    // refuses unless codes is empty.
    return stack_cards(deck_, position_ + 1, codes);
}

} // namespace fortaklya
