#include "help/rules_window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include "core/deck.h"
#include "core/game.h"
#include "ui/commands.h"
#include "ui/texts.h"
#include "ui/twips.h"

namespace fortaklya {

namespace {

// Long text reads easier in a plain face than in the casual one of the titles.
constexpr const char* kBodyFace = "DejaVu Sans";

QLabel* plain_label(QWidget* parent, const char* name, const QFont& font, Qt::Alignment alignment)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(font);
    label->setAlignment(alignment);
    label->setWordWrap(true);
    // An opaque label on the window's own background, in the system's text colour.
    label->setAutoFillBackground(true);
    label->setBackgroundRole(QPalette::Window);
    label->setForegroundRole(QPalette::WindowText);
    return label;
}

// A line as shown: the blanks the rules keep at a line's ends are not drawn.
QString without_end_blanks(const QStringList& lines)
{
    QStringList shown;
    for (const QString& line : lines)
        shown << line.trimmed();
    return shown.join(u'\n');
}

} // namespace

RulesWindow::RulesWindow(QWidget* parent)
    // Taller than the rules alone, for the words on how to play and the keys under them.
    : PaperDialog(parent, QStringLiteral("Form5"), QSize(7695, 9255), Paper::none)
{
    title_label_ =
        plain_label(this, "Label1", layout_font("Comic Sans MS", 15.75, true), Qt::AlignHCenter | Qt::AlignTop);
    title_label_->setGeometry(twips(2880, 120, 2055, 495));
    title_label_->setWordWrap(false);
    title_label_->setText(texts::kRulesTitle);

    // The rules, how to play and the keys lie in a layout, so each takes the height its
    // text needs at the zoom and the next follows right under it.
    body_ = new QWidget(this);
    body_->setObjectName(QStringLiteral("rules_body"));
    body_->setGeometry(twips(120, 600, 7455, 8040));
    auto* blocks = new QVBoxLayout(body_);
    blocks->setContentsMargins(0, 0, 0, 0);
    blocks->setSpacing(0);

    const QFont body_font = layout_font(kBodyFace, 9.75);
    rules_label_ = plain_label(body_, "Label2", body_font, Qt::AlignLeft | Qt::AlignTop);
    rules_label_->setTextFormat(Qt::PlainText);
    blocks->addWidget(rules_label_);
    blocks->addSpacing(twip(150));

    how_to_play_heading_ =
        plain_label(body_, "how_to_play_heading", layout_font("Comic Sans MS", 12, true), Qt::AlignLeft | Qt::AlignTop);
    how_to_play_heading_->setText(texts::kHowToPlayHeading);
    blocks->addWidget(how_to_play_heading_);
    how_to_play_label_ = plain_label(body_, "how_to_play", body_font, Qt::AlignLeft | Qt::AlignTop);
    how_to_play_label_->setTextFormat(Qt::PlainText);
    blocks->addWidget(how_to_play_label_);
    blocks->addSpacing(twip(90));

    keys_heading_ = plain_label(body_, "keys_heading", body_font, Qt::AlignLeft | Qt::AlignTop);
    keys_heading_->setText(texts::kKeysHeading);
    blocks->addWidget(keys_heading_);
    keys_list_ = new QGridLayout;
    keys_list_->setSpacing(0);
    keys_list_->setColumnStretch(0, 1);
    keys_list_->setColumnStretch(1, 1);
    blocks->addLayout(keys_list_);
    blocks->addStretch(1);
    body_font_ = body_font;

    close_button_ = make_close_button(QRect(3360, 8760, 975, 375), texts::kCloseRules);
    connect(close_button_, &QPushButton::clicked, this, &RulesWindow::close_clicked);
}

void RulesWindow::load()
{
    // Set, never appended: every opening shows the same rules.
    QStringList lines{texts::kRulesOpening, texts::kRulesDeck.tr(kDeckSize), texts::kRulesAttempts.tr(kAttemptsPerBet)};
    for (const texts::Text& line : texts::kRulesRest)
        lines << line;
    rules_text_ = lines.join(QStringLiteral("\r\n"));
    rules_label_->setText(without_end_blanks(lines));
    QStringList how_to_play;
    for (const texts::Text& line : texts::kHowToPlay)
        how_to_play << line;
    how_to_play_label_->setText(how_to_play.join(u'\n'));
    // The keys as a list under their heading, a bullet before each item and its lines
    // wrapped beside the bullet, never under it; the commands' short items two abreast.
    if (key_labels_.isEmpty()) {
        const QStringList table_keys = keys_told();
        const QStringList command_keys = command_keys_told();
        for (qsizetype i = 0; i < table_keys.size(); ++i)
            keys_list_->addWidget(key_item(), i, 0, 1, 2);
        for (qsizetype i = 0; i < command_keys.size(); ++i)
            keys_list_->addWidget(key_item(), int(table_keys.size() + i / 2), int(i % 2));
    }
    const QStringList keys = keys_told() + command_keys_told();
    for (qsizetype i = 0; i < keys.size() && i < key_labels_.size(); ++i)
        key_labels_[i]->setText(keys[i]);
}

QWidget* RulesWindow::key_item()
{
    auto* item = new QWidget(body_);
    auto* row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    QLabel* bullet = plain_label(item, "key_bullet", body_font_, Qt::AlignLeft | Qt::AlignTop);
    bullet->setText(QStringLiteral("•  "));
    bullet->setWordWrap(false);
    row->addSpacing(twip(240));
    row->addWidget(bullet);
    QLabel* text = plain_label(item, "key", body_font_, Qt::AlignLeft | Qt::AlignTop);
    text->setTextFormat(Qt::PlainText);
    row->addWidget(text, 1);
    key_labels_ << text;
    return item;
}

void RulesWindow::close_clicked()
{
    emit effect_requested(Effect::button);
    // accept(), not hide(): whoever waits for the window hears of it through finished().
    accept();
}

} // namespace fortaklya
