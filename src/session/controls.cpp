#include "session/controls.h"

namespace fortaklya {

Controls controls_for(const TableState& state)
{
    Controls c;
    const bool bot = state.side == Side::bot;
    c.new_game_enabled = state.bank_spent && !state.bet_open;
    c.okay_visible = bot;
    c.values_visible = !bot;
    if (state.stage != TurnStage::waiting) {
        // A turn under way takes no input: a click queued before it is refused anyway.
        c.stake_box_enabled = false;
        c.okay_enabled = false;
        c.values_enabled = false;
        return c;
    }
    if (c.new_game_enabled) {
        c.new_game_offered = true;
        c.keyboard = KeyboardAt::new_game;
        c.stake_box_enabled = false;
        c.okay_visible = false;
        c.values_visible = false;
        return c;
    }
    // A bet of the player's under way took its stake at its first click.
    c.stake_box_enabled = !state.bet_open;
    c.keyboard = state.bet_open ? KeyboardAt::value_keys : KeyboardAt::stake_box;
    return c;
}

TableState table_state(const Game& game, TurnStage stage)
{
    return {game.side(), game.bet_open(), game.bank_spent(), stage};
}

} // namespace fortaklya
