#pragma once
// The bet's script: what a click at the table sets going, step by step, as the table shows
// it. It waits between its steps on a single-shot timer or for the message window to be
// closed, always returning to the one event loop meanwhile.
#include <QObject>
#include <QString>
#include <QTimer>
#include <coroutine>
#include <functional>

#include "core/effects.h"
#include "core/game.h"
#include "session/controls.h"
#include "session/message.h"
#include "session/speeds.h"
#include "session/steps.h"

namespace fortaklya {

class BetView;

class BetScript : public QObject {
    Q_OBJECT
public:
    // `pause_scale` multiplies every pause (0: none is waited for, though every one still
    // lets the pending events through).
    BetScript(Game& game, BetView& view, double pause_scale, QObject* parent = nullptr);
    // A script whose view is given later, before its first click (set_view).
    BetScript(Game& game, double pause_scale, QObject* parent = nullptr);
    ~BetScript() override;

    void set_view(BetView& view) { view_ = &view; }

    // The player's clicks: okay, and value button `index` (0 to kValues - 1). A bet's first click
    // takes `stake_text` as its stake. A click while a turn runs is ignored.
    void okay(const QString& stake_text);
    void value_chosen(int index, const QString& stake_text);
    // The message window the script opened has been closed.
    void message_closed();

    // Brings the table's counts and controls up to date with the rules; the table rings
    // its bell while nothing of a bet is counted yet.
    void show_counts();
    void show_controls();

    // While a help window is open over the table the turn stands still: it goes on from
    // where it stood once the window is closed, as if the pause had lasted.
    void hold(bool on);

    // Results, stake errors and the reshuffle told on the table (no window to close) or in
    // the message window.
    void set_results_on_table(bool on) { results_on_table_ = on; }
    bool results_on_table() const { return results_on_table_; }
    // How long this game has been played, kept by whoever owns the clock; asked when a
    // spent bank ends the game.
    void set_played_time(std::function<std::int64_t()> seconds) { seconds_played_ = std::move(seconds); }

    // The player's pace: every pause from now on is that much shorter.
    void set_pace(Pace pace) { pace_ = pace; }
    Pace pace() const { return pace_; }
    // Jumps to the end of the click's turn: what is left runs at once and silently, up to
    // the result, which is told and heard as ever (a reshuffle notice on the way too). The
    // cards, the guesses and the money are those the turn would have had anyway.
    void skip();
    bool skipping() const { return skipping_; }

    // Whether a click's turn is still running (pausing or waiting for a message).
    bool running() const { return !run_.done(); }
    // Stops the turn where it stands; nothing of it runs again.
    void cancel();
    // Plays what is left of the click's turn at once, before returning: silently, telling
    // nothing and waiting for nothing, with the cards, guesses and money it would have had.
    // The game is ending, and a bet left midway counts as it would have gone: no click is
    // taken after it.
    void finish_now();

signals:
    // What the table plays.
    void effect(Effect effect);
    // A turn drew the card at `position`, and announced a guess.
    void drawn(int position, Card card);
    void announced(int value);
    // A bet has been decided, in `side`'s turn, leaving `bank`.
    void bet_ended(Side side, bool won, qint64 bank);
    // A click's turn began, or ended and the table waits for the player again.
    void running_changed(bool running);
    // A pause of `seconds` at the player's pace was scheduled (before the pause scale,
    // which only the tests and the impatient change).
    void pause_scheduled(double seconds);

private:
    // What a step awaits: the wake-up timer or the message window, whichever was asked.
    struct Wait {
        BetScript& script;
        // A skipped pause does not wait at all.
        bool ready = false;
        bool await_ready() const noexcept { return ready; }
        void await_suspend(std::coroutine_handle<> waiting) const noexcept { script.waiting_ = waiting; }
        void await_resume() const noexcept {}
    };
    Wait pause(double seconds);
    Wait tell(Message message);
    void begin(Steps steps);
    // Plays `effect`, unless the turn is being skipped and it is not the result's.
    void play(Effect effect);
    void show_bet_cards();
    void wake();
    // Runs the turn on from where it stands, then lets it go if it has ended.
    void step(const std::function<void()>& go);

    Steps click(int index, QString stake_text);
    Steps run_bet(int index, QString stake_text);
    Steps run_bot_bet();
    Steps run_player_attempt(int value);
    Steps present_draw(Dealer::Card card);
    Steps announce(int value, double seconds);
    Steps reveal();
    Steps cross_out();
    Steps result_message(Tell what);
    Steps lose_the_bet();
    // After a bet's result: the hand-over said, and a spent bank's end told.
    void after_result(const BetEnd& end);

    Game& game_;
    BetView* view_ = nullptr;
    double pause_scale_;
    Pace pace_ = Pace::as_is;
    bool results_on_table_ = false;
    std::function<std::int64_t()> seconds_played_;
    bool skipping_ = false;
    // Inside finish_now(): nothing is told, heard or waited for.
    bool finishing_ = false;
    bool finished_ = false;
    TurnStage stage_ = TurnStage::waiting;
    QTimer wake_;
    std::coroutine_handle<> waiting_;
    bool awaiting_message_ = false;
    bool held_ = false;
    bool wake_deferred_ = false;
    // Inside a step: a cancel then waits until the step has handed back control.
    bool stepping_ = false;
    bool cancelled_ = false;
    Steps run_;
    Card drawn_;
};

} // namespace fortaklya
