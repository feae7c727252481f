#include "session/session.h"

#include <QRandomGenerator>
#include <algorithm>
#include <array>

#include "core/random.h"
#include "core/record_delivery.h"
#include "session/bet_view.h"
#include "session/kept_table_file.h"

namespace fortaklya {

namespace {

// A game's id: 32 hex digits from the system's source, never the game's seeded generator
// (a seed replays a game, not its ids).
QString new_game_id()
{
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(words[i / 4] >> (8 * (i % 4)));
    return QString::fromStdString(record_id_from_bytes(bytes));
}

} // namespace

Session::Session(Rng& rng, double pause_scale, QObject* parent)
    : QObject(parent), game_(rng), script_(game_, pause_scale)
{
    connect(&script_, &BetScript::effect, this, &Session::effect);
    connect(&script_, &BetScript::running_changed, this, &Session::running_changed);
    connect(&script_, &BetScript::drawn, this, &Session::drawn);
    connect(&script_, &BetScript::announced, this, &Session::announced);
    // Each bet counts for the game and the player at the table when it ended.
    script_.set_played_time([this] { return seconds_played(); });
    connect(&script_, &BetScript::bet_ended, this,
            [this](Side side, bool won, qint64 bank) { emit bet_ended(side, won, bank, game_id_, player_name_); });
}

// The script's frames go before the rules they step through.
Session::~Session() = default;

void Session::set_view(BetView& view)
{
    view_ = &view;
    script_.set_view(view);
}

void Session::seat(const QString& name)
{
    player_name_ = name;
    // The time at the start window is not play.
    if (game_.so_far().bets == 0 && !game_.bet_open())
        clock_.start();
    emit seated(player_name_);
}

void Session::set_pace(Pace pace)
{
    if (pace == script_.pace())
        return;
    script_.set_pace(pace);
    emit pace_changed(pace);
}

void Session::deal()
{
    start(false);
}

void Session::new_game()
{
    // Never inside a turn: the rules under a running bet stay as the bet left them.
    if (running())
        return;
    start(true);
}

std::optional<KeptTable> Session::kept_table() const
{
    // Inside a turn only a decided bet is kept: its result already counts everywhere else.
    if (running() && !game_.bet_decided())
        return std::nullopt;
    std::optional<KeptTable> table = kept_table_of(game_, game_id_.toStdString());
    if (table) {
        table->seconds_played = seconds_played();
        table->settled = settled_at_quit_;
    }
    return table;
}

std::optional<KeptTable> Session::table_in_file() const
{
    return read_kept_table_file(kept_table_file_);
}

void Session::write_table_to_file() const
{
    write_kept_table_file(kept_table_file_, kept_table());
}

std::int64_t Session::seconds_played() const
{
    return seconds_before_ + (clock_.isValid() ? clock_.elapsed() / 1000 : 0);
}

void Session::finish_turn()
{
    // Only a bet still undecided is the quit's doing; one already told was seen.
    const bool undecided = running() && game_.bet_open() && game_.result() == BetResult::going_on;
    const std::int64_t before = game_.bank() + game_.stake();
    script_.finish_now();
    if (undecided && !game_.bet_open())
        settled_at_quit_ = game_.bank() - before;
}

void Session::resume(const KeptTable& table)
{
    if (running() || !is_possible_table(table))
        return;
    resume_table(game_, table);
    game_id_ = table.game_id.empty() ? new_game_id() : QString::fromStdString(table.game_id);
    seconds_before_ = std::max<std::int64_t>(table.seconds_played, 0);
    clock_.start();
    script_.show_counts();
    if (view_) {
        view_->show_bet_cards(game_.bet_cards());
        view_->show_cross(0);
        view_->show_back();
    }
    script_.show_controls();
    emit game_started(game_id_);
    if (view_ && table.settled)
        view_->show_settled_at_quit(*table.settled);
}

void Session::start(bool again)
{
    game_.new_game();
    game_id_ = new_game_id();
    seconds_before_ = 0;
    clock_.start();
    if (!again)
        script_.show_counts();
    // A fresh table: the card face down and clean, the last game's cards gone.
    if (view_) {
        view_->show_bet_cards(game_.bet_cards());
        view_->show_cross(0);
        view_->show_back();
    }
    script_.show_controls();
    emit game_started(game_id_);
    emit effect(Effect::shuffle);
    game_.new_deck();
    if (again) {
        script_.show_counts();
        if (view_)
            view_->show_new_game(game_.bank());
    }
}

} // namespace fortaklya
