// The two guessing turns and the steps they share.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <limits>

#include "core/deck.h"
#include "core/numtext.h"
#include "core/random.h"
#include "table/table_window.h"
#include "table/texts.h"
#include "ui/picture_box.h"
#include "ui/state.h"

namespace fortaklya {

// --- Shared steps ---

void TableWindow::draw()
{
    state_.deck_pos += 1;
    if (state_.deck_pos > kDeckSize) {
        show_back();
        cards_construct();
        shuffle();
        state_.deck_pos = 1;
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
    drawn_ = QString::fromStdString(state_.deck[state_.deck_pos]);
    emit drawn(state_.deck_pos, drawn_);
}

void TableWindow::announce(int value, double seconds)
{
    show_named_value(value);
    emit announced(value);
    sleep(seconds);
    announcement_label_->hide();
}

void TableWindow::reveal()
{
    play("sounds/card.wav");
    card_picture_->set_picture(cards_.face(drawn_), drawn_);
    sleep(0.4);
}

bool TableWindow::judge(int guess) const
{
    return card_value(drawn_.toStdString()) == guess;
}

void TableWindow::cross_out()
{
    play("sounds/pencil.wav");
    for (CrossLine* line : cross_lines_) {
        line->show();
        sleep(0.1);
    }
}

void TableWindow::credit()
{
    // Twice the stake comes back; a bank this large stops growing instead of wrapping.
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    const std::int64_t won = state_.stake > (kMax - main_.bank) / 2 ? kMax : main_.bank + 2 * state_.stake;
    main_.bank = won;
}

void TableWindow::result_message(const QString& headline)
{
    show_message(headline + QStringLiteral("\r\n") + texts::kYourBank
                 + QString::fromStdString(plain_number_text(main_.bank)));
}

void TableWindow::lose_the_bet()
{
    play("sounds/beep.wav");
    if (main_.bank == 0)
        new_game_action_->setEnabled(true);
    result_message(texts::kLost);
}

// --- The player's attempt ---

void TableWindow::run_player_attempt(int value)
{
    show_back();
    if (state_.tries >= 13)
        return;
    set_cross_visible(false);
    draw();
    show_back();
    announcement_label_->show();
    announce(value, 1.0);
    reveal();
    if (!judge(value)) {
        cross_out();
        sleep(0.2);
        show_back();
        set_cross_visible(false);
        set_value_buttons_enabled(true);
        state_.tries += 1;
        redraw();
        if (state_.tries > 12) {
            set_value_buttons_visible(false);
            stake_button_->show();
            stake_button_->setEnabled(true);
            stake_box_->setEnabled(true);
            state_.player_turn = false;
            state_.tries = 0;
            redraw();
            lose_the_bet();
        }
        return;
    }
    credit();
    redraw();
    set_value_buttons_enabled(true);
    play("sounds/win.wav");
    if (hooks_.submit_if_record)
        hooks_.submit_if_record();
    result_message(texts::kPlayerHit);
    stake_box_->setEnabled(true);
    state_.tries = 0;
    redraw();
}

// --- The bot's bet ---

int TableWindow::next_bot_guess(int previous)
{
    if (bot_guesser_)
        return bot_guesser_(previous);
    // 2 to 12, never a king, never the previous guess again; as 1 is no value, the
    // first guess of a bet is free.
    int guess = previous;
    while (guess == previous)
        guess = static_cast<int>(rng_.next() * 11) + 2;
    return guess;
}

void TableWindow::run_bot_bet()
{
    state_.tries = 0;
    int previous = 1;
    for (int attempt = 1; attempt <= 13; ++attempt) {
        state_.tries = attempt;
        redraw();
        draw();
        announcement_label_->show();
        set_cross_visible(false);
        const int guess = next_bot_guess(previous);
        previous = guess;
        stake_button_->setEnabled(false);
        show_back();
        announce(guess, 1.1);
        reveal();
        if (judge(guess)) {
            redraw();
            lose_the_bet();
            stake_box_->setEnabled(true);
            stake_button_->setEnabled(true);
            state_.tries = 0;
            redraw();
            return;
        }
        cross_out();
        redraw();
        sleep(1.0);
    }
    credit();
    redraw();
    play("sounds/win.wav");
    if (hooks_.submit_if_record)
        hooks_.submit_if_record();
    result_message(texts::kBotMissedAll);
    state_.tries = 0;
    state_.player_turn = true;
    stake_box_->setEnabled(true);
    stake_button_->hide();
    show_back();
    set_cross_visible(false);
    set_value_buttons_visible(true);
    redraw();
}

} // namespace fortaklya
