/*
 * Keeps a tally for each game, keyed by the game's id, plus a past total that old games fold into,
 * and writes and reads them as line-based text. count_bet creates or updates a game's tally after
 * each bet. totals adds the past to the counts of every listed game, while last_games and
 * best_games choose games by their last bet or by best bank. fold_old moves idle games beyond
 * kMostGames into the past total but skips those best_games() returns. write_own_results always
 * writes the version 2 header; read_own_results also accepts version 1, whose lines lack the
 * played time and streaks.
 */
#include "core/own_results.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "core/cp1251.h"
#include "core/record_delivery.h"

namespace fortaklya {

namespace {

constexpr std::string_view kHeaderV1 = "fortaklya-results 1";
constexpr std::string_view kHeader = "fortaklya-results 2";

bool better(const GameTally& a, const GameTally& b)
{
    // The higher best bank comes first; on a tie, the game started earlier.
    if (a.best_bank != b.best_bank)
        return a.best_bank > b.best_bank;
    return a.started_at < b.started_at;
}

// Splits off the text up to the next blank (or the end).
std::string_view next_field(std::string_view& text)
{
    // Splits at one space, so two blanks in a row give an empty field, which read_number refuses.
    const std::size_t blank = text.find(' ');
    const std::string_view field = text.substr(0, blank);
    text.remove_prefix(blank == std::string_view::npos ? text.size() : blank + 1);
    return field;
}

template <typename Number>
std::optional<Number> read_number(std::string_view field)
{
    Number value{};
    // from_chars accepts a minus for signed types, so any sign is refused here. The whole field
    // must be used, and overflow gives nothing: "+5", "-5" and "5x" all give nothing.
    if (field.empty() || field.front() == '-' || field.front() == '+')
        return std::nullopt;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc() || end != field.data() + field.size())
        return std::nullopt;
    return value;
}

// The four counts and, after them, nothing or the rest.
bool read_counts(std::string_view& text, BetCounts& bets)
{
    // Reads the counts in the same order counts_text writes them.
    for (int* count : {&bets.won[0], &bets.lost[0], &bets.won[1], &bets.lost[1]}) {
        const auto value = read_number<int>(next_field(text));
        if (!value)
            return false;
        *count = *value;
    }
    return true;
}

std::string counts_text(const BetCounts& bets)
{
    return std::to_string(bets.won[0]) + ' ' + std::to_string(bets.lost[0]) + ' ' + std::to_string(bets.won[1]) + ' '
           + std::to_string(bets.lost[1]);
}

// Games by their last bet, the latest first; an equal time, the one counted later first.
std::vector<const GameTally*> by_last_bet(const std::vector<GameTally>& games)
{
    std::vector<const GameTally*> order;
    // The list is filled back to front, so stable_sort keeps the game counted later ahead when
    // both last bets have the same time.
    for (auto it = games.rbegin(); it != games.rend(); ++it)
        order.push_back(&*it);
    std::stable_sort(order.begin(), order.end(),
                     [](const GameTally* a, const GameTally* b) { return a->updated_at > b->updated_at; });
    return order;
}

} // namespace

std::optional<int> won_percent(const BetCounts& bets)
{
    const int total = bets.total();
    if (total == 0)
        return std::nullopt;
    const int won = bets.won[0] + bets.won[1];
    // Rounds half up in integers: 1 won of 8 gives (200 + 8) / 16 = 13, and 1 of 3 gives 203 / 6 =
    // 33. The 64-bit products keep large counts from overflowing.
    return static_cast<int>((200LL * won + total) / (2LL * total));
}

void OwnResults::count_bet(const std::string& game, std::u16string_view name, Side side, bool won, std::int64_t bank,
                           std::int64_t now)
{
    auto it = std::find_if(games_.begin(), games_.end(), [&](const GameTally& t) { return t.game == game; });
    // A new game starts its clock at this bet and gains no played time from it.
    if (it == games_.end()) {
        GameTally tally;
        tally.game = game;
        tally.started_at = now;
        games_.push_back(tally);
        it = games_.end() - 1;
    } else {
        // The gap since the last bet counts as play, clamped to 0..kLongestBreak. A clock set back
        // adds nothing, and a long pause adds at most kLongestBreak.
        it->played_seconds += std::clamp<std::int64_t>(now - it->updated_at, 0, kLongestBreak);
    }
    // The name is updated at every bet, so it follows the latest one.
    it->name = name;
    it->updated_at = now;
    it->best_bank = std::max(it->best_bank, bank);
    (won ? it->bets.won : it->bets.lost)[BetCounts::index(side)] += 1;
    // streak counts wins in a row; any loss resets it.
    it->streak = won ? it->streak + 1 : 0;
    it->best_streak = std::max(it->best_streak, it->streak);
    it->banks.push_back(bank);
    // Only the last kMostBanks banks are kept, dropping the oldest first.
    if (it->banks.size() > kMostBanks)
        it->banks.erase(it->banks.begin(), it->banks.end() - kMostBanks);
}

ResultsTotals OwnResults::totals() const
{
    ResultsTotals sum = past_;
    for (const GameTally& t : games_) {
        sum.games += 1;
        for (std::size_t i = 0; i < 2; ++i) {
            sum.bets.won[i] += t.bets.won[i];
            sum.bets.lost[i] += t.bets.lost[i];
        }
        sum.best_bank = std::max(sum.best_bank, t.best_bank);
        sum.played_seconds += t.played_seconds;
        sum.best_streak = std::max(sum.best_streak, t.best_streak);
    }
    const std::vector<const GameTally*> last = by_last_bet(games_);
    // The current streak is that of the game with the latest bet, replacing past_'s value; with no
    // games it is 0.
    sum.streak = last.empty() ? 0 : last.front()->streak;
    return sum;
}

std::vector<GameTally> OwnResults::last_games() const
{
    std::vector<GameTally> last;
    for (const GameTally* t : by_last_bet(games_)) {
        // Returns at most kGamesCharted games, newest first.
        if (last.size() == kGamesCharted)
            break;
        last.push_back(*t);
    }
    return last;
}

std::vector<GameTally> OwnResults::best_games(std::size_t count) const
{
    std::vector<GameTally> best = games_;
    // Games that better ranks equal keep their list order.
    std::stable_sort(best.begin(), best.end(), better);
    if (best.size() > count)
        best.resize(count);
    return best;
}

void OwnResults::fold_old(std::int64_t now, std::int64_t idle_seconds)
{
    // Nothing folds while the list holds kMostGames games or fewer.
    if (games_.size() <= kMostGames)
        return;
    // The best games stay whole: the list of the best never loses one by folding.
    const std::vector<GameTally> best = best_games();
    std::vector<std::size_t> order(games_.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Indexes are ordered by last bet, oldest first, so the longest-idle games fold first.
    std::stable_sort(order.begin(), order.end(),
                     [this](std::size_t a, std::size_t b) { return games_[a].updated_at < games_[b].updated_at; });
    std::vector<bool> folded(games_.size(), false);
    std::size_t left = games_.size();
    for (std::size_t i : order) {
        if (left <= kMostGames)
            break;
        const GameTally& t = games_[i];
        // The order runs by last bet, so once one game is too recent, every later one is too, and
        // folding stops.
        if (now - t.updated_at < idle_seconds)
            break;
        // A best game is passed over and stays listed, even when that keeps the list above
        // kMostGames.
        if (std::any_of(best.begin(), best.end(), [&](const GameTally& b) { return b.game == t.game; }))
            continue;
        past_.games += 1;
        for (std::size_t k = 0; k < 2; ++k) {
            past_.bets.won[k] += t.bets.won[k];
            past_.bets.lost[k] += t.bets.lost[k];
        }
        past_.best_bank = std::max(past_.best_bank, t.best_bank);
        past_.played_seconds += t.played_seconds;
        past_.best_streak = std::max(past_.best_streak, t.best_streak);
        folded[i] = true;
        --left;
    }
    // The games that remain keep their original order.
    std::vector<GameTally> kept;
    for (std::size_t i = 0; i < games_.size(); ++i)
        if (!folded[i])
            kept.push_back(games_[i]);
    games_ = std::move(kept);
}

std::string write_own_results(const OwnResults& results)
{
    std::string out(kHeader);
    out += '\n';
    const ResultsTotals& past = results.past();
    // The past line holds the games folded, the four counts, the best bank, the played seconds and
    // the best streak.
    out += "past " + std::to_string(past.games) + ' ' + counts_text(past.bets) + ' ' + std::to_string(past.best_bank)
           + ' ' + std::to_string(past.played_seconds) + ' ' + std::to_string(past.best_streak) + '\n';
    const std::vector<GameTally> charted = results.last_games();
    for (const GameTally& t : results.games()) {
        // A name stays on its line whatever it holds.
        std::u16string name = t.name;
        // Control characters, newline among them, become '?', so a name can never split its line.
        for (char16_t& c : name)
            if (c < 0x20 || c == 0x7f)
                c = u'?';
        // The name goes last because it can hold spaces; the reader takes the rest of the line as
        // the name.
        out += "game " + t.game + ' ' + std::to_string(t.started_at) + ' ' + std::to_string(t.updated_at) + ' '
               + std::to_string(t.best_bank) + ' ' + counts_text(t.bets) + ' ' + std::to_string(t.played_seconds) + ' '
               + std::to_string(t.streak) + ' ' + std::to_string(t.best_streak) + ' ' + encode_utf8(name) + '\n';
        // Only the games the chart draws keep their banks: the file stays small.
        const bool drawn =
            std::any_of(charted.begin(), charted.end(), [&](const GameTally& c) { return c.game == t.game; });
        // A charted game with no banks writes no banks line.
        if (drawn && !t.banks.empty()) {
            out += "banks " + t.game;
            for (std::int64_t bank : t.banks)
                out += ' ' + std::to_string(bank);
            out += '\n';
        }
    }
    return out;
}

ReadOwnResults read_own_results(std::string_view text)
{
    ReadOwnResults read;
    int version = 0; // 0 until the header is read
    bool past_seen = false;
    std::vector<GameTally> games;
    const auto game_named = [&games](std::string_view id) {
        return std::find_if(games.begin(), games.end(), [&](const GameTally& t) { return t.game == id; });
    };
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // Only LF splits lines, and nothing is trimmed.
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty())
            continue;
        if (version == 0) {
            // The first non-blank line sets the version; blank lines before it are skipped.
            version = line == kHeader ? 2 : line == kHeaderV1 ? 1 : 0;
            if (version == 0) {
                read.damaged = true;
                // A file that does not begin as ours is read no further.
                return read;
            }
            continue;
        }
        const std::string_view kind = next_field(line);
        bool good = false;
        // A second past line counts as damage, and the first one read stays.
        if (kind == "past" && !past_seen) {
            ResultsTotals past;
            const auto games_folded = read_number<int>(next_field(line));
            if (games_folded && read_counts(line, past.bets)) {
                const auto best = read_number<std::int64_t>(next_field(line));
                // A version 1 past line ends after the best bank, so the played time and best
                // streak stay 0.
                std::optional<std::int64_t> played = 0;
                std::optional<int> best_streak = 0;
                if (version >= 2) {
                    played = read_number<std::int64_t>(next_field(line));
                    best_streak = read_number<int>(next_field(line));
                }
                // Requiring an empty rest refuses any field beyond the expected ones.
                if (best && played && best_streak && line.empty()) {
                    past.games = *games_folded;
                    past.best_bank = *best;
                    past.played_seconds = *played;
                    past.best_streak = *best_streak;
                    read.results.past() = past;
                    past_seen = good = true;
                }
            }
        } else if (kind == "game") {
            GameTally t;
            t.game = std::string(next_field(line));
            const auto started = read_number<std::int64_t>(next_field(line));
            const auto updated = read_number<std::int64_t>(next_field(line));
            const auto best = read_number<std::int64_t>(next_field(line));
            // read_counts runs only once the first three numbers have read. A version 1 line goes
            // straight from the counts to the name.
            bool fields = started && updated && best && read_counts(line, t.bets);
            if (fields && version >= 2) {
                const auto played = read_number<std::int64_t>(next_field(line));
                const auto streak = read_number<int>(next_field(line));
                const auto best_streak = read_number<int>(next_field(line));
                fields = played && streak && best_streak;
                if (fields) {
                    t.played_seconds = *played;
                    t.streak = *streak;
                    t.best_streak = *best_streak;
                }
            }
            // Everything left on the line is the name, decoded from UTF-8; a line whose name fails
            // to decode is refused.
            const auto name = fields ? decode_utf8(line) : std::nullopt;
            // The id must be a record id and may appear only once. A repeated id counts as damage,
            // and the first line with that id is kept.
            if (name && is_record_id(t.game) && game_named(t.game) == games.end()) {
                t.started_at = *started;
                t.updated_at = *updated;
                t.best_bank = *best;
                t.name = *name;
                games.push_back(std::move(t));
                good = true;
            }
        } else if (kind == "banks" && version >= 2) {
            // After its game's line, once.
            const auto game = game_named(next_field(line));
            std::vector<std::int64_t> banks;
            // A banks line needs at least one number after the id.
            bool numbers = !line.empty();
            // Reading stops at kMostBanks numbers. Any number after that leaves the line
            // non-empty, and the whole banks line is refused.
            while (numbers && !line.empty() && banks.size() < OwnResults::kMostBanks) {
                const auto bank = read_number<std::int64_t>(next_field(line));
                numbers = bank.has_value();
                if (bank)
                    banks.push_back(*bank);
            }
            // The game's line must come earlier in the file, and only its first banks line counts.
            if (game != games.end() && game->banks.empty() && numbers && line.empty()) {
                game->banks = std::move(banks);
                good = true;
            }
        }
        // A bad line marks the file damaged, but reading goes on and every good line is kept. A
        // line of unknown kind also counts as bad.
        if (!good)
            read.damaged = true;
    }
    // Games join the results through add_game only after the whole text has been read.
    for (GameTally& t : games)
        read.results.add_game(std::move(t));
    return read;
}

} // namespace fortaklya
