#include "help/authors_window.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStringList>
#include <QVBoxLayout>

#include "ui/texts.h"
#include "ui/twips.h"

namespace fortaklya {

AuthorsWindow::AuthorsWindow(QWidget* parent)
    // Larger than the window of five short lines it grew from; what does not fit scrolls.
    : PaperDialog(parent, QStringLiteral("Form7"), QSize(6600, 6240), Paper::none, WayOut::button_only)
{
    credits_area_ = new QScrollArea(this);
    credits_area_->setObjectName(QStringLiteral("credits_area"));
    credits_area_->setGeometry(twips(120, 120, 6360, 5520));
    credits_area_->setFrameShape(QFrame::NoFrame);
    credits_area_->setWidgetResizable(true);
    credits_area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    credits_area_->setAccessibleName(texts::kCreditsArea);

    // The label lies in a layout, so the scroll area, not the zoom, decides its size.
    auto* page = new QWidget;
    auto* lines = new QVBoxLayout(page);
    lines->setContentsMargins(0, 0, 0, 0);
    credits_label_ = new QLabel(page);
    credits_label_->setObjectName(QStringLiteral("Label1"));
    credits_label_->setFont(layout_font("Comic Sans MS", 12));
    credits_label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    credits_label_->setWordWrap(true);
    credits_label_->setTextFormat(Qt::PlainText);
    // An opaque label on the window's own background, in the system's text colour.
    credits_label_->setAutoFillBackground(true);
    credits_label_->setBackgroundRole(QPalette::Window);
    credits_label_->setForegroundRole(QPalette::WindowText);
    lines->addWidget(credits_label_);
    credits_area_->setWidget(page);

    close_button_ = make_close_button(QRect(2805, 5760, 975, 375), texts::kCloseCredits);
    connect(close_button_, &QPushButton::clicked, this, &AuthorsWindow::close_clicked);
    // No close box, but Escape puts the credits away as it does the rules, by the button.
    set_escape_button(close_button_);
}

void AuthorsWindow::load()
{
    QStringList lines;
    for (const texts::Text& line : texts::kCredits)
        lines << line;
    credits_text_ = lines.join(QStringLiteral("\r\n"));
    credits_label_->setText(shown_text(credits_text_));
}

void AuthorsWindow::close_clicked()
{
    emit effect_requested(Effect::button);
    // accept(), not hide(): whoever waits for the window hears of it through finished().
    accept();
}

} // namespace fortaklya
