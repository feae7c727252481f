// The two guessing turns and the steps they share.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <limits>

#include "core/deck.h"
#include "core/numtext.h"
#include "core/random.h"
#include "table/picture_box.h"
#include "table/state.h"
#include "table/table_window.h"
#include "table/texts.h"

namespace fortaklya {

// --- Shared steps ---

void TableWindow::draw()
{
    t_.deck_pos += 1;
    if (t_.deck_pos > kDeckSize) {
        show_back();
        cards_construct();
        shuffle();
        t_.deck_pos = 1;
        // Closing the notice re-enables the inputs; the bet under way keeps them as
        // they were, so its stake cannot change and no second attempt can start.
        const bool stake_box = txt_rate_->isEnabled();
        std::array<bool, 12> values{};
        for (int i = 0; i < 12; ++i)
            values[i] = command2_[i]->isEnabled();
        show_message(texts::kReshuffle);
        txt_rate_->setEnabled(stake_box);
        for (int i = 0; i < 12; ++i)
            command2_[i]->setEnabled(values[i]);
    }
    drawn_ = QString::fromStdString(t_.deck[t_.deck_pos]);
    emit drawn(t_.deck_pos, drawn_);
}

void TableWindow::announce(int value, double seconds)
{
    my_switch(value);
    emit announced(value);
    sleep(seconds);
    lbl_num_->hide();
}

void TableWindow::reveal()
{
    play("sounds/card.wav");
    img_card_->setPicture(cards_.face(drawn_), drawn_);
    sleep(0.4);
}

bool TableWindow::judge(int guess) const
{
    return card_value(drawn_.toStdString()) == guess;
}

void TableWindow::cross_out()
{
    play("sounds/pencil.wav");
    for (CrossLine* line : line1_) {
        line->show();
        sleep(0.1);
    }
}

void TableWindow::credit()
{
    // Twice the stake comes back; a bank this large stops growing instead of wrapping.
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    const std::int64_t won = t_.stake > (kMax - main_.bank) / 2 ? kMax : main_.bank + 2 * t_.stake;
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
        new_game_->setEnabled(true);
    result_message(texts::kLost);
}

// --- The player's attempt ---

void TableWindow::game_p(int value)
{
    show_back();
    if (t_.tries >= 13)
        return;
    set_cross_visible(false);
    draw();
    show_back();
    lbl_num_->show();
    announce(value, 1.0);
    reveal();
    if (!judge(value)) {
        cross_out();
        sleep(0.2);
        show_back();
        set_cross_visible(false);
        set_value_buttons_enabled(true);
        t_.tries += 1;
        redraw();
        if (t_.tries > 12) {
            set_value_buttons_visible(false);
            cmd_rate_accept_->show();
            cmd_rate_accept_->setEnabled(true);
            txt_rate_->setEnabled(true);
            t_.player_turn = false;
            t_.tries = 0;
            redraw();
            lose_the_bet();
        }
        return;
    }
    credit();
    redraw();
    set_value_buttons_enabled(true);
    play("sounds/win.wav");
    if (hooks_.Save)
        hooks_.Save();
    result_message(texts::kPlayerHit);
    txt_rate_->setEnabled(true);
    t_.tries = 0;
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

void TableWindow::game()
{
    t_.tries = 0;
    int previous = 1;
    for (int attempt = 1; attempt <= 13; ++attempt) {
        t_.tries = attempt;
        redraw();
        draw();
        lbl_num_->show();
        set_cross_visible(false);
        const int guess = next_bot_guess(previous);
        previous = guess;
        cmd_rate_accept_->setEnabled(false);
        show_back();
        announce(guess, 1.1);
        reveal();
        if (judge(guess)) {
            redraw();
            lose_the_bet();
            txt_rate_->setEnabled(true);
            cmd_rate_accept_->setEnabled(true);
            t_.tries = 0;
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
    if (hooks_.Save)
        hooks_.Save();
    result_message(texts::kBotMissedAll);
    t_.tries = 0;
    t_.player_turn = true;
    txt_rate_->setEnabled(true);
    cmd_rate_accept_->hide();
    show_back();
    set_cross_visible(false);
    set_value_buttons_visible(true);
    redraw();
}

} // namespace fortaklya
