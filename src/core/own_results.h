#pragma once
// The player's own results on this machine: games, bets won and lost in each turn, the best
// bank and the best games, streaks, time played and the bank over the last two games'
// bets, kept without any network. Every game keeps one entry of its own,
// keyed by its id, and the figures are sums over the entries, so games running side by side
// under one home each change only their own entry and merge soundly.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/game.h"

namespace fortaklya {

// Bets counted by the turn they were played in.
struct BetCounts {
    std::array<int, 2> won{};  // [0] the bot's turn, [1] the player's
    std::array<int, 2> lost{}; // the same
    static std::size_t index(Side side) { return side == Side::player ? 1 : 0; }
    int total() const { return won[0] + won[1] + lost[0] + lost[1]; }
};

// The share of bets won, in whole percent; nothing before the first bet.
std::optional<int> won_percent(const BetCounts& bets);

// One game as counted from its first bet.
struct GameTally {
    std::string game;            // its id, 32 hex digits
    std::u16string name;         // the player's name
    std::int64_t started_at = 0; // its first bet's end, seconds since the epoch
    std::int64_t updated_at = 0; // its last bet's end
    std::int64_t best_bank = kStartingBank;
    BetCounts bets;
    std::int64_t played_seconds = 0; // from its first bet's end to its last's, breaks cut short
    int streak = 0;                  // bets won in a row up to its last bet
    int best_streak = 0;             // the most bets it won in a row
    std::vector<std::int64_t> banks; // the bank after each bet (the latest kMostBanks)
};

struct ResultsTotals {
    int games = 0;
    BetCounts bets;
    std::int64_t best_bank = 0; // 0 while no game was played
    std::int64_t played_seconds = 0;
    int streak = 0; // the current one: the last game played, as its last bet left it
    int best_streak = 0;
};

class OwnResults {
public:
    // Longer than this, the file folds the oldest games outside the best ten into the totals.
    static constexpr std::size_t kMostGames = 200;
    static constexpr std::size_t kBestShown = 10;
    // A game's banks kept for the chart, and how many of the games played last keep them.
    static constexpr std::size_t kMostBanks = 1000;
    static constexpr std::size_t kGamesCharted = 2;
    // A longer wait between two bets counts as this long: the player was away.
    static constexpr std::int64_t kLongestBreak = 300;

    // A bet of `game` ended: won or lost in `side`'s turn, leaving `bank`. The game's first
    // bet makes its entry, and so counts the game.
    void count_bet(const std::string& game, std::u16string_view name, Side side, bool won, std::int64_t bank,
                   std::int64_t now);

    ResultsTotals totals() const;
    // The best games, highest bank first; an equal bank, the earlier game first.
    std::vector<GameTally> best_games(std::size_t count = kBestShown) const;
    // The games played last, the latest first, at most kGamesCharted: what the chart draws.
    std::vector<GameTally> last_games() const;

    // Games not among the best and not played for `idle_seconds` leave only their counts in
    // the totals, oldest first, until at most kMostGames entries are left.
    void fold_old(std::int64_t now, std::int64_t idle_seconds = 30LL * 24 * 3600);

    const std::vector<GameTally>& games() const { return games_; }
    void add_game(GameTally tally) { games_.push_back(std::move(tally)); }
    // What games folded away left behind.
    ResultsTotals& past() { return past_; }
    const ResultsTotals& past() const { return past_; }
    bool empty() const { return games_.empty() && past_.games == 0; }

private:
    std::vector<GameTally> games_;
    ResultsTotals past_;
};

// The file: a header line, a "past" line with the totals of folded games, one "game" line
// per game (id, first and last bet, best bank, the four counts, time played, the current and
// the best streak, the name last) and a "banks" line for each of the games played last.
// UTF-8. Files of the first version (no time, streaks or banks) are read as well.
std::string write_own_results(const OwnResults& results);

struct ReadOwnResults {
    OwnResults results;
    bool damaged = false; // some of the text was not ours: the good lines are kept
};
ReadOwnResults read_own_results(std::string_view text);

} // namespace fortaklya
