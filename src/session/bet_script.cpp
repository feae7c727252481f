#include "session/bet_script.h"

#include <cmath>
#include <optional>
#include <utility>

#include "session/bet_view.h"
#include "session/speeds.h"

namespace fortaklya {

BetScript::BetScript(Game& game, BetView& view, double pause_scale, QObject* parent)
    : BetScript(game, pause_scale, parent)
{
    view_ = &view;
}

BetScript::BetScript(Game& game, double pause_scale, QObject* parent)
    : QObject(parent), game_(game), pause_scale_(pause_scale)
{
    wake_.setSingleShot(true);
    // A precise timer keeps the turn's rhythm; Qt measures it on the monotonic clock.
    wake_.setTimerType(Qt::PreciseTimer);
    connect(&wake_, &QTimer::timeout, this, &BetScript::wake);
}

// The frames of a turn still waiting go with run_, before the timer they wait for.
BetScript::~BetScript() = default;

void BetScript::okay(const QString& stake_text)
{
    // A click that arrives while a turn runs never starts a second bet inside it.
    if (running() || finished_)
        return;
    play(Effect::button);
    begin(click(-1, stake_text));
}

void BetScript::value_chosen(int index, const QString& stake_text)
{
    if (running() || finished_ || index < 0 || index >= kValues)
        return;
    play(Effect::button);
    begin(click(index, stake_text));
}

void BetScript::play(Effect effect)
{
    if (finishing_)
        return;
    // A skipped step makes no sound; the result and the reshuffle notice still speak.
    if (skipping_ && effect != Effect::win && effect != Effect::beep && effect != Effect::shuffle)
        return;
    emit this->effect(effect);
}

void BetScript::show_bet_cards()
{
    view_->show_bet_cards(game_.bet_cards());
}

void BetScript::skip()
{
    if (!running() || skipping_)
        return;
    skipping_ = true;
    // Waiting on the timer: wake now, from the event loop. A message being read is left
    // to the player; the rest of the turn is skipped once it is closed.
    if (waiting_ && !awaiting_message_ && wake_.isActive())
        wake_.start(0);
}

void BetScript::message_closed()
{
    if (!awaiting_message_)
        return;
    awaiting_message_ = false;
    stage_ = TurnStage::running;
    // Resumed from the event loop, not from inside the window's closing.
    wake_.start(0);
}

void BetScript::show_counts()
{
    if (game_.attempts_counted() == 0)
        play(Effect::ring);
    if (view_)
        view_->show_counts(game_.side(), game_.card_number(), game_.bank());
}

void BetScript::show_controls()
{
    if (view_)
        view_->show_controls(controls_for(table_state(game_, stage_)));
}

void BetScript::hold(bool on)
{
    held_ = on;
    if (!held_ && std::exchange(wake_deferred_, false))
        wake_.start(0);
}

void BetScript::cancel()
{
    wake_.stop();
    wake_deferred_ = false;
    waiting_ = {};
    awaiting_message_ = false;
    stage_ = TurnStage::waiting;
    if (stepping_) {
        // The frame is running right now; it goes once the step hands back control.
        cancelled_ = true;
        return;
    }
    if (!run_.done()) {
        run_ = Steps();
        emit running_changed(false);
    }
}

void BetScript::finish_now()
{
    finished_ = true;
    // From inside a step nothing can be resumed: the turn just stops there.
    if (!running() || stepping_) {
        cancel();
        return;
    }
    wake_.stop();
    wake_deferred_ = false;
    held_ = false;
    awaiting_message_ = false;
    finishing_ = true;
    // Every wait from here on is ready at once, so one resume runs the turn to its end.
    if (const std::coroutine_handle<> waiting = std::exchange(waiting_, {})) {
        stepping_ = true;
        waiting.resume();
        stepping_ = false;
    }
    finishing_ = false;
    cancelled_ = false;
    waiting_ = {};
    stage_ = TurnStage::waiting;
    run_ = Steps();
    emit running_changed(false);
}

BetScript::Wait BetScript::pause(double seconds)
{
    if (skipping_ || finishing_)
        return Wait{*this, true};
    show_controls();
    const double paced = seconds * pace_factor(pace_);
    emit pause_scheduled(paced);
    const double length = paced * pause_scale_;
    // Even a pause of nothing lets the events already pending through.
    const int ms = length > 0 && std::isfinite(length) ? static_cast<int>(std::lround(length * 1000.0)) : 0;
    if (!cancelled_)
        wake_.start(ms);
    return Wait{*this};
}

BetScript::Wait BetScript::tell(Message message)
{
    if (finishing_)
        return Wait{*this, true};
    // On the table the message is read while the game goes on: nothing waits for it.
    if (results_on_table_) {
        if (!cancelled_)
            view_->tell_on_table(message);
        if (message.what == Tell::reshuffle)
            return pause(speeds::kReshuffleSaid);
        return Wait{*this, true};
    }
    if (!cancelled_) {
        awaiting_message_ = true;
        stage_ = TurnStage::told;
        show_controls();
        view_->tell(message);
    }
    return Wait{*this};
}

void BetScript::begin(Steps steps)
{
    skipping_ = false;
    stage_ = TurnStage::running;
    show_controls();
    run_ = std::move(steps);
    emit running_changed(true);
    step([this] { run_.start(); });
}

void BetScript::wake()
{
    if (held_) {
        wake_deferred_ = true;
        return;
    }
    const std::coroutine_handle<> waiting = std::exchange(waiting_, {});
    if (!waiting || run_.done())
        return;
    step([waiting] { waiting.resume(); });
}

void BetScript::step(const std::function<void()>& go)
{
    stepping_ = true;
    go();
    stepping_ = false;
    // The turn ended in that step, or was cancelled from within it.
    if (cancelled_ || run_.done()) {
        cancelled_ = false;
        waiting_ = {};
        run_ = Steps();
        emit running_changed(false);
    }
}

Steps BetScript::click(int index, QString stake_text)
{
    co_await run_bet(index, std::move(stake_text));
    skipping_ = false;
    stage_ = TurnStage::waiting;
    show_controls();
    view_->keyboard_after_bet(index);
}

Steps BetScript::run_bet(int index, QString stake_text)
{
    // A bet's first click takes its stake; the later clicks of the same bet go on with it.
    if (!game_.bet_open()) {
        const StakeVerdict verdict = game_.take_stake(read_stake(stake_text.toStdString()));
        if (verdict == StakeVerdict::taken)
            show_bet_cards();
        if (verdict == StakeVerdict::not_positive || verdict == StakeVerdict::over_bank) {
            play(Effect::alarm);
            co_await tell({verdict == StakeVerdict::not_positive ? Tell::stake_not_positive : Tell::stake_over_bank});
            co_return;
        }
    }
    if (game_.side() == Side::bot) {
        show_counts();
        co_await run_bot_bet();
    }
    if (index >= 0 && game_.side() == Side::player) {
        show_counts();
        co_await run_player_attempt(index + 2);
    }
}

// --- Steps shared by both turns ---

Steps BetScript::present_draw(Dealer::Card card)
{
    if (card.reshuffled) {
        // The rules have rebuilt and shuffled the deck already; the table shows it, the
        // card face down and clean (a cross left there reads as a lost card). The inputs
        // stay as the bet set them: closing the notice gives nothing back.
        view_->show_back();
        view_->show_cross(0);
        play(Effect::shuffle);
        co_await tell({Tell::reshuffle});
    }
    drawn_ = card.face;
    emit drawn(card.position, drawn_);
}

Steps BetScript::announce(int value, double seconds)
{
    view_->show_announcement(value);
    emit announced(value);
    co_await pause(seconds);
    view_->hide_announcement();
}

Steps BetScript::reveal()
{
    play(Effect::card);
    view_->show_face(drawn_);
    co_await pause(speeds::kCardShown);
}

Steps BetScript::cross_out()
{
    play(Effect::pencil);
    for (int strokes = 1; strokes <= speeds::kCrossStrokes; ++strokes) {
        view_->show_cross(strokes);
        co_await pause(speeds::kCrossStroke);
    }
}

Steps BetScript::result_message(Tell what)
{
    // The result is where a skip lands: from here on the turn is heard again.
    skipping_ = false;
    co_await tell({what, game_.bank()});
}

Steps BetScript::lose_the_bet()
{
    play(Effect::beep);
    co_await result_message(Tell::lost);
}

void BetScript::after_result(const BetEnd& end)
{
    // A game ending at quit tells nothing.
    if (finishing_ || cancelled_)
        return;
    if (end.turn_passed)
        view_->show_turn_passed(end.turn);
    if (game_.bank_spent() && !game_.bet_open()) {
        const GameSoFar& tally = game_.so_far();
        view_->show_game_over({tally.bets, tally.best_bank, seconds_played_ ? seconds_played_() : 0});
    }
}

// --- The player's attempt ---

Steps BetScript::run_player_attempt(int value)
{
    view_->show_back();
    const std::optional<Dealer::Card> card = game_.begin_attempt();
    if (!card)
        co_return;
    view_->show_cross(0);
    co_await present_draw(*card);
    view_->show_back();
    co_await announce(value, speeds::kPlayerAnnouncement);
    co_await reveal();
    const bool hit = game_.judge(value).hit;
    show_bet_cards();
    if (!hit) {
        co_await cross_out();
        co_await pause(speeds::kAfterPlayerMiss);
        view_->show_back();
        view_->show_cross(0);
        show_counts();
        if (game_.result() == BetResult::lost) {
            emit bet_ended(Side::player, false, game_.bank());
            const BetEnd end = game_.finish_bet();
            show_counts();
            co_await lose_the_bet();
            after_result(end);
        }
        co_return;
    }
    game_.pay_out();
    show_counts();
    play(Effect::win);
    emit bet_ended(Side::player, true, game_.bank());
    co_await result_message(Tell::player_hit);
    after_result(game_.finish_bet());
    show_counts();
}

// --- The bot's bet ---

Steps BetScript::run_bot_bet()
{
    for (;;) {
        const std::optional<Dealer::Card> card = game_.begin_attempt();
        if (!card)
            break;
        show_counts();
        co_await present_draw(*card);
        view_->show_cross(0);
        const int guess = game_.bot_guess();
        view_->show_back();
        co_await announce(guess, speeds::kBotAnnouncement);
        co_await reveal();
        const bool hit = game_.judge(guess).hit;
        show_bet_cards();
        if (hit) {
            show_counts();
            emit bet_ended(Side::bot, false, game_.bank());
            co_await lose_the_bet();
            const BetEnd end = game_.finish_bet();
            show_counts();
            after_result(end);
            co_return;
        }
        co_await cross_out();
        show_counts();
        co_await pause(speeds::kAfterBotMiss);
    }
    // Thirteen misses: the bet is won, and the turn passes to the player.
    if (game_.result() != BetResult::won)
        co_return;
    game_.pay_out();
    show_counts();
    play(Effect::win);
    emit bet_ended(Side::bot, true, game_.bank());
    co_await result_message(Tell::bot_missed_all);
    const BetEnd end = game_.finish_bet();
    view_->show_back();
    view_->show_cross(0);
    show_counts();
    after_result(end);
}

} // namespace fortaklya
