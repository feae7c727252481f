#pragma once
// The table kept across a quit: the bank, the turn, the last stake, the deck and where it
// rests, the game's id, and a bet of the player's still open. The next start sits the player
// at it again. The file is written by the game and may have been edited or damaged since, so
// it is read tolerantly and checked whole: what it gives is always a game the rules could
// have reached, or nothing.
//
//   fortaklya-table 1
//   game 0123456789abcdef0123456789abcdef
//   bank 250
//   turn player            (or bot)
//   stake 10
//   deck 5_1 12_3 ...      (the 48 cards in drawing order)
//   position 17            (the card drawn last, 1..48)
//   bet 3_2 7_4            (only with a bet open: its missed cards, drawn last)
//   bets 12                (the game so far: bets decided, its best bank, seconds played)
//   best 340
//   played 845
//   settled +40            (only after a quit that played a bet out: what it did to the bank)
//
// Blank lines, spaces at the ends, CR and keys of a later version are ignored.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/deck.h"
#include "core/game.h"

namespace fortaklya {

struct KeptTable {
    std::string game_id; // 32 lowercase hex digits, or empty for a game given a new id
    std::int64_t bank = kStartingBank;
    Side side = Side::bot;
    std::int64_t stake = 0; // the last stake; with a bet open, the one out of the bank
    Deck deck{};
    int position = 1;
    bool bet_open = false;    // a bet in the player's turn, waiting for the next guess
    std::vector<Card> missed; // the open bet's cards so far, every one a miss
    GameSoFar so_far{0, 0};   // a best bank of 0: none was kept, the bank stands for it
    std::int64_t seconds_played = 0;
    // The bank's change from a bet that the quit played to its end, for the next start to say.
    std::optional<std::int64_t> settled;
    bool operator==(const KeptTable&) const = default;
};

// The table as `game` stands, to be kept under `game_id`; a decided bet as its closing will
// leave the table, so the table is kept the moment the result counts. Nothing when there is
// nothing worth keeping (a spent bank and no bet) or the game is inside a turn (a card waits
// to be judged, the bot's bet is under way).
std::optional<KeptTable> kept_table_of(const Game& game, const std::string& game_id);

// Whether `table` is a game the rules could have reached (see the file's notes above).
bool is_possible_table(const KeptTable& table);

// Sits `game` down at `table`, which must be possible, with its tally.
void resume_table(Game& game, const KeptTable& table);

std::string kept_table_text(const KeptTable& table);

struct KeptTableReading {
    std::optional<KeptTable> table;
    // The text held something, but no possible table: the file is set aside.
    bool damaged = false;
};
// An empty text (or blank lines only) is no table and not damaged.
KeptTableReading read_kept_table(std::string_view text);

} // namespace fortaklya
