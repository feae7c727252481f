// The two guessing turns and the steps they share.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <optional>

#include "core/numtext.h"
#include "table/speeds.h"
#include "table/table_window.h"
#include "ui/picture_box.h"
#include "ui/state.h"
#include "ui/texts.h"

namespace fortaklya {

// --- Shared steps ---

void TableWindow::present_draw(const Dealer::Card& card)
{
    // A reshuffled draw first shows the back and the shuffle notice, then continues like any other
    // card.
    if (card.reshuffled) {
        // The rules have rebuilt and shuffled the deck already; the table shows it.
        show_back();
        play(Effect::shuffle);
        // Closing the notice re-enables the inputs; the bet under way keeps them as
        // they were, so its stake cannot change and no second attempt can start.
        const bool stake_box = stake_box_->isEnabled();
        std::array<bool, 12> values{};
        for (int i = 0; i < 12; ++i)
            values[i] = value_buttons_[i]->isEnabled();
        show_message(texts::kReshuffle);
        stake_box_->setEnabled(stake_box);
        for (int i = 0; i < 12; ++i)
            value_buttons_[i]->setEnabled(values[i]);
    }
    // Kept in drawn_ so that reveal can fetch this card's face after the announcement.
    drawn_ = QString::fromStdString(card.code);
    emit drawn(card.position, drawn_);
}

// The caller shows announcement_label_ before this; here it is hidden once the pause of `seconds`
// ends.
void TableWindow::announce(int value, double seconds)
{
    show_named_value(value);
    emit announced(value);
    sleep(seconds);
    announcement_label_->hide();
}

void TableWindow::reveal()
{
    play(Effect::card);
    card_picture_->set_picture(cards_.face(drawn_), drawn_);
    sleep(speeds::kCardShown);
}

void TableWindow::cross_out()
{
    play(Effect::pencil);
    // One pencil sound, then each cross line appears in turn with a pause after every stroke.
    for (CrossLine* line : cross_lines_) {
        line->show();
        sleep(speeds::kCrossStroke);
    }
}

void TableWindow::result_message(const QString& headline)
{
    // Headline, a CRLF break, the bank label and the bank as plain number text.
    show_message(headline + QStringLiteral("\r\n") + texts::kYourBank
                 + QString::fromStdString(plain_number_text(game_.bank())));
}

void TableWindow::lose_the_bet()
{
    play(Effect::beep);
    // With an empty bank no stake can be placed, so a new game is offered.
    if (game_.bank() == 0)
        new_game_action_->setEnabled(true);
    result_message(texts::kLost);
}

// --- The player's attempt ---

void TableWindow::run_player_attempt(int value)
{
    show_back();
    const std::optional<Dealer::Card> card = game_.begin_attempt();
    // No card to draw: nothing more happens beyond the card back shown above.
    if (!card)
        return;
    set_cross_visible(false);
    present_draw(*card);
    show_back();
    announcement_label_->show();
    announce(value, speeds::kPlayerAnnouncement);
    reveal();
    // A miss crosses the card out and reopens the value buttons for the next guess, unless the bet
    // is now lost.
    if (!game_.judge(value).hit) {
        cross_out();
        sleep(speeds::kAfterPlayerMiss);
        show_back();
        set_cross_visible(false);
        set_value_buttons_enabled(true);
        redraw();
        if (game_.result() == BetResult::lost) {
            set_value_buttons_visible(false);
            stake_button_->show();
            stake_button_->setEnabled(true);
            stake_box_->setEnabled(true);
            // The bet is closed before lose_the_bet, so its empty-bank check and the message read
            // the bank as it stands after closing.
            game_.finish_bet();
            redraw();
            lose_the_bet();
        }
        return;
    }
    // A hit pays out, may submit a record through the optional hook, and reopens the stake box.
    game_.pay_out();
    redraw();
    set_value_buttons_enabled(true);
    play(Effect::win);
    if (hooks_.submit_if_record)
        hooks_.submit_if_record();
    result_message(texts::kPlayerHit);
    stake_box_->setEnabled(true);
    game_.finish_bet();
    redraw();
}

// --- The bot's bet ---

void TableWindow::run_bot_bet()
{
    // The bot keeps guessing while the game gives another card; its first hit loses the player's
    // bet and ends the turn at once.
    while (const std::optional<Dealer::Card> card = game_.begin_attempt()) {
        redraw();
        present_draw(*card);
        announcement_label_->show();
        set_cross_visible(false);
        const int guess = game_.bot_guess();
        // The stake button stays disabled while the bot is guessing.
        stake_button_->setEnabled(false);
        show_back();
        announce(guess, speeds::kBotAnnouncement);
        reveal();
        if (game_.judge(guess).hit) {
            redraw();
            lose_the_bet();
            stake_box_->setEnabled(true);
            stake_button_->setEnabled(true);
            game_.finish_bet();
            redraw();
            return;
        }
        cross_out();
        redraw();
        sleep(speeds::kAfterBotMiss);
    }
    // Thirteen misses: the bet is won, and the turn passes to the player.
    if (game_.result() != BetResult::won)
        return;
    game_.pay_out();
    redraw();
    play(Effect::win);
    if (hooks_.submit_if_record)
        hooks_.submit_if_record();
    result_message(texts::kBotMissedAll);
    game_.finish_bet();
    stake_box_->setEnabled(true);
    // The stake button is hidden and the value buttons are shown, so the player's own guessing
    // turn follows.
    stake_button_->hide();
    show_back();
    set_cross_visible(false);
    set_value_buttons_visible(true);
    redraw();
}

} // namespace fortaklya
