#pragma once
// How briskly the table plays, as the player chose: it only shortens the pauses, every
// step is still shown and nothing about the cards or the money changes. The preferences
// keep it and the session plays at it (session/speeds.h says by how much).

namespace fortaklya {

enum class Pace {
    as_is, // the pauses as they always were
    brisk, // half of them
    quick, // a whole bet of the bot's misses within kQuickBetSeconds
};

} // namespace fortaklya
