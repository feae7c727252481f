#include "table/message_window.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "ui/paper.h"
#include "ui/texts.h"
#include "ui/twips.h"

namespace fortaklya {

MessageWindow::MessageWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Form4"));
    setFixedSize(twips(4425, 1425));
    setModal(true);

    text_label_ = new QLabel(texts::kMessageSample, this);
    text_label_->setObjectName(QStringLiteral("lbl_error"));
    text_label_->setGeometry(twips(120, 120, 4215, 735));
    text_label_->setFont(layout_font("Comic Sans MS", 9.75, true));
    text_label_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    text_label_->setWordWrap(true);
    text_label_->setAccessibleDescription(texts::kMessage);
    // Dark letters on the painted paper, whatever the desktop theme.
    QPalette ink = text_label_->palette();
    ink.setColor(QPalette::WindowText, QColor(0x22, 0x1A, 0x12));
    text_label_->setPalette(ink);

    ok_button_ = new QPushButton(texts::kOkay, this);
    ok_button_->setObjectName(QStringLiteral("cmd_ok"));
    ok_button_->setGeometry(twips(1200, 960, 1935, 375));
    ok_button_->setFont(layout_font("Comic Sans MS", 12, true));
    ok_button_->setDefault(true);
    connect(ok_button_, &QPushButton::clicked, this, &MessageWindow::ok_clicked);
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

void MessageWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The message fills the width: no room for the corner suits.
    paint_card_paper(painter, rect(), false);
}

void MessageWindow::reject()
{
    // The button is the way out; Escape is not.
}

void MessageWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

} // namespace fortaklya
