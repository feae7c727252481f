#include "help/rules_window.h"

#include <QLabel>
#include <QPushButton>
#include <QStringList>

#include "core/deck.h"
#include "core/game.h"
#include "ui/commands.h"
#include "ui/texts.h"
#include "ui/twips.h"

namespace fortaklya {

namespace {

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
    // Taller than the rules alone, for the words on how to play under them.
    : PaperDialog(parent, QStringLiteral("Form5"), QSize(7695, 8415), Paper::none)
{
    title_label_ = plain_label(this, "Label1", twips(2880, 120, 2055, 495), layout_font("Comic Sans MS", 15.75, true),
                               Qt::AlignHCenter | Qt::AlignTop);
    title_label_->setText(texts::kRulesTitle);

    // The casual family that stands in for Comic Sans is wider than it; drawn a little
    // narrower, the rules keep to the label at their size instead of losing the last line.
    QFont rules_font = layout_font("Comic Sans MS", 12);
    rules_font.setStretch(88);
    rules_label_ = plain_label(this, "Label2", twips(120, 600, 7455, 2895), rules_font, Qt::AlignLeft | Qt::AlignTop);
    rules_label_->setWordWrap(true);

    how_to_play_heading_ = plain_label(this, "how_to_play_heading", twips(120, 3540, 7455, 330),
                                       layout_font("Comic Sans MS", 12, true), Qt::AlignLeft | Qt::AlignTop);
    how_to_play_heading_->setText(texts::kHowToPlayHeading);
    how_to_play_label_ = plain_label(this, "how_to_play", twips(120, 3900, 7455, 3930),
                                     layout_font("Comic Sans MS", 10), Qt::AlignLeft | Qt::AlignTop);
    how_to_play_label_->setWordWrap(true);
    how_to_play_label_->setTextFormat(Qt::PlainText);

    close_button_ = make_close_button(QRect(3360, 7920, 975, 375), texts::kCloseRules);
    connect(close_button_, &QPushButton::clicked, this, &RulesWindow::close_clicked);
}

void RulesWindow::load()
{
    // Set, never appended: every opening shows the same rules.
    QStringList lines{texts::kRulesOpening, texts::kRulesDeck.tr(kDeckSize), texts::kRulesAttempts.tr(kAttemptsPerBet)};
    for (const texts::Text& line : texts::kRulesRest)
        lines << line;
    rules_text_ = lines.join(QStringLiteral("\r\n"));
    rules_label_->setText(shown_text(rules_text_));
    QStringList how_to_play;
    for (const texts::Text& line : texts::kHowToPlay)
        how_to_play << line;
    how_to_play << keys_told();
    how_to_play_label_->setText(how_to_play.join(u'\n'));
}

void RulesWindow::close_clicked()
{
    emit effect_requested(Effect::button);
    // accept(), not hide(): whoever waits for the window hears of it through finished().
    accept();
}

} // namespace fortaklya
