#include "records/records_text_window.h"

#include <QCloseEvent>

namespace fortaklya {

RecordsTextWindow::RecordsTextWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form6"));
}

void RecordsTextWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    if (on_close)
        on_close();
}

} // namespace fortaklya
