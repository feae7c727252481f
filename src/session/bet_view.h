#pragma once
// What the bet's script asks of the table: the few things a turn shows. The table window
// is one; a test can be another, without any widget. The sounds are the session's
// signals, not the view's.
#include <cstdint>
#include <vector>

#include "core/deck.h"
#include "core/game.h"
#include "session/controls.h"
#include "session/message.h"

namespace fortaklya {

class BetView {
public:
    virtual ~BetView() = default;

    // Whose turn it is, the card number and the bank, as the rules count them.
    virtual void show_counts(Side turn, int card_number, std::int64_t bank) = 0;
    // The card on the table: face down, or `card` face up.
    virtual void show_back() = 0;
    virtual void show_face(Card card) = 0;
    // The name of `value` over the card, and hiding it again.
    virtual void show_announcement(int value) = 0;
    virtual void hide_announcement() = 0;
    // The red cross: `strokes` of its speeds::kCrossStrokes strokes drawn (0: none).
    virtual void show_cross(int strokes) = 0;
    // «Заново» dealt a fresh table: a new game with `bank` began.
    virtual void show_new_game(std::int64_t bank) = 0;
    // The cards of the bet so far, crossed where they missed; none when a bet begins.
    virtual void show_bet_cards(const std::vector<JudgedCard>& cards) = 0;
    // Opens the message window; the table reports its closing to the session.
    virtual void tell(const Message& message) = 0;
    // Tells `message` on the table itself, with no window to close: a result or a stake
    // error on a plate over the card until the next bet begins, the reshuffle on the status
    // line alone.
    virtual void tell_on_table(const Message& message) = 0;
    // The turn has passed to `side`, once the bet that passed it has been told.
    virtual void show_turn_passed(Side side) = 0;
    // The bank is spent: the game's end, with how it went, until «Заново».
    virtual void show_game_over(const GameSummary& summary) = 0;
    // Back at a kept table whose last bet the quit played out, changing the bank by `change`.
    virtual void show_settled_at_quit(std::int64_t change) = 0;
    // What the inputs show and enable (controls_for).
    virtual void show_controls(const Controls& controls) = 0;
    // After a bet the keyboard goes where the game goes on; `value_button` is the one just
    // pressed, or -1 after okay.
    virtual void keyboard_after_bet(int value_button) = 0;
};

} // namespace fortaklya
