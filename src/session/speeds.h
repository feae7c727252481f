#pragma once
// The rhythm of a turn, in seconds, in one place. Every pause goes through BetScript::pause,
// which multiplies it by the player's pace and then by the pause scale (0 in the window
// tests, so none of these numbers is ever waited for there).
#include "core/game.h"
#include "core/pace.h"

namespace fortaklya::speeds {

// The bot's guess stays on the card's back a little longer than the player's own value,
// which the player has just chosen and needs no time to read.
constexpr double kBotAnnouncement = 1.1;
constexpr double kPlayerAnnouncement = 1.0;
// The face stays up before it is judged.
constexpr double kCardShown = 0.4;
// The red cross is drawn one of its six strokes at a time.
constexpr double kCrossStroke = 0.1;
constexpr int kCrossStrokes = 6;
// After a missed attempt, before the table moves on.
constexpr double kAfterBotMiss = 1.0;
constexpr double kAfterPlayerMiss = 0.2;
// A reshuffle said on the status line rather than in a window stays there a moment before
// the next guess takes the line.
constexpr double kReshuffleSaid = 1.5;

// One missed attempt of the bot, and a bet of the bot that misses every time: the longest
// a bet runs without the player (about 40 s as it always was).
constexpr double kBotMissedAttempt = kBotAnnouncement + kCardShown + kCrossStrokes * kCrossStroke + kAfterBotMiss;
constexpr double kBotMissedBet = kAttemptsPerBet * kBotMissedAttempt;

} // namespace fortaklya::speeds

namespace fortaklya {

inline constexpr double kQuickBetSeconds = 8;

// What every pause is multiplied by at `pace`.
constexpr double pace_factor(Pace pace)
{
    switch (pace) {
    case Pace::brisk: return 0.5;
    case Pace::quick:
        // A touch under the limit, so that the timers' rounding to milliseconds never
        // carries a bet past it.
        return (kQuickBetSeconds - 0.25) / speeds::kBotMissedBet;
    case Pace::as_is: break;
    }
    return 1;
}

static_assert(speeds::kBotMissedBet * pace_factor(Pace::quick) <= kQuickBetSeconds);

} // namespace fortaklya
