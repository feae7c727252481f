/*
 * Paints the card-table paper of the secondary windows and the ruled rows of lists on it.
 * paint_card_paper turns the device area back into layout pixels, fills it with a radial gradient,
 * draws a double red frame and, if asked, the four suits in the boxes card_paper_suit_places
 * gives. paint_paper_rows expects a painter that is already in layout coordinates.
 */
#include "ui/paper.h"

#include <QPainter>
#include <QWidget>
#include <QtMath>

#include "ui/scale.h"

namespace fortaklya {

QList<QRect> card_paper_suit_places(QRect area)
{
    // Squares of 16 pixels with equal margins: right() is left plus width minus one, so right() -
    // 25 leaves 10 pixels to the right edge as left + 10 does on the left, and bottom() - 23
    // leaves 8 as top + 8 does.
    return {QRect(area.left() + 10, area.top() + 8, 16, 16), QRect(area.right() - 25, area.top() + 8, 16, 16),
            QRect(area.left() + 10, area.bottom() - 23, 16, 16), QRect(area.right() - 25, area.bottom() - 23, 16, 16)};
}

void paint_card_paper(QPainter& painter, QRect area, bool suits_in_corners)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn in layout pixels, so the frame and the suits grow with the window's scale.
    QPaintDevice* device = painter.device();
    const double f = device && device->devType() == QInternal::Widget ? scale_of(static_cast<QWidget*>(device)) : 1.0;
    painter.scale(f, f);
    // The size is rounded up so the fill still reaches the device edge: 301 by 201 pixels at a
    // scale of 1.5 become 201 by 134.
    area = QRect(qRound(area.x() / f), qRound(area.y() / f), qCeil(area.width() / f), qCeil(area.height() / f));

    QRadialGradient paper(QRectF(area).center(), area.width() * 0.75);
    paper.setColorAt(0.0, QColor(0xFB, 0xF5, 0xE3));
    paper.setColorAt(1.0, QColor(0xEE, 0xDF, 0xBC));
    painter.fillRect(area, paper);

    const QRectF frame = QRectF(area).adjusted(4.5, 4.5, -4.5, -4.5);
    painter.setPen(QPen(QColor(0x9E, 0x2A, 0x2B), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame, 8, 8);
    painter.setPen(QPen(QColor(0x9E, 0x2A, 0x2B, 110), 1));
    painter.drawRoundedRect(frame.adjusted(4, 4, -4, -4), 5, 5);

    if (!suits_in_corners) {
        painter.restore();
        return;
    }
    QFont suits = painter.font();
    suits.setPixelSize(14);
    painter.setFont(suits);
    const QString marks[] = {QStringLiteral("♠"), QStringLiteral("♥"), QStringLiteral("♣"), QStringLiteral("♦")};
    const QColor inks[] = {QColor(0x2B, 0x2B, 0x2B), QColor(0xB0, 0x24, 0x24), QColor(0x2B, 0x2B, 0x2B),
                           QColor(0xB0, 0x24, 0x24)};
    const QList<QRect> corners = card_paper_suit_places(area);
    for (int k = 0; k < 4; ++k) {
        painter.setPen(inks[k]);
        painter.drawText(corners[k], Qt::AlignCenter, marks[k]);
    }
    painter.restore();
}

void paint_paper_rows(QPainter& painter, int left, int right, int top, int step, int rows)
{
    for (int i = 0; i < rows; ++i) {
        const QRect row(left, top + step * i, right - left, step);
        if (i % 2 == 0)
            painter.fillRect(row, QColor(0xC8, 0xA9, 0x6E, 45));
        painter.setPen(QPen(QColor(0x8B, 0x6B, 0x3A, 70), 1));
        painter.drawLine(QPointF(row.left(), row.bottom() + 0.5), QPointF(row.right(), row.bottom() + 0.5));
    }
}

} // namespace fortaklya
