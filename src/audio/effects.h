#pragma once
// The sound effects of the game, as meanings. Which file each one is lives in one table
// (effects.cpp); the windows say what happened and never name a file.
#include <QString>

namespace fortaklya {

enum class Effect {
    button,   // any button or menu item pressed
    shuffle,  // a fresh deck is shuffled
    ring,     // a new bet is ready to be placed
    card,     // a card is turned face up
    pencil,   // a missed card is crossed out
    win,      // the player won the bet
    beep,     // the player lost the bet
    alarm,    // the stake was refused
};

// The effect's file, relative to the program folder ("sounds/button.wav").
QString effect_file(Effect effect);

} // namespace fortaklya
