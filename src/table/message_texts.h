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

} // namespace fortaklya
