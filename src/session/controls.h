#pragma once
// What the table enables and shows of its inputs, as one function of where the game
// stands: the script asks for it after each step, the table only applies it.
#include "core/game.h"

namespace fortaklya {

// Where a click's turn stands.
enum class TurnStage {
    waiting, // no turn runs: the table waits for the player
    running, // a turn draws, pauses, judges
    told,    // a turn waits for the message window to be closed
};

// What the controls depend on.
struct TableState {
    Side side = Side::bot;
    bool bet_open = false;
    bool bank_spent = false;
    TurnStage stage = TurnStage::waiting;
};

// Where the keyboard goes once a click's turn has ended.
enum class KeyboardAt {
    stake_box,  // the stake box, its text selected: digits typed are a new stake
    value_keys, // the value button just pressed: a bet under way goes on by its keys
    new_game,   // «Заново», all that is left
};

struct Controls {
    bool stake_box_enabled = true;
    bool okay_visible = true;
    bool okay_enabled = true;
    bool values_visible = false;
    bool values_enabled = true;
    // «Заново» in okay's place, with the keyboard: nothing else is left.
    bool new_game_offered = false;
    // «Заново» in the menu: only a spent bank may start again.
    bool new_game_enabled = false;
    // After a bet ends even in the player's own turn the stake comes first, so digits typed
    // at once never guess with the old stake; Enter moves on to the value buttons.
    KeyboardAt keyboard = KeyboardAt::stake_box;
    bool operator==(const Controls&) const = default;
};

Controls controls_for(const TableState& state);

// The state of `game` at `stage`.
TableState table_state(const Game& game, TurnStage stage);

} // namespace fortaklya
