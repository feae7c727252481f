// Stake and guess input: the stake box, okay, the value buttons and the stake check.
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "table/message_window.h"
#include "table/table_window.h"
#include "ui/state.h"
#include "ui/texts.h"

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

// The keys of each value button; the first is shown in the tooltip first.
constexpr char16_t kValueKeys[12][2] = {
    {u'2', 0}, {u'3', 0}, {u'4', 0}, {u'5', 0}, {u'6', 0}, {u'7', 0},
    {u'8', 0}, {u'9', 0}, {u'0', 0}, {u'В', u'J'}, {u'Д', u'Q'}, {u'К', u'K'},
};

} // namespace

QString value_key_hint(int index)
{
    if (index < 0 || index > 11)
        return {};
    const char16_t* keys = kValueKeys[index];
    if (keys[1] == 0)
        return QStringLiteral("Клавиша %1").arg(QChar(keys[0]));
    return QStringLiteral("Клавиши %1 и %2").arg(QChar(keys[0]), QChar(keys[1]));
}

int value_button_for_key(const QKeyEvent& key)
{
    // Shift gives the capitals and the keypad its digits; Ctrl and Alt are the menus'.
    if (key.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))
        return -1;
    // The typed character decides, so the Russian and the Latin layout both work.
    QString text = key.text();
    if (text.isEmpty() && key.key() > 0 && key.key() < 0xFFFF)
        text = QChar(key.key());
    if (text.size() != 1)
        return -1;
    const QChar typed = text.front().toUpper();
    for (int index = 0; index < 12; ++index)
        for (char16_t k : kValueKeys[index])
            if (k != 0 && typed == QChar(k))
                return index;
    return -1;
}

void TableWindow::keyPressEvent(QKeyEvent* event)
{
    const int index = value_button_for_key(*event);
    if (index < 0) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    event->accept();
    // A held key repeats; only a fresh press counts.
    if (event->isAutoRepeat())
        return;
    // Exactly a click: a hidden or disabled button takes none, and value_button_clicked
    // ignores one that arrives while an attempt runs.
    QPushButton* button = value_buttons_[index];
    if (button->isVisible() && button->isEnabled())
        button->click();
}

void TableWindow::stake_box_entered()
{
    if (stake_button_->isVisible() && stake_button_->isEnabled()) {
        stake_button_->click();
        return;
    }
    // In the player's turn the stake is typed; the value keys act once the box lets go.
    for (QPushButton* button : value_buttons_)
        if (button->isVisible() && button->isEnabled()) {
            button->setFocus(Qt::TabFocusReason);
            return;
        }
}

void TableWindow::clear_stake_box()
{
    stake_box_->setText(QString());
}

double TableWindow::read_stake() const
{
    return fortaklya::read_stake(stake_box_->text().toStdString());
}

void TableWindow::stake_accepted()
{
    // A click that arrives while a bet runs never starts a second one inside it.
    if (bet_running_)
        return;
    play(Effect::button);
    // The stake is fixed when the bet starts; later clicks of the same bet do not read it.
    if (!game_.bet_open())
        typed_stake_ = read_stake();
    stake_box_->setEnabled(false);
    run_bet(-1);
    go_on_after_bet(-1);
}

void TableWindow::value_button_clicked(int index)
{
    if (bet_running_ || index < 0 || index > 11)
        return;
    play(Effect::button);
    if (!game_.bet_open())
        typed_stake_ = read_stake();
    set_value_buttons_enabled(false);
    stake_box_->setEnabled(false);
    run_bet(index);
    go_on_after_bet(index);
}

void TableWindow::go_on_after_bet(int index)
{
    if (game_.bank() == 0 && !game_.bet_open()) {
        offer_new_game();
        return;
    }
    // The keyboard goes on where the game does: the value keys in the player's turn (on
    // the button just pressed), the stake box in the bot's.
    QPushButton* value = value_buttons_[index < 0 ? 0 : index];
    if (value->isVisible() && value->isEnabled()) {
        value->setFocus(Qt::OtherFocusReason);
    } else if (stake_box_->isEnabled() && stake_button_->isVisible()) {
        stake_box_->setFocus(Qt::OtherFocusReason);
        stake_box_->selectAll();
    }
}

void TableWindow::offer_new_game()
{
    stake_button_->hide();
    stake_box_->setEnabled(false);
    set_value_buttons_visible(false);
    new_game_button_->show();
    new_game_button_->setEnabled(true);
    new_game_button_->setFocus(Qt::OtherFocusReason);
}

void TableWindow::run_bet(int index)
{
    // A bet's first click takes its stake; the later clicks of the same bet go on with it.
    if (!game_.bet_open()) {
        const StakeVerdict verdict = game_.take_stake(typed_stake_);
        if (verdict == StakeVerdict::not_positive || verdict == StakeVerdict::over_bank) {
            play(Effect::alarm);
            show_message(verdict == StakeVerdict::not_positive ? texts::kStakeNotPositive
                                                               : texts::kStakeOverBank);
            return;
        }
    }
    Running running(bet_running_);
    if (game_.side() == Side::bot) {
        redraw();
        run_bot_bet();
    }
    if (index >= 0 && game_.side() == Side::player) {
        redraw();
        run_player_attempt(index + 2);
    }
}

void TableWindow::show_named_value(int value)
{
    static const char16_t* const kNames[] = {
        u"Двойка", u"Тройка", u"Четверка", u"Пятерка", u"Шестерка", u"Семерка",
        u"Восьмерка", u"Девятка", u"Десятка", u"Валет", u"Дама", u"Король",
    };
    QPalette palette = announcement_label_->palette();
    palette.setColor(QPalette::WindowText, QColor(25, 25, 25));
    announcement_label_->setPalette(palette);
    if (auto* halo = qobject_cast<QGraphicsDropShadowEffect*>(announcement_label_->graphicsEffect()))
        halo->setColor(QColor(255, 255, 245, 235));
    if (value >= 2 && value <= 13)
        announcement_label_->setText(QString::fromUtf16(kNames[value - 2]));
}

void TableWindow::show_message(const QString& text)
{
    if (message_window_)
        message_window_->show_message(text);
}

void TableWindow::enable_inputs_after_message()
{
    stake_box_->setEnabled(true);
    set_value_buttons_enabled(true);
}

} // namespace fortaklya
