#pragma once
// The rhythm of a turn, in seconds, in one place. Every pause goes through BetScript::pause,
// which multiplies it by the pause scale (0 in the window tests, so none of these
// numbers is ever waited for there).

namespace fortaklya::speeds {

// The bot's guess stays on the card's back a little longer than the player's own value,
// which the player has just chosen and needs no time to read.
constexpr double kBotAnnouncement = 1.1;
constexpr double kPlayerAnnouncement = 1.0;
// The face stays up before it is judged.
constexpr double kCardShown = 0.4;
// The red cross is drawn one of its six strokes at a time.
constexpr double kCrossStroke = 0.1;
// After a missed attempt, before the table moves on.
constexpr double kAfterBotMiss = 1.0;
constexpr double kAfterPlayerMiss = 0.2;

} // namespace fortaklya::speeds
