#include "help/authors_window.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStringList>
#include <QVBoxLayout>

#include "ui/twips.h"

namespace fortaklya {

namespace {

// Who made the game, under which licence, and what it uses of other people's work, each
// with its licence: the fonts it asks the system for and the libraries its programs link
// (the Debian packages' copyright files say which).
const QStringList kCredits{
    QStringLiteral("«Фортакля»: карточная игра на угадывание."),
    QStringLiteral("Сделали разработчики «Фортакли» (The Fortaklya developers), 2026."),
    QStringLiteral("Код игры и сервера рекордов, картинки, звуки и музыка — наши, "
                   "по лицензии MIT."),
    QString(),
    QStringLiteral("Шрифты:"),
    QStringLiteral("Comfortaa — SIL Open Font License 1.1"),
    QStringLiteral("Comic Neue — SIL Open Font License 1.1"),
    QStringLiteral("Liberation Sans, Liberation Sans Narrow — GNU GPL 2 с исключением для шрифтов"),
    QStringLiteral("DejaVu Sans — лицензия шрифтов Bitstream Vera"),
    QString(),
    QStringLiteral("Библиотеки:"),
    QStringLiteral("Qt 6 (Core, Gui, Widgets, Multimedia, Network) — GNU LGPL 3"),
    QStringLiteral("libmpg123 — GNU LGPL 2.1"),
    QStringLiteral("libxcb — лицензия MIT/X11"),
    QStringLiteral("PulseAudio (клиент, через Qt Multimedia) — GNU LGPL 2.1 или новее"),
    QStringLiteral("Сервер рекордов: SQLite — общественное достояние; "
                   "GNU libmicrohttpd — GNU LGPL 2.1 или новее; "
                   "libpq (клиент PostgreSQL) — лицензия PostgreSQL"),
};

} // namespace

AuthorsWindow::AuthorsWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Form7"));
    // Larger than the window of five short lines it grew from; what does not fit scrolls.
    setFixedSize(twips(6600, 6240));
    setModal(true);

    credits_area_ = new QScrollArea(this);
    credits_area_->setObjectName(QStringLiteral("credits_area"));
    credits_area_->setGeometry(twips(120, 120, 6360, 5520));
    credits_area_->setFrameShape(QFrame::NoFrame);
    credits_area_->setWidgetResizable(true);
    credits_area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    credits_area_->setAccessibleName(QStringLiteral("Разработчики и лицензии"));

    // The label lies in a layout, so the scroll area, not the zoom, decides its size.
    auto* page = new QWidget;
    auto* lines = new QVBoxLayout(page);
    lines->setContentsMargins(0, 0, 0, 0);
    credits_label_ = new QLabel(page);
    credits_label_->setObjectName(QStringLiteral("Label1"));
    credits_label_->setFont(layout_font("Comic Sans MS", 12));
    credits_label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    credits_label_->setWordWrap(true);
    credits_label_->setTextFormat(Qt::PlainText);
    // An opaque label on the window's own background, in the system's text colour.
    credits_label_->setAutoFillBackground(true);
    credits_label_->setBackgroundRole(QPalette::Window);
    credits_label_->setForegroundRole(QPalette::WindowText);
    lines->addWidget(credits_label_);
    credits_area_->setWidget(page);

    close_button_ = new QPushButton(QStringLiteral("Тыц"), this);
    close_button_->setObjectName(QStringLiteral("Command1"));
    close_button_->setGeometry(twips(2805, 5760, 975, 375));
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
    emit effect_requested(Effect::button);
    // accept(), not hide(): whoever waits for the window hears of it through finished().
    accept();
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
