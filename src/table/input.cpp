// Stake and guess input: the stake box, okay, the value buttons and the stake check.
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

#include "core/numtext.h"
#include "table/message_window.h"
#include "table/state.h"
#include "table/table_window.h"
#include "table/texts.h"

namespace fortaklya {

namespace {

// Marks a bet or an attempt as running for as long as it lasts.
class Running {
public:
    explicit Running(bool& flag) : flag_(flag) { flag_ = true; }
    ~Running() { flag_ = false; }

private:
    bool& flag_;
};

} // namespace

void TableWindow::txt_rate_Click()
{
    txt_rate_->setText(QString());
}

double TableWindow::read_stake() const
{
    return std::floor(leading_number(txt_rate_->text().toStdString()));
}

void TableWindow::cmd_rate_accept_Click()
{
    // A click that arrives while a bet runs never starts a second one inside it.
    if (bet_running_)
        return;
    play("sounds/button.wav");
    // The stake is fixed when the bet starts; later clicks of the same bet do not read it.
    if (t_.tries == 0)
        typed_stake_ = read_stake();
    txt_rate_->setEnabled(false);
    check(-1);
}

void TableWindow::Command2_Click(int index)
{
    if (bet_running_ || index < 0 || index > 11)
        return;
    play("sounds/button.wav");
    if (t_.tries == 0)
        typed_stake_ = read_stake();
    set_value_buttons_enabled(false);
    txt_rate_->setEnabled(false);
    check(index);
}

void TableWindow::check(int index)
{
    if (t_.tries == 0) {
        // Compared as read, before any conversion: 1e30 is refused, nothing overflows.
        if (!(typed_stake_ > 0)) {
            play("sounds/alarm.wav");
            show_message(texts::kStakeNotPositive);
            return;
        }
        // 2^63 and above cannot be a bank; below it the conversion is exact, and so is the
        // comparison (the bank as a double would round up near the top of its range).
        if (typed_stake_ >= 0x1p63 || static_cast<std::int64_t>(typed_stake_) > main_.bank) {
            play("sounds/alarm.wav");
            show_message(texts::kStakeOverBank);
            return;
        }
        t_.stake = static_cast<std::int64_t>(typed_stake_);
        main_.bank -= t_.stake;
    }
    Running running(bet_running_);
    if (!t_.player_turn) {
        redraw();
        game();
    }
    if (index >= 0 && t_.player_turn) {
        redraw();
        game_p(index + 2);
    }
}

void TableWindow::my_switch(int value)
{
    static const char16_t* const kNames[] = {
        u"Двойка", u"Тройка", u"Четверка", u"Пятерка", u"Шестерка", u"Семерка",
        u"Восьмерка", u"Девятка", u"Десятка", u"Валет", u"Дама", u"Король",
    };
    QPalette palette = lbl_num_->palette();
    palette.setColor(QPalette::WindowText, QColor(25, 25, 25));
    lbl_num_->setPalette(palette);
    if (auto* halo = qobject_cast<QGraphicsDropShadowEffect*>(lbl_num_->graphicsEffect()))
        halo->setColor(QColor(255, 255, 245, 235));
    if (value >= 2 && value <= 13)
        lbl_num_->setText(QString::fromUtf16(kNames[value - 2]));
}

void TableWindow::show_message(const QString& text)
{
    if (form4_)
        form4_->show_message(text);
}

void TableWindow::enable_inputs_after_message()
{
    txt_rate_->setEnabled(true);
    set_value_buttons_enabled(true);
}

} // namespace fortaklya
