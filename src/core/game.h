#pragma once
// The rules of play, without any presentation: the player's bank, whose turn it is,
// and a bet from its stake to its end.
//
// A bet is one stake and up to 13 attempts; each attempt draws one card, and the
// side whose turn it is guesses its value. In the bot's turn the player bets on the
// bot failing: a hit by the bot loses the stake, 13 misses win it twice and hand
// the turn to the player. In the player's turn a hit wins twice the stake, and the
// 13th miss loses it and hands the turn to the bot.
//
// The table drives a bet in steps and presents what each step reports:
//   bot's turn:    take_stake, then begin_attempt → bot_guess → judge until a
//                  judgement decides the bet; pay_out; finish_bet
//   player's turn: take_stake at a bet's first click; each click begin_attempt →
//                  judge; once decided, pay_out (a win) and finish_bet
// The money and the turn change only in these calls, so the table can show the
// bank and the counts between them exactly when it chooses to.
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/dealer.h"
#include "core/random.h"

namespace fortaklya {

constexpr std::int64_t kStartingBank = 100;
constexpr int kAttemptsPerBet = 13;
// A bank that would pass this stays at it instead of wrapping round.
constexpr std::int64_t kBankCap = std::numeric_limits<std::int64_t>::max();

// Who guesses the cards.
enum class Side {
    bot,
    player
};

// What the stake check made of a stake.
enum class StakeVerdict {
    taken,         // taken from the bank; the bet is open
    not_positive,  // 0 or less (also a text that starts with no number)
    over_bank,     // more than the bank
    bet_under_way, // a bet is open already; its stake was taken at its start
};

// Where a bet stands, always as the player's bank sees it.
enum class BetResult {
    going_on,
    won,
    lost
};

struct Judgement {
    bool hit = false;                    // the guess named the card's value
    BetResult bet = BetResult::going_on; // what the attempt did to the bet
};

// A card of a bet, as it was judged.
struct JudgedCard {
    Card card;
    bool hit = false;
};

// How a finished bet left the table.
struct BetEnd {
    BetResult result = BetResult::going_on;
    Side turn = Side::bot;    // who guesses next
    bool turn_passed = false; // the other side holds the turn now
};

// How a game has gone so far, for its end to tell: the bets decided and the highest bank.
struct GameSoFar {
    int bets = 0;
    std::int64_t best_bank = kStartingBank;
    bool operator==(const GameSoFar&) const = default;
};

// The bot's next guess, given its previous guess in the bet (1 before the first,
// which is no card value). The game's guesser never names a king and never repeats.
using Guesser = std::function<int(int previous)>;

// Draws from `rng`, which must outlive the guesser: 2..12 uniformly, drawn again
// while it equals the previous guess.
Guesser random_guesser(Rng& rng);

// The stake a text asks for: its leading number, rounded down to a whole number
// ("2.9" is 2, "-0.5" is -1, "ставка" is 0).
double read_stake(std::string_view text);

class Game {
public:
    Game(Shuffler shuffler, Guesser guesser);
    // Shuffles and guesses with the program's one generator.
    explicit Game(Rng& rng);

    // A new game: the bank (never below 0), the bot's turn, no bet. The deck is
    // left alone; new_deck() builds the new game's deck.
    void new_game(std::int64_t bank = kStartingBank);
    // A freshly built and shuffled deck, resting at position 1.
    void new_deck() { dealer_.new_deck(); }

    // Sits down at a kept table (core/kept_table.h checks it first): `bank`, `side`'s
    // turn, the last `stake`. With `open_bet` the stake is already out of the bank for a
    // bet in the player's turn that has missed the cards `missed` so far.
    void resume(std::int64_t bank, Side side, std::int64_t stake, bool open_bet, const std::vector<Card>& missed);

    // What the game has counted since it began; a kept table restores it with its bank.
    const GameSoFar& so_far() const { return so_far_; }
    void restore_so_far(const GameSoFar& tally);

    // Checks the stake of a new bet and takes it from the bank. Anything but
    // `taken` changes nothing.
    StakeVerdict take_stake(double stake);

    // Starts the next attempt of the open bet and draws its card (rebuilding and
    // reshuffling the deck when it has run out). Nothing when no attempt is due:
    // no bet is open, an attempt waits to be judged, or the bet is decided.
    std::optional<Dealer::Card> begin_attempt();

    // The bot's guess for the attempt under way; asking again gives the same guess.
    // 0 when no attempt of the bot waits for one.
    int bot_guess();

    // Judges `guess` against the card of the attempt under way. A judgement asked
    // for when no card waits to be judged changes nothing.
    Judgement judge(int guess);

    // Credits a won bet: the bank gets twice the stake, up to kBankCap. Once per
    // bet; otherwise nothing changes. Returns the bank.
    std::int64_t pay_out();

    // Closes a decided bet: pays a won one if that has not happened yet, clears the
    // counts and hands the turn over when the bet says so. An undecided bet stays.
    BetEnd finish_bet();

    Side side() const { return side_; }
    std::int64_t bank() const { return bank_; }
    std::int64_t stake() const { return stake_; }
    // A spent bank refuses every stake: only a new game goes on from here.
    bool bank_spent() const { return bank_ == 0; }
    bool bet_open() const { return phase_ != Phase::no_bet; }
    // The open bet has its result, and finish_bet() has not closed it yet.
    bool bet_decided() const { return phase_ == Phase::decided; }
    BetResult result() const { return result_; }
    // The attempt under way or last judged in the open bet, 1..13; 0 before the first.
    int attempt() const { return attempt_; }
    // Misses in the open bet.
    int misses() const { return misses_; }
    // How far the bet has gone as the table counts it: the bot's attempts begun,
    // the player's misses (a hit of the player ends the bet). 0 between bets.
    int attempts_counted() const { return side_ == Side::bot ? attempt_ : misses_; }
    // The card number the table shows: the bot's attempt under way (1 before the
    // first); in the player's turn the attempt after the misses so far.
    int card_number() const;
    // The cards judged in the open bet, or in the last one until the next takes its stake
    // (or a new game begins), in the order they were drawn.
    const std::vector<JudgedCard>& bet_cards() const { return bet_cards_; }

    const Dealer& dealer() const { return dealer_; }
    Dealer& dealer() { return dealer_; }
    void set_guesser(Guesser guesser) { guesser_ = std::move(guesser); }

private:
    enum class Phase {
        no_bet,
        attempt_due,
        card_drawn,
        decided
    };

    // No bet open, nothing counted, the bot's guessing afresh.
    void clear_bet();

    Dealer dealer_;
    Guesser guesser_;
    std::int64_t bank_ = 0;
    std::int64_t stake_ = 0;
    Side side_ = Side::bot;
    Phase phase_ = Phase::no_bet;
    BetResult result_ = BetResult::going_on;
    bool paid_ = false;
    int attempt_ = 0;
    int misses_ = 0;
    int card_value_ = 0; // value of the card drawn for the attempt under way
    Card card_;
    std::vector<JudgedCard> bet_cards_;
    int bot_guess_ = 0; // the bot's guess for the attempt under way; 0 not yet drawn
    int previous_guess_ = 1;
    GameSoFar so_far_;
};

} // namespace fortaklya
