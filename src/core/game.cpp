/*
 * Plays the betting game: take_stake moves the stake out of the bank, then up to kAttemptsPerBet
 * attempts each draw a card and judge a guess, the bot's from the guesser or the player's own.
 * phase_ steps from no_bet through attempt_due and card_drawn to decided, and each method called
 * out of its phase changes nothing. On the bot's side a hit loses the bet and running out of
 * attempts wins it; on the player's side it is the reverse. finish_bet pays any win and passes the
 * turn when the guessing side fails.
 */
#include "core/game.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/numtext.h"

namespace fortaklya {

Guesser random_guesser(Rng& rng)
{
    return [&rng](int previous) {
        int guess;
        // Eleven values from 2: the bot never names a king.
        do
            guess = static_cast<int>(rng.next() * 11) + 2;
        while (guess == previous);
        return guess;
    };
}

double read_stake(std::string_view text)
{
    // Stakes are whole: any fraction of the leading number is dropped.
    return std::floor(leading_number(text));
}

Game::Game(Shuffler shuffler, Guesser guesser) : dealer_(std::move(shuffler)), guesser_(std::move(guesser))
{
    new_game();
}

Game::Game(Rng& rng) : Game(shuffle_with(rng), random_guesser(rng)) {}

void Game::new_game(std::int64_t bank)
{
    // A negative bank is clamped to 0, and the best bank so far starts equal to the bank.
    bank_ = std::max<std::int64_t>(bank, 0);
    side_ = Side::bot;
    so_far_ = {0, bank_};
    clear_bet();
}

void Game::restore_so_far(const GameSoFar& tally)
{
    so_far_.bets = std::max(tally.bets, 0);
    // A tally behind its own bank cannot be: the bank is the least its best was.
    so_far_.best_bank = std::max(tally.best_bank, bank_);
}

void Game::clear_bet()
{
    phase_ = Phase::no_bet;
    result_ = BetResult::going_on;
    paid_ = false;
    attempt_ = 0;
    misses_ = 0;
    card_value_ = 0;
    bot_guess_ = 0;
    // Values run 2..13, so starting each bet at 1 excludes no value from its first guess.
    previous_guess_ = 1;
    bet_cards_.clear();
}

void Game::resume(std::int64_t bank, Side side, std::int64_t stake, bool open_bet, const std::vector<Card>& missed)
{
    bank_ = std::max<std::int64_t>(bank, 0);
    side_ = side;
    stake_ = std::max<std::int64_t>(stake, 0);
    so_far_ = {0, bank_};
    clear_bet();
    if (!open_bet)
        return;
    phase_ = Phase::attempt_due;
    // Each missed card counts as a used attempt and a miss: two missed cards resume with the third
    // attempt due.
    attempt_ = static_cast<int>(missed.size());
    misses_ = attempt_;
    for (const Card& card : missed)
        bet_cards_.push_back({card, false});
}

StakeVerdict Game::take_stake(double stake)
{
    if (phase_ != Phase::no_bet)
        return StakeVerdict::bet_under_way;
    stake = std::floor(stake);
    // Compared as read, before any conversion: NaN and 1e30 are refused, nothing wraps.
    if (!(stake > 0))
        return StakeVerdict::not_positive;
    // 2^63 and above cannot be a bank; below it the conversion is exact, so the
    // comparison is too (a double near the cap would round the bank up).
    if (stake >= 9223372036854775808.0 || static_cast<std::int64_t>(stake) > bank_)
        return StakeVerdict::over_bank;
    // Example: bank 100, stake 30.7 floors to 30, and the bank becomes 70.
    stake_ = static_cast<std::int64_t>(stake);
    bank_ -= stake_;
    clear_bet();
    phase_ = Phase::attempt_due;
    return StakeVerdict::taken;
}

std::optional<Dealer::Card> Game::begin_attempt()
{
    // No card is drawn unless one is due and attempts remain.
    if (phase_ != Phase::attempt_due || attempt_ >= kAttemptsPerBet)
        return std::nullopt;
    attempt_ += 1;
    Dealer::Card card = dealer_.draw();
    card_value_ = card.value;
    card_ = card.face;
    bot_guess_ = 0;
    phase_ = Phase::card_drawn;
    return card;
}

int Game::bot_guess()
{
    if (side_ != Side::bot || phase_ != Phase::card_drawn)
        return 0;
    // Guessed once per card and cached, so asking twice gives the same value; begin_attempt resets
    // it to 0.
    if (bot_guess_ == 0 && guesser_) {
        bot_guess_ = guesser_(previous_guess_);
        // Fed to the next call, so consecutive guesses in a bet differ.
        previous_guess_ = bot_guess_;
    }
    return bot_guess_;
}

Judgement Game::judge(int guess)
{
    // Outside card_drawn nothing changes: hit is false with the standing result.
    if (phase_ != Phase::card_drawn)
        return {false, result_};
    Judgement judgement;
    judgement.hit = guess == card_value_;
    if (!judgement.hit)
        misses_ += 1;
    bet_cards_.push_back({card_, judgement.hit});
    // begin_attempt already counted this card, so judging the last one sees attempt_ equal to
    // kAttemptsPerBet.
    const bool last_attempt = attempt_ >= kAttemptsPerBet;
    if (side_ == Side::bot) {
        if (judgement.hit)
            judgement.bet = BetResult::lost;
        else if (last_attempt)
            judgement.bet = BetResult::won;
    } else {
        if (judgement.hit)
            judgement.bet = BetResult::won;
        else if (last_attempt)
            judgement.bet = BetResult::lost;
    }
    result_ = judgement.bet;
    if (judgement.bet != BetResult::going_on)
        so_far_.bets += 1;
    phase_ = judgement.bet == BetResult::going_on ? Phase::attempt_due : Phase::decided;
    return judgement;
}

std::int64_t Game::pay_out()
{
    // paid_ adds the win once per bet however often this is called. Example: bank 70 after a stake
    // of 30 becomes 70 + 60 = 130.
    if (phase_ == Phase::decided && result_ == BetResult::won && !paid_) {
        // Twice the stake comes back; the stake is at most the bank before the bet,
        // so only the sum can pass the cap.
        bank_ = stake_ > (kBankCap - bank_) / 2 ? kBankCap : bank_ + 2 * stake_;
        paid_ = true;
        so_far_.best_bank = std::max(so_far_.best_bank, bank_);
    }
    return bank_;
}

BetEnd Game::finish_bet()
{
    BetEnd end;
    end.turn = side_;
    if (phase_ != Phase::decided)
        return end;
    pay_out();
    end.result = result_;
    // The guessing side fails when the bot's bet is won or the player's is lost, and the turn then
    // passes.
    const bool passes =
        (side_ == Side::bot && result_ == BetResult::won) || (side_ == Side::player && result_ == BetResult::lost);
    if (passes)
        side_ = side_ == Side::bot ? Side::player : Side::bot;
    end.turn = side_;
    end.turn_passed = passes;
    // paid_, bet_cards_ and previous_guess_ are left as they were; clear_bet resets them when the
    // next stake is taken.
    phase_ = Phase::no_bet;
    result_ = BetResult::going_on;
    attempt_ = 0;
    misses_ = 0;
    bot_guess_ = 0;
    card_value_ = 0;
    return end;
}

int Game::card_number() const
{
    // On the bot's side the number is the attempt, at least 1 before the first draw; on the
    // player's side it counts misses, so it only advances after a miss.
    if (side_ == Side::bot)
        return std::max(attempt_, 1);
    return misses_ + 1;
}

} // namespace fortaklya
