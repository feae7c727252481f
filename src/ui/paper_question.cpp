#include "ui/paper_question.h"

#include <QLabel>
#include <QPushButton>

#include "ui/twips.h"

namespace fortaklya {

PaperQuestion::PaperQuestion(QWidget* parent, const QString& object_name, const QString& question, const QString& yes,
                             const QString& no)
    // The size of the message window, whose look it shares.
    : PaperDialog(parent, object_name, QSize(4425, 1425), Paper::plain)
{
    question_label_ = new QLabel(shown_text(question), this);
    question_label_->setObjectName(QStringLiteral("question"));
    question_label_->setGeometry(twips(240, 120, 3945, 735));
    question_label_->setFont(layout_font("Comic Sans MS", 9.75, true));
    question_label_->setAlignment(Qt::AlignCenter);
    question_label_->setWordWrap(true);
    question_label_->setTextFormat(Qt::PlainText);
    // Dark letters on the painted paper, whatever the desktop theme.
    QPalette ink = question_label_->palette();
    ink.setColor(QPalette::WindowText, QColor(0x22, 0x1A, 0x12));
    question_label_->setPalette(ink);

    yes_button_ = make_button(yes, QStringLiteral("cmd_yes"), QRect(480, 960, 1575, 375));
    no_button_ = make_button(no, QStringLiteral("cmd_no"), QRect(2370, 960, 1575, 375));
    connect(yes_button_, &QPushButton::clicked, this, &QDialog::accept);
    // done(), not reject(): reject() is where Escape clicks this very button.
    connect(no_button_, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    // Erasing takes a deliberate choice: Enter and Escape keep.
    no_button_->setDefault(true);
    no_button_->setFocus();
    set_escape_button(no_button_);
}

} // namespace fortaklya
