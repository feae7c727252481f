/*
 * Draws the label's text cut with a right-hand ellipsis to fit, and when it is cut, sets the whole
 * text as the tooltip. A visible, non-empty neighbour label narrows the room further.
 */
#include "ui/elided_label.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <algorithm>

namespace fortaklya {

QString ElidedLabel::shown_text() const
{
    int width = contentsRect().width();
    // The text must end one average character before the neighbour: at x 10, a neighbour at 110
    // with 6-pixel characters allows 94.
    if (neighbour_ && neighbour_->isVisible() && !neighbour_->text().isEmpty())
        width = std::min(width, neighbour_->x() - x() - neighbour_->fontMetrics().averageCharWidth());
    return fontMetrics().elidedText(text(), Qt::ElideRight, width);
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QString shown = shown_text();
    style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(), shown, foregroundRole());
    set_whole_name_tip(shown);
}

bool ElidedLabel::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip)
        set_whole_name_tip(shown_text());
    return QLabel::event(event);
}

void ElidedLabel::set_whole_name_tip(const QString& shown)
{
    const QString tip = shown == text() ? QString() : text();
    if (toolTip() != tip)
        setToolTip(tip);
}

} // namespace fortaklya
