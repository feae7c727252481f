#include "records/records_text_window.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include "table/twips.h"

namespace fortaklya {

RecordsTextWindow::RecordsTextWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Form6"));
    setFixedSize(twips(4290, 5025));

    txt_records_ = new QPlainTextEdit(this);
    txt_records_->setObjectName(QStringLiteral("txt_records"));
    txt_records_->setGeometry(twips(240, 360, 3735, 4455));
    txt_records_->setReadOnly(true);
    txt_records_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txt_records_->setAccessibleName(QStringLiteral("Результаты"));

    command1_ = new QPushButton(QStringLiteral("X"), this);
    command1_->setObjectName(QStringLiteral("Command1"));
    command1_->setGeometry(twips(3480, 0, 735, 315));
    command1_->setFont(layout_font("MS Sans Serif", 12, true));
    command1_->setAccessibleName(QStringLiteral("Закрыть"));
    connect(command1_, &QPushButton::clicked, this, &RecordsTextWindow::Command1_Click);
}

void RecordsTextWindow::Command1_Click()
{
    hide();
    txt_records_->clear();
}

void RecordsTextWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    if (on_close)
        on_close();
}

} // namespace fortaklya
