#pragma once
// How the table words what the session tells (session/message.h): the message window's
// text, and the same in one line for the status line.
#include <QString>

#include "session/message.h"

namespace fortaklya {

// The headline, and after a bet's result the bank on a line of its own.
QString message_text(const Message& message);
// In one line: a headline without a stop of its own gets one before the bank.
QString message_line(const Message& message);

// The time played in minutes and seconds, or past an hour in hours and minutes.
QString played_text(std::int64_t seconds);
// A game's end at a spent bank: the headline, then the bets, the best bank and the time
// played, a line each; and the same in one line for the status line.
QString game_over_text(const GameSummary& summary);
QString game_over_line(const GameSummary& summary);
// What a quit's played-out bet did to the bank, with its sign: «Ставка доиграна при выходе: +40».
QString settled_text(std::int64_t change);

} // namespace fortaklya
