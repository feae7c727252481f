#pragma once
// One game at the table: the rules (bank, turn, deck), the bet's script and its timing,
// the player seated, the game's id and the pace. The table only draws what the session
// asks through its view (BetView) and hands it the player's clicks; the rest of the
// program follows its signals.
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include "core/effects.h"
#include "core/game.h"
#include "core/kept_table.h"
#include "core/pace.h"
#include "session/bet_script.h"

namespace fortaklya {

class BetView;
class Rng;

class Session : public QObject {
    Q_OBJECT
public:
    // `rng` shuffles and guesses and must outlive the session; `pause_scale` multiplies
    // every pause (0 in the window tests).
    Session(Rng& rng, double pause_scale, QObject* parent = nullptr);
    ~Session() override;

    // The table the session shows itself on; it must outlive the session or be replaced.
    void set_view(BetView& view);

    // The rules the table presents. Tests choose the cards and the bot's guesses through
    // its dealer and guesser.
    Game& game() { return game_; }
    const Game& game() const { return game_; }
    const QString& player_name() const { return player_name_; }
    // The id the records of this game carry, new at every game.
    const QString& game_id() const { return game_id_; }
    Pace pace() const { return script_.pace(); }
    // Whether a click's turn is still running (pausing or waiting for a message).
    bool running() const { return script_.running(); }
    bool skipping() const { return script_.skipping(); }
    bool results_on_table() const { return script_.results_on_table(); }
    // How long this game has been played: since it was dealt or the player sat down at it,
    // with what a kept table brought.
    std::int64_t seconds_played() const;
    // The table as it stands, to keep across a quit: a decided bet as its closing leaves it;
    // nothing inside an undecided turn or at a spent bank.
    std::optional<KeptTable> kept_table() const;
    // The file the table is kept in across a quit, shared by the games of one home; empty
    // keeps nothing.
    void keep_table_in(const QString& file) { kept_table_file_ = file; }
    // The table the file holds, for the start to offer.
    std::optional<KeptTable> table_in_file() const;
    // Writes the table as it stands (or none) into the file.
    void write_table_to_file() const;

    // Brings the table's counts and controls up to date with rules changed from outside
    // (tests set a bank), ringing while nothing of a bet is counted.
    void show_counts()
    {
        script_.show_counts();
        script_.show_controls();
    }

public slots:
    // The first game at the table: the starting bank, a shuffled deck, the bot's turn.
    void deal();
    // The player sits down under `name`.
    void seat(const QString& name);
    // The player's clicks: okay, and value button `index`, each with the stake box's text.
    void okay(const QString& stake_text) { script_.okay(stake_text); }
    void value_chosen(int index, const QString& stake_text) { script_.value_chosen(index, stake_text); }
    // «Заново»: a new game with the starting bank.
    void new_game();
    // Esc or a click on the card while a turn runs: on to its result.
    void skip() { script_.skip(); }
    // A help window over the table holds the turn until it is closed.
    void hold(bool on) { script_.hold(on); }
    // Stops a turn under way where it stands: the game is ending.
    void cancel() { script_.cancel(); }
    // Plays what is left of a turn under way at once and silently: the game is ending, and a
    // bet left midway counts as it would have gone. No click is taken after it.
    // A bet that this decides is remembered with the kept table (KeptTable::settled).
    void finish_turn();
    // Sits down again at a table kept by an earlier run (checked by is_possible_table), under
    // its game id, which the records go on with; a new id when it kept none.
    void resume(const KeptTable& table);
    void set_pace(Pace pace);
    // Results told on the table rather than in the message window.
    void set_results_on_table(bool on) { script_.set_results_on_table(on); }
    // The message window the session asked for has been closed.
    void message_closed() { script_.message_closed(); }

signals:
    void effect(Effect effect);
    // A bet was decided in `side`'s turn, leaving `bank`, in game `game_id` of `name`.
    void bet_ended(Side side, bool won, qint64 bank, const QString& game_id, const QString& name);
    // A game begins (the first at the table, every «Заново»), under a new id.
    void game_started(const QString& game_id);
    void seated(const QString& name);
    void pace_changed(Pace pace);
    // A click's turn began, or ended and the table waits for the player again.
    void running_changed(bool running);
    // A turn drew the card at `position`, and announced a guess.
    void drawn(int position, Card card);
    void announced(int value);

private:
    // A fresh game: bank, deck, the table shown from scratch.
    void start(bool announce);

    Game game_;
    BetScript script_;
    BetView* view_ = nullptr;
    QString player_name_;
    QString game_id_;
    QElapsedTimer clock_;
    std::int64_t seconds_before_ = 0;
    std::optional<std::int64_t> settled_at_quit_;
    QString kept_table_file_;
};

} // namespace fortaklya
