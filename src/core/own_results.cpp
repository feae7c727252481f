#include "core/own_results.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "core/cp1251.h"
#include "core/record_delivery.h"

namespace fortaklya {

namespace {

constexpr std::string_view kHeader = "fortaklya-results 1";

bool better(const GameTally& a, const GameTally& b)
{
    if (a.best_bank != b.best_bank)
        return a.best_bank > b.best_bank;
    return a.started_at < b.started_at;
}

// Splits off the text up to the next blank (or the end).
std::string_view next_field(std::string_view& text)
{
    const std::size_t blank = text.find(' ');
    const std::string_view field = text.substr(0, blank);
    text.remove_prefix(blank == std::string_view::npos ? text.size() : blank + 1);
    return field;
}

template <typename Number>
std::optional<Number> read_number(std::string_view field)
{
    Number value{};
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

} // namespace

void OwnResults::count_bet(const std::string& game, std::u16string_view name, Side side, bool won, std::int64_t bank,
                           std::int64_t now)
{
    auto it = std::find_if(games_.begin(), games_.end(), [&](const GameTally& t) { return t.game == game; });
    if (it == games_.end()) {
        GameTally tally;
        tally.game = game;
        tally.started_at = now;
        games_.push_back(tally);
        it = games_.end() - 1;
    }
    it->name = name;
    it->updated_at = now;
    it->best_bank = std::max(it->best_bank, bank);
    (won ? it->bets.won : it->bets.lost)[BetCounts::index(side)] += 1;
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
    }
    return sum;
}

std::vector<GameTally> OwnResults::best_games(std::size_t count) const
{
    std::vector<GameTally> best = games_;
    std::stable_sort(best.begin(), best.end(), better);
    if (best.size() > count)
        best.resize(count);
    return best;
}

void OwnResults::fold_old(std::int64_t now, std::int64_t idle_seconds)
{
    if (games_.size() <= kMostGames)
        return;
    // The best games stay whole: the list of the best never loses one by folding.
    const std::vector<GameTally> best = best_games();
    std::vector<std::size_t> order(games_.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [this](std::size_t a, std::size_t b) { return games_[a].updated_at < games_[b].updated_at; });
    std::vector<bool> folded(games_.size(), false);
    std::size_t left = games_.size();
    for (std::size_t i : order) {
        if (left <= kMostGames)
            break;
        const GameTally& t = games_[i];
        if (now - t.updated_at < idle_seconds)
            break;
        if (std::any_of(best.begin(), best.end(), [&](const GameTally& b) { return b.game == t.game; }))
            continue;
        past_.games += 1;
        for (std::size_t k = 0; k < 2; ++k) {
            past_.bets.won[k] += t.bets.won[k];
            past_.bets.lost[k] += t.bets.lost[k];
        }
        past_.best_bank = std::max(past_.best_bank, t.best_bank);
        folded[i] = true;
        --left;
    }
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
    out += "past " + std::to_string(past.games) + ' ' + counts_text(past.bets) + ' ' + std::to_string(past.best_bank)
           + '\n';
    for (const GameTally& t : results.games()) {
        // A name stays on its line whatever it holds.
        std::u16string name = t.name;
        for (char16_t& c : name)
            if (c < 0x20 || c == 0x7f)
                c = u'?';
        out += "game " + t.game + ' ' + std::to_string(t.started_at) + ' ' + std::to_string(t.updated_at) + ' '
               + std::to_string(t.best_bank) + ' ' + counts_text(t.bets) + ' ' + encode_utf8(name) + '\n';
    }
    return out;
}

ReadOwnResults read_own_results(std::string_view text)
{
    ReadOwnResults read;
    bool header = false;
    bool past_seen = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty())
            continue;
        if (!header) {
            header = line == kHeader;
            if (!header) {
                read.damaged = true;
                // A file that does not begin as ours is read no further.
                return read;
            }
            continue;
        }
        const std::string_view kind = next_field(line);
        bool good = false;
        if (kind == "past" && !past_seen) {
            ResultsTotals past;
            const auto games = read_number<int>(next_field(line));
            if (games && read_counts(line, past.bets)) {
                const auto best = read_number<std::int64_t>(next_field(line));
                if (best && line.empty()) {
                    past.games = *games;
                    past.best_bank = *best;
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
            const auto name =
                (started && updated && best && read_counts(line, t.bets)) ? decode_utf8(line) : std::nullopt;
            const bool known = std::any_of(read.results.games().begin(), read.results.games().end(),
                                           [&](const GameTally& other) { return other.game == t.game; });
            if (name && is_record_id(t.game) && !known) {
                t.started_at = *started;
                t.updated_at = *updated;
                t.best_bank = *best;
                t.name = *name;
                read.results.add_game(std::move(t));
                good = true;
            }
        }
        if (!good)
            read.damaged = true;
    }
    if (!header && !read.results.empty())
        read.damaged = true;
    return read;
}

} // namespace fortaklya
