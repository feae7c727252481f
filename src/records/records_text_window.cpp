/*
 * Builds a fixed-size dialog from twip coordinates: a read-only text box for records and a button
 * that hides the dialog and empties the box. Hiding through the button does not pass through
 * closeEvent(). A close from the system is accepted and announced through close_requested().
 * reject() is overridden to do nothing, so Escape leaves the window open.
 */
#include "records/records_text_window.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include "ui/texts.h"
#include "ui/twips.h"

namespace fortaklya {

RecordsTextWindow::RecordsTextWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Form6"));
    setFixedSize(twips(4290, 5025));

    records_box_ = new QPlainTextEdit(this);
    records_box_->setObjectName(QStringLiteral("txt_records"));
    records_box_->setGeometry(twips(240, 360, 3735, 4455));
    records_box_->setReadOnly(true);
    records_box_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    records_box_->setAccessibleName(texts::kResults);

    close_button_ = new QPushButton(texts::kCloseX, this);
    close_button_->setObjectName(QStringLiteral("Command1"));
    close_button_->setGeometry(twips(3480, 0, 735, 315));
    close_button_->setFont(layout_font("MS Sans Serif", 12, true));
    close_button_->setAccessibleName(texts::kCloseWindow);
    connect(close_button_, &QPushButton::clicked, this, &RecordsTextWindow::close_clicked);
}

void RecordsTextWindow::close_clicked()
{
    // hide() does not send a close event, so the button never emits close_requested(); the text is
    // cleared for the next showing.
    hide();
    records_box_->clear();
}

void RecordsTextWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    emit close_requested();
}

} // namespace fortaklya
