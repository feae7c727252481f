#include "help/authors_window.h"

namespace fortaklya {

AuthorsWindow::AuthorsWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form7"));
}

void AuthorsWindow::Form_Load() {}

} // namespace fortaklya
