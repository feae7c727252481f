/*
 * Converts between a live Game, a KeptTable and the table's text. kept_table_of reads the game
 * through its accessors, and read_kept_table first gathers each line's words under its key and
 * then converts them. Both return a table only after is_possible_table accepts it, whether it came
 * from a running game or from a file. resume_table expects such a table and hands it to the
 * dealer, then to the game, then to its tally. kept_table_text writes each key in the form
 * read_kept_table reads it back.
 */
#include "core/kept_table.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <map>
#include <set>
#include <utility>

#include "core/record_delivery.h"

namespace fortaklya {

namespace {

constexpr std::string_view kHeader = "fortaklya-table 1";

// Strips spaces, tabs and CR from both ends, so a CR left by a CRLF line goes here. A text holding
// nothing else gives an empty view.
std::string_view trimmed(std::string_view text)
{
    constexpr std::string_view kSpace = " \t\r";
    const auto first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

// Splits on runs of spaces and tabs: "deck  5_1\t12_3" gives "deck", "5_1" and "12_3". An
// all-blank text gives no words.
std::vector<std::string_view> words_of(std::string_view text)
{
    std::vector<std::string_view> words;
    while (!(text = trimmed(text)).empty()) {
        const auto end = std::min(text.find_first_of(" \t"), text.size());
        words.push_back(text.substr(0, end));
        text.remove_prefix(end);
    }
    return words;
}

// A whole number written plainly: digits only, no sign, no spaces, nothing after.
std::optional<std::int64_t> whole_number(std::string_view text)
{
    // Nineteen digits can still exceed the int64 maximum; from_chars then reports out of range and
    // the result is nothing. Leading zeros are accepted: "007" is 7.
    if (text.empty() || text.size() > 19
        || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// A whole number with its sign: "+40", "-40", "+0".
std::string signed_text(std::int64_t value)
{
    // Zero gets "+" as well, since signed_number refuses a number without its sign.
    return (value < 0 ? "" : "+") + std::to_string(value);
}

std::optional<std::int64_t> signed_number(std::string_view text)
{
    // Needs a sign and at least one plain digit after it: "+", "40" and "+-4" all give nothing.
    if (text.size() < 2 || (text.front() != '+' && text.front() != '-'))
        return std::nullopt;
    const std::optional<std::int64_t> size = whole_number(text.substr(1));
    if (!size)
        return std::nullopt;
    return text.front() == '-' ? -*size : *size;
}

std::optional<Card> exact_card(std::string_view code)
{
    // Only a code that card_code writes back exactly as given counts, so the comparison with the
    // deck's codes in is_possible_table matches on one spelling.
    const std::optional<Card> card = parse_card(code);
    if (!card || card_code(*card) != code)
        return std::nullopt;
    return card;
}

} // namespace

std::optional<KeptTable> kept_table_of(const Game& game, const std::string& game_id)
{
    // Closing runs on a copy, so the caller's game keeps its decided bet. Once finish_bet has
    // closed the bet it is no longer decided, so the recursion goes one level only.
    if (game.bet_decided()) {
        // Its result already counts everywhere else: the table is the one closing it leaves.
        Game closed = game;
        closed.finish_bet();
        return kept_table_of(closed, game_id);
    }
    KeptTable table;
    table.game_id = game_id;
    table.bank = game.bank();
    table.side = game.side();
    table.stake = game.stake();
    table.deck = game.dealer().cards();
    table.position = game.dealer().position();
    table.so_far = game.so_far();
    // Equal counts mean each attempt begun so far was judged a miss. A drawn card still waiting
    // for its guess would make attempt one more than misses.
    if (game.bet_open()) {
        // Only the player's bet waiting for a guess stands still between two steps.
        if (game.side() != Side::player || game.result() != BetResult::going_on || game.attempt() != game.misses())
            return std::nullopt;
        table.bet_open = true;
        for (const JudgedCard& judged : game.bet_cards())
            table.missed.push_back(judged.card);
    } else if (game.bank_spent()) {
        return std::nullopt;
    }
    // A table built from a live game goes through the same check as one read from a file, so both
    // paths refuse the same tables.
    if (!is_possible_table(table))
        return std::nullopt;
    return table;
}

bool is_possible_table(const KeptTable& table)
{
    // An empty id is allowed; any other must be a record id.
    if (!table.game_id.empty() && !is_record_id(table.game_id))
        return false;
    if (table.bank < 0 || table.stake < 0 || table.position < 1 || table.position > kDeckSize)
        return false;
    // Catches a Side holding a value outside its two enumerators.
    if (table.side != Side::bot && table.side != Side::player)
        return false;
    if (!is_whole_deck(table.deck))
        return false;
    if (!table.bet_open)
        // Nothing is left to play at a spent bank: that table is not kept.
        return table.missed.empty() && table.bank > 0;
    // An open bet between two steps is the player's, with its stake out of a bank that held
    // it, and fewer misses than would have lost it.
    if (table.side != Side::player || table.stake < 1 || table.stake > kBankCap - table.bank)
        return false;
    const int misses = static_cast<int>(table.missed.size());
    if (misses >= kAttemptsPerBet)
        return false;
    // Each missed card must be an exact code and appear only once by value and suit.
    std::set<std::pair<int, int>> seen;
    for (const Card& card : table.missed)
        if (!exact_card(card_code(card)) || !seen.insert({card.value, card.suit}).second)
            return false;
    // The cards drawn since the deck was last shuffled are those resting up to the position.
    const int from_this_deck = std::min(misses, table.position);
    for (int i = 0; i < from_this_deck; ++i) {
        const Card& card = table.missed[static_cast<std::size_t>(misses - from_this_deck + i)];
        if (card_code(card) != table.deck[static_cast<std::size_t>(table.position - from_this_deck + 1 + i)])
            return false;
    }
    return true;
}

void resume_table(Game& game, const KeptTable& table)
{
    // The deck and its position go to the dealer first; then the game takes the bank, turn, stake
    // and any open bet, and the tally is restored last.
    game.dealer().lay_out(table.deck, table.position);
    game.resume(table.bank, table.side, table.stake, table.bet_open, table.missed);
    game.restore_so_far(table.so_far);
}

std::string kept_table_text(const KeptTable& table)
{
    // The header comes first because read_kept_table refuses a text whose first non-blank line is
    // anything else.
    std::string text(kHeader);
    text += '\n';
    if (!table.game_id.empty())
        text += "game " + table.game_id + '\n';
    text += "bank " + std::to_string(table.bank) + '\n';
    text += table.side == Side::player ? "turn player\n" : "turn bot\n";
    text += "stake " + std::to_string(table.stake) + '\n';
    text += "deck";
    // Deck entries are written from index 1 to kDeckSize; index 0 is not written.
    for (int i = 1; i <= kDeckSize; ++i)
        text += ' ' + table.deck[static_cast<std::size_t>(i)];
    text += "\nposition " + std::to_string(table.position) + '\n';
    // An open bet with no misses yet writes "bet" alone. When read back, that key with no words
    // still opens the bet.
    if (table.bet_open) {
        text += "bet";
        for (const Card& card : table.missed)
            text += ' ' + card_code(card);
        text += '\n';
    }
    text += "bets " + std::to_string(table.so_far.bets) + '\n';
    text += "best " + std::to_string(table.so_far.best_bank) + '\n';
    text += "played " + std::to_string(table.seconds_played) + '\n';
    // The line appears only when a settled change is held, and signed_text gives it the sign that
    // signed_number requires.
    if (table.settled)
        text += "settled " + signed_text(*table.settled) + '\n';
    return text;
}

KeptTableReading read_kept_table(std::string_view text)
{
    KeptTableReading reading;
    std::map<std::string_view, std::vector<std::string_view>> fields;
    bool header = false;
    bool any = false;
    // Lines split at LF, and trimming removes a trailing CR, so CRLF text reads the same.
    while (!text.empty()) {
        const auto end = std::min(text.find('\n'), text.size());
        const std::string_view line = trimmed(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line.empty())
            continue;
        // The first non-blank line must be the header exactly. Anything else stops reading with
        // header false, which marks the text damaged below.
        if (!std::exchange(any, true)) {
            header = line == kHeader;
            if (!header)
                break;
            continue;
        }
        std::vector<std::string_view> words = words_of(line);
        // The trimmed line is not empty, so it has at least one word. Unknown keys are stored like
        // any other and never looked up, which is how a later version's keys are ignored.
        const std::string_view key = words.front();
        words.erase(words.begin());
        // A key twice is no longer one table.
        if (!fields.emplace(key, std::move(words)).second) {
            header = false;
            break;
        }
    }
    // An empty or all-blank text gives no table and is not damaged.
    if (!any)
        return reading;
    // Every return from here on, except the one at the end, leaves damaged set.
    reading.damaged = true;
    if (!header)
        return reading;

    // A key counts only with exactly one word after it. A line such as "bank 250 300", or a bare
    // "bank", gives nothing, and the whole table then fails.
    const auto one = [&fields](std::string_view key) -> std::optional<std::string_view> {
        const auto found = fields.find(key);
        if (found == fields.end() || found->second.size() != 1)
            return std::nullopt;
        return found->second.front();
    };
    KeptTable table;
    // The game key is optional, but when present it must hold one word.
    if (fields.count("game")) {
        const auto id = one("game");
        if (!id)
            return reading;
        table.game_id = std::string(*id);
    }
    const auto number = [&one](std::string_view key) -> std::optional<std::int64_t> {
        const auto word = one(key);
        return word ? whole_number(*word) : std::nullopt;
    };
    const auto bank = number("bank");
    const auto stake = number("stake");
    const auto position = number("position");
    const auto turn = one("turn");
    const auto deck = fields.find("deck");
    // The deck must list exactly kDeckSize words; whether they form a whole deck is left to
    // is_possible_table.
    if (!bank || !stake || !position || !turn || deck == fields.end() || deck->second.size() != kDeckSize)
        return reading;
    if (*turn != "bot" && *turn != "player")
        return reading;
    // This is checked before the cast to int, so a huge position cannot wrap into range. A
    // position of 0 is refused later by is_possible_table.
    if (*position > kDeckSize)
        return reading;
    table.bank = *bank;
    table.stake = *stake;
    table.position = static_cast<int>(*position);
    table.side = *turn == "player" ? Side::player : Side::bot;
    for (int i = 1; i <= kDeckSize; ++i)
        table.deck[static_cast<std::size_t>(i)] = std::string(deck->second[static_cast<std::size_t>(i - 1)]);
    // Each code on the bet line must be exact; one bad code fails the whole table.
    if (const auto bet = fields.find("bet"); bet != fields.end()) {
        table.bet_open = true;
        for (const std::string_view code : bet->second) {
            const std::optional<Card> card = exact_card(code);
            if (!card)
                return reading;
            table.missed.push_back(*card);
        }
    }
    // The game's tally and what a quit settled say only what the next start tells: one
    // missing or unreadable costs that line alone, never the table.
    if (const auto bets = number("bets"); bets && *bets <= std::numeric_limits<int>::max())
        table.so_far.bets = static_cast<int>(*bets);
    // A missing best stays 0, which KeptTable takes to mean no best bank was kept.
    if (const auto best = number("best"))
        table.so_far.best_bank = *best;
    if (const auto played = number("played"))
        table.seconds_played = *played;
    // If signed_number refuses the word, settled stays empty rather than failing the table.
    if (const auto settled = one("settled"))
        table.settled = signed_number(*settled);
    if (!is_possible_table(table))
        return reading;
    // damaged is cleared only here, after the table has passed every check.
    reading.table = std::move(table);
    reading.damaged = false;
    return reading;
}

} // namespace fortaklya
