#include "help/authors_window.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QStringList>

#include "ui/twips.h"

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

    credits_label_ = new QLabel(this);
    credits_label_->setObjectName(QStringLiteral("Label1"));
    credits_label_->setGeometry(twips(120, 120, 4095, 1815));
    credits_label_->setFont(layout_font("Comic Sans MS", 12));
    credits_label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    credits_label_->setWordWrap(true);
    // An opaque label on the window's own background, in the system's text colour.
    credits_label_->setAutoFillBackground(true);
    credits_label_->setBackgroundRole(QPalette::Window);
    credits_label_->setForegroundRole(QPalette::WindowText);

    close_button_ = new QPushButton(QStringLiteral("Тыц"), this);
    close_button_->setObjectName(QStringLiteral("Command1"));
    close_button_->setGeometry(twips(1680, 2040, 975, 375));
    close_button_->setFont(layout_font("Comic Sans MS", 12, true));
    close_button_->setAccessibleDescription(QStringLiteral("Закрыть окно разработчиков"));
    close_button_->setDefault(true);
    connect(close_button_, &QPushButton::clicked, this, &AuthorsWindow::close_clicked);
    close_button_->setFocus();
}

void AuthorsWindow::load()
{
    credits_text_ = kCredits.join(QStringLiteral("\r\n"));
    credits_label_->setText(shown_text(credits_text_));
}

void AuthorsWindow::close_clicked()
{
    if (play)
        play(Effect::button);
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
