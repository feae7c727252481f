#include "records/top_ten_window.h"

namespace fortaklya {

TopTenWindow::TopTenWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form3"));
}

} // namespace fortaklya
