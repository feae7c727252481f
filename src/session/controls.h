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
    bool operator==(const Controls&) const = default;
};

Controls controls_for(const TableState& state);

// The state of `game` at `stage`.
TableState table_state(const Game& game, TurnStage stage);

} // namespace fortaklya
