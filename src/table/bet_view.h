#pragma once
// What the bet's script asks of the table: the few things a turn shows, plays and
// enables. The table window is one; a test can be another, without any widget.
#include <QString>
#include <cstdint>
#include <vector>

#include "core/game.h"
#include "ui/effects.h"

namespace fortaklya {

class BetView {
public:
    virtual ~BetView() = default;

    virtual void play(Effect effect) = 0;
    // Whose turn it is, the card number and the bank, as the rules count them.
    virtual void show_counts(Side turn, int card_number, std::int64_t bank) = 0;

    virtual void show_back() = 0;
    virtual void show_face(const QString& card) = 0;
    // The name of `value` over the card, and hiding it again.
    virtual void show_announcement(int value) = 0;
    virtual void hide_announcement() = 0;
    // The red cross: one of its six strokes at a time, or all of it hidden.
    virtual void show_cross_stroke(int stroke) = 0;
    virtual void hide_cross() = 0;
    // The cards of the bet so far, crossed where they missed; none when a bet begins.
    virtual void show_bet_cards(const std::vector<JudgedCard>& cards) = 0;
    // Opens the message window; the table reports its closing to BetScript::message_closed.
    virtual void show_message(const QString& text) = 0;

    virtual void set_stake_box_enabled(bool enabled) = 0;
    virtual void set_okay_enabled(bool enabled) = 0;
    virtual void set_okay_visible(bool visible) = 0;
    virtual void set_value_buttons_enabled(bool enabled) = 0;
    virtual void set_value_buttons_visible(bool visible) = 0;
    // The bank is spent: «Заново» may be chosen (from the menu).
    virtual void enable_new_game() = 0;
    // «Заново» in okay's place, with the keyboard: nothing else is left.
    virtual void offer_new_game() = 0;
    // After a bet the keyboard goes where the game goes on; `value_button` is the one just
    // pressed, or -1 after okay.
    virtual void keyboard_after_bet(int value_button) = 0;
};

} // namespace fortaklya
