#pragma once
// What a turn tells the player in the message window, as a meaning; the table words it.
#include <cstdint>

namespace fortaklya {

enum class Tell {
    stake_not_positive,
    stake_over_bank,
    reshuffle,      // the deck ran out and was shuffled anew
    player_hit,     // a bet won in the player's turn
    bot_missed_all, // a bet won in the bot's turn
    lost,           // a bet lost in either turn
};

// A game that ended at a spent bank, told at its end: the bets decided, the best bank it
// reached and the time played.
struct GameSummary {
    int bets = 0;
    std::int64_t best_bank = 0;
    std::int64_t seconds_played = 0;
    bool operator==(const GameSummary&) const = default;
};

struct Message {
    Tell what = Tell::reshuffle;
    // The bank a bet's result leaves; a stake error and the reshuffle notice tell none.
    std::int64_t bank = 0;
    bool operator==(const Message&) const = default;
};

// Whether the message ends a bet and tells the bank it left.
constexpr bool tells_bank(Tell what)
{
    return what == Tell::player_hit || what == Tell::bot_missed_all || what == Tell::lost;
}

} // namespace fortaklya
