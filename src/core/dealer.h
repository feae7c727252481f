#pragma once
// The deck in play: where the next card comes from, and the rebuild and reshuffle
// when the deck runs out.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/deck.h"
#include "core/random.h"

namespace fortaklya {

// Gives a freshly built deck its order. The game shuffles with the program's one
// generator; a test lays the cards out as it needs them.
using Shuffler = std::function<void(Deck&)>;

// Shuffles with `rng`, which must outlive the shuffler.
Shuffler shuffle_with(Rng& rng);

// Whether deck(1)..deck(48) hold each of the 48 cards once, each written as its code.
bool is_whole_deck(const Deck& deck);

// Moves the cards `codes` to positions first, first + 1, ... of `deck`, keeping it a
// permutation of the 48 cards. False, and the deck unchanged, when a code is not a
// card, repeats, or would land past position 48.
bool stack_cards(Deck& deck, int first, const std::vector<std::string>& codes);

class Dealer {
public:
    // One card taken from the deck.
    struct Card {
        int position = 0;        // 1..48, where it lay
        std::string code;        // "12_3"
        int value = 0;           // 2..13
        fortaklya::Card face;    // the card itself, read from its code once
        bool reshuffled = false; // the deck ran out, was rebuilt and shuffled first
    };

    // The deck starts in its fixed order, unshuffled, resting at position 1.
    explicit Dealer(Shuffler shuffler);

    // Rebuilds the deck in its fixed order, shuffles it and rests at position 1: the
    // first card drawn after it is the one at position 2.
    void new_deck();

    // The card after the one drawn last. Past position 48 the deck is rebuilt and
    // shuffled, and the card at position 1 is drawn.
    Card draw();

    int position() const { return position_; }
    const Deck& cards() const { return deck_; }

    // Rests the deck at `position` (1..48), so the next card drawn lies after it.
    // False, and nothing changed, for any other position.
    bool move_to(int position);
    // Takes up a kept deck resting at `position`. False, and nothing changed, unless `deck`
    // holds each of the 48 cards once and `position` is 1..48.
    bool lay_out(const Deck& deck, int position);
    // Lays `codes` out as the next cards to be drawn (see stack_cards).
    bool stack_next(const std::vector<std::string>& codes);
    // Another way to order the decks built from now on.
    void set_shuffler(Shuffler shuffler) { shuffler_ = std::move(shuffler); }

private:
    void rebuild();

    Shuffler shuffler_;
    Deck deck_;
    int position_ = 1;
};

} // namespace fortaklya
