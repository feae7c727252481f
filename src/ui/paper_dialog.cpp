/*
 * Builds the shared frame of the game's secondary windows: title flags chosen by the way out, a
 * fixed modal size, buttons placed in twips, and the paper painted behind them. A subclass such as
 * PaperQuestion calls set_escape_button and set_paper_rows while it is built; paintEvent and
 * reject then read what those stored.
 */
#include "ui/paper_dialog.h"

#include <QPainter>
#include <QPushButton>

#include "ui/paper.h"
#include "ui/scale.h"
#include "ui/texts.h"
#include "ui/twips.h"

namespace fortaklya {

namespace {

Qt::WindowFlags flags_for(PaperDialog::WayOut way_out)
{
    // A fixed window has nothing to minimise or maximise; minimised, a modal window would
    // take the table with it.
    const Qt::WindowFlags title = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    // button_only leaves out the system menu and the close box, so the title bar offers no way to
    // close the window.
    return way_out == PaperDialog::WayOut::button_only ? title
                                                       : title | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
}

} // namespace

PaperDialog::PaperDialog(QWidget* parent, const QString& object_name, QSize layout, Paper paper, WayOut way_out)
    : QDialog(parent, flags_for(way_out)), paper_(paper), way_out_(way_out)
{
    setObjectName(object_name);
    setFixedSize(twips(layout.width(), layout.height()));
    setModal(true);
}

QPushButton* PaperDialog::make_button(const QString& caption, const QString& object_name, QRect geometry)
{
    auto* button = new QPushButton(caption, this);
    button->setObjectName(object_name);
    button->setGeometry(twips(geometry.x(), geometry.y(), geometry.width(), geometry.height()));
    button->setFont(layout_font("Comic Sans MS", 12, true));
    return button;
}

QPushButton* PaperDialog::make_close_button(QRect geometry, const QString& description)
{
    QPushButton* button = make_button(texts::kClose, QStringLiteral("Command1"), geometry);
    button->setAccessibleDescription(description);
    button->setDefault(true);
    button->setFocus();
    return button;
}

void PaperDialog::set_escape_button(QPushButton* button)
{
    escape_button_ = button;
}

void PaperDialog::set_paper_rows(int left, int right, int top, int step, int rows)
{
    rows_ = Rows{left, right, top, step, rows};
}

void PaperDialog::paintEvent(QPaintEvent* event)
{
    if (paper_ == Paper::none) {
        QDialog::paintEvent(event);
        return;
    }
    QPainter painter(this);
    // paint_card_paper scales itself and restores the painter afterwards, so the rows need their
    // own scaling to be drawn in layout pixels; twip() converts the stored twips first.
    paint_card_paper(painter, rect(), paper_ == Paper::suits);
    if (rows_) {
        painter.scale(scale_of(this), scale_of(this));
        paint_paper_rows(painter, twip(rows_->left), twip(rows_->right), twip(rows_->top), twip(rows_->step),
                         rows_->count);
    }
}

// With no escape button, a button_only window ignores both Escape and the close box, since nothing
// then calls QDialog::reject().
void PaperDialog::reject()
{
    // The close box comes here too (QDialog::closeEvent), so one place decides both.
    if (escape_button_)
        escape_button_->click();
    else if (way_out_ == WayOut::any)
        QDialog::reject();
}

} // namespace fortaklya
