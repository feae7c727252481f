#pragma once
// The sound effects of the game, as meanings. The windows say what happened and never
// name a file; which file each one is, and playing it, is the audio folder's business.

namespace fortaklya {

enum class Effect {
    button,  // any button or menu item pressed
    shuffle, // a fresh deck is shuffled
    ring,    // a new bet is ready to be placed
    card,    // a card is turned face up
    pencil,  // a missed card is crossed out
    win,     // the player won the bet
    beep,    // the player lost the bet
    alarm,   // the stake was refused
};

} // namespace fortaklya
