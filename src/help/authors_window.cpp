#include "help/authors_window.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QStringList>

#include "table/twips.h"

namespace fortaklya {

namespace {

// Who made it, who led it, what it is, where and when: a small team, in the open.
const QStringList kCredits{
    QStringLiteral("Разработчики: энтузиасты"),
    QStringLiteral("Команда «Фортакли»"),
    QStringLiteral("Руководитель: ведущий разработчик"),
    QStringLiteral("Проект с открытым кодом"),
    QStringLiteral("Интернет, 2026"),
};

} // namespace

AuthorsWindow::AuthorsWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Form7"));
    setFixedSize(twips(4335, 2505));
    setModal(true);

    label1_ = new QLabel(this);
    label1_->setObjectName(QStringLiteral("Label1"));
    label1_->setGeometry(twips(120, 120, 4095, 1815));
    label1_->setFont(layout_font("Comic Sans MS", 12));
    label1_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label1_->setWordWrap(true);
    // An opaque label on the window's own background, in the system's text colour.
    label1_->setAutoFillBackground(true);
    label1_->setBackgroundRole(QPalette::Window);
    label1_->setForegroundRole(QPalette::WindowText);

    command1_ = new QPushButton(QStringLiteral("Тыц"), this);
    command1_->setObjectName(QStringLiteral("Command1"));
    command1_->setGeometry(twips(1680, 2040, 975, 375));
    command1_->setFont(layout_font("Comic Sans MS", 12, true));
    command1_->setAccessibleDescription(QStringLiteral("Закрыть окно разработчиков"));
    command1_->setDefault(true);
    connect(command1_, &QPushButton::clicked, this, &AuthorsWindow::Command1_Click);
    command1_->setFocus();
}

void AuthorsWindow::Form_Load()
{
    credits_text_ = kCredits.join(QStringLiteral("\r\n"));
    label1_->setText(shown_text(credits_text_));
}

void AuthorsWindow::Command1_Click()
{
    if (play_sound)
        play_sound(QStringLiteral("sounds/button.wav"));
    hide();
}

void AuthorsWindow::reject()
{
    // Escape must not skip the button's work; the button is the way out.
}

void AuthorsWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

} // namespace fortaklya
