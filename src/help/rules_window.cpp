#include "help/rules_window.h"

namespace fortaklya {

RulesWindow::RulesWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form5"));
}

void RulesWindow::Form_Load() {}

} // namespace fortaklya
