#include "table/message_window.h"

#include <QLabel>
#include <QPushButton>

#include "ui/texts.h"
#include "ui/twips.h"

namespace fortaklya {

MessageWindow::MessageWindow(QWidget* parent)
    // The message fills the width: no room for the corner suits.
    : PaperDialog(parent, QStringLiteral("Form4"), QSize(4425, 1425), Paper::plain)
{
    text_label_ = new QLabel(texts::kMessageSample, this);
    text_label_->setObjectName(QStringLiteral("lbl_error"));
    // Inside the paper's inner frame (9 pixels in from the edges), with room to spare.
    text_label_->setGeometry(twips(240, 120, 3945, 735));
    text_label_->setFont(layout_font("Comic Sans MS", 9.75, true));
    text_label_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    text_label_->setWordWrap(true);
    text_label_->setAccessibleDescription(texts::kMessage);
    // Dark letters on the painted paper, whatever the desktop theme.
    QPalette ink = text_label_->palette();
    ink.setColor(QPalette::WindowText, QColor(0x22, 0x1A, 0x12));
    text_label_->setPalette(ink);

    ok_button_ = make_button(texts::kOkay, QStringLiteral("cmd_ok"), QRect(1200, 960, 1935, 375));
    ok_button_->setDefault(true);
    connect(ok_button_, &QPushButton::clicked, this, &MessageWindow::ok_clicked);
    set_escape_button(ok_button_);
}

void MessageWindow::show_message(const QString& text)
{
    text_label_->setText(shown_text(text));
    ok_button_->setFocus();
    open();
}

void MessageWindow::ok_clicked()
{
    emit button_pressed();
    accept();
}

} // namespace fortaklya
