#include "help/rules_window.h"

#include <QLabel>
#include <QPushButton>
#include <QStringList>

#include "ui/twips.h"

namespace fortaklya {

namespace {

// The rules' lines; the blanks at some ends belong to the text.
const QStringList kRules{
    QStringLiteral("Правила игры очень просты: "),
    QStringLiteral("Карты с колоды (48 карт) вытаскиваются по одной. Перед этим нужно угадать значение "
                   "карты (двойка, тройка,..., король)"),
    QStringLiteral("Угадать нужно с 13 попыток, иначе проиграете и отдадите свой ход. "),
    QStringLiteral("Вы продолжаете держать банк (тянуть карты), пока угадываете. "),
    QStringLiteral(" Если колода заканчивается, ее перемешивают. "),
    QStringLiteral("Игра не имеет конца, но вы можете установить новый рекорд."),
};

// Below the rules, in plain words: what the stake is, how each turn goes, and the keys.
const QString kHowToPlayHeading = QStringLiteral("Как играть:");
const QStringList kHowToPlay{
    QStringLiteral("Ставка — сколько из банка вы ставите на одну партию. Впишите её в поле «ставка»: "
                   "деньги уходят из банка сразу, а выигрыш приносит их назад вдвое."),
    QStringLiteral("Ход бота. Жмите «okay» и смотрите: бот называет карту за картой, до 13 раз. "
                   "Угадает хоть одну — ставка пропала. Промажет все 13 — ставка ваша вдвойне, "
                   "и угадывать теперь вам."),
    QStringLiteral("Ваш ход. Перед каждой картой нажмите её значение. Угадали — ставка вдвойне, "
                   "и ход остаётся за вами. Тринадцать промахов — ставка пропала, ход уходит к боту."),
    QStringLiteral("Клавиши: 2…9, 0 (десятка), В, Д, К — значения; Enter — «okay»; Esc или щелчок "
                   "по карте — сразу к итогу ставки; Ctrl+N — заново, когда банк пуст; Ctrl+D — "
                   "горячая десятка; Ctrl+S и Ctrl+M — звуки и музыка; Ctrl+= и Ctrl+- — крупнее "
                   "и мельче, Ctrl+0 — как было; F1 — эти правила, F2 — разрабы; Ctrl+X — уйти."),
};

QLabel* plain_label(QWidget* parent, const char* name, const QRect& geometry, const QFont& font,
                    Qt::Alignment alignment)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    label->setFont(font);
    label->setAlignment(alignment);
    // An opaque label on the window's own background, in the system's text colour.
    label->setAutoFillBackground(true);
    label->setBackgroundRole(QPalette::Window);
    label->setForegroundRole(QPalette::WindowText);
    return label;
}

} // namespace

RulesWindow::RulesWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Form5"));
    // Taller than the rules alone, for the words on how to play under them.
    setFixedSize(twips(7695, 8415));
    setModal(true);

    title_label_ = plain_label(this, "Label1", twips(2880, 120, 2055, 495), layout_font("Comic Sans MS", 15.75, true),
                               Qt::AlignHCenter | Qt::AlignTop);
    title_label_->setText(QStringLiteral("Правила:"));

    // The casual family that stands in for Comic Sans is wider than it; drawn a little
    // narrower, the rules keep to the label at their size instead of losing the last line.
    QFont rules_font = layout_font("Comic Sans MS", 12);
    rules_font.setStretch(88);
    rules_label_ = plain_label(this, "Label2", twips(120, 600, 7455, 2895), rules_font, Qt::AlignLeft | Qt::AlignTop);
    rules_label_->setWordWrap(true);

    how_to_play_heading_ = plain_label(this, "how_to_play_heading", twips(120, 3540, 7455, 330),
                                       layout_font("Comic Sans MS", 12, true), Qt::AlignLeft | Qt::AlignTop);
    how_to_play_heading_->setText(kHowToPlayHeading);
    how_to_play_label_ = plain_label(this, "how_to_play", twips(120, 3900, 7455, 3930),
                                     layout_font("Comic Sans MS", 10), Qt::AlignLeft | Qt::AlignTop);
    how_to_play_label_->setWordWrap(true);
    how_to_play_label_->setTextFormat(Qt::PlainText);

    close_button_ = new QPushButton(QStringLiteral("Тыц"), this);
    close_button_->setObjectName(QStringLiteral("Command1"));
    close_button_->setGeometry(twips(3360, 7920, 975, 375));
    close_button_->setFont(layout_font("Comic Sans MS", 12, true));
    close_button_->setAccessibleDescription(QStringLiteral("Закрыть правила"));
    close_button_->setDefault(true);
    connect(close_button_, &QPushButton::clicked, this, &RulesWindow::close_clicked);
    close_button_->setFocus();
}

void RulesWindow::load()
{
    // Set, never appended: every opening shows the same rules.
    rules_text_ = kRules.join(QStringLiteral("\r\n"));
    rules_label_->setText(shown_text(rules_text_));
    how_to_play_label_->setText(kHowToPlay.join(u'\n'));
}

void RulesWindow::close_clicked()
{
    emit effect_requested(Effect::button);
    // accept(), not hide(): whoever waits for the window hears of it through finished().
    accept();
}

} // namespace fortaklya
