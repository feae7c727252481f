#include "table/message_window.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "table/paper.h"
#include "table/twips.h"

namespace fortaklya {

MessageWindow::MessageWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Form4"));
    setFixedSize(twips(4425, 1425));
    setModal(true);

    lbl_error_ = new QLabel(QStringLiteral("some error text "), this);
    lbl_error_->setObjectName(QStringLiteral("lbl_error"));
    lbl_error_->setGeometry(twips(120, 120, 4215, 735));
    lbl_error_->setFont(layout_font("Comic Sans MS", 9.75, true));
    lbl_error_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lbl_error_->setWordWrap(true);
    lbl_error_->setAccessibleDescription(QStringLiteral("Сообщение"));
    // Dark letters on the painted paper, whatever the desktop theme.
    QPalette ink = lbl_error_->palette();
    ink.setColor(QPalette::WindowText, QColor(0x22, 0x1A, 0x12));
    lbl_error_->setPalette(ink);

    cmd_ok_ = new QPushButton(QStringLiteral("okay"), this);
    cmd_ok_->setObjectName(QStringLiteral("cmd_ok"));
    cmd_ok_->setGeometry(twips(1200, 960, 1935, 375));
    cmd_ok_->setFont(layout_font("Comic Sans MS", 12, true));
    cmd_ok_->setDefault(true);
    connect(cmd_ok_, &QPushButton::clicked, this, &MessageWindow::cmd_ok_Click);
}

void MessageWindow::show_message(const QString& text)
{
    lbl_error_->setText(shown_text(text));
    cmd_ok_->setFocus();
    exec();
}

void MessageWindow::cmd_ok_Click()
{
    if (play_button)
        play_button();
    if (enable_table_inputs)
        enable_table_inputs();
    accept();
}

void MessageWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The message fills the width: no room for the corner suits.
    paint_card_paper(painter, rect(), false);
}

void MessageWindow::reject()
{
    // Escape must not skip the button's work; the button is the way out.
}

void MessageWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

} // namespace fortaklya
