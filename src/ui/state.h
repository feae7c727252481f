#pragma once
// The state the whole game shares: the program-wide values and the table's members.
// One instance of each, owned by the program object and handed to whoever needs it.
#include <QString>
#include <cstdint>

#include "core/deck.h"

namespace fortaklya {

// Program-wide values. Money is kept in exact whole numbers.
struct ProgramState {
    std::int16_t track_prev = 0;   // music track opened last
    std::int16_t track_cur = 0;    // music track being chosen and played
    std::int16_t record_mark = 0;  // the record line's first field, always 1 once set
    QString player_name;           // as entered, or "Anonymous"
    std::int64_t bank = 0;         // the player's bank, which is the score
    double record_min = 0;         // lowest score of the last downloaded top ten; 0 if none

    QString program_folder;        // where the pictures, sounds and music are
    QString resource(const QString& relative) const { return program_folder + u'/' + relative; }
};

// Members of the table window.
struct TableState {
    Deck deck;                     // deck[1..48] in drawing order; deck[0] stays empty
    int deck_fill = 0;             // next slot cards_construct fills
    int rnd_index = 0;             // last background number or swap partner
    std::int64_t stake = 0;        // stake of the current bet
    int deck_pos = 0;              // position of the card drawn last
    bool player_turn = false;      // true while the player guesses
    int tries = 0;                 // bot: current attempt 1..13; player: misses so far; 0 between bets
};

} // namespace fortaklya
