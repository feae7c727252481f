#include "table/fitted_label.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

#include "ui/twips.h"

namespace fortaklya {

namespace {

// Never below this, so a text too long for any size still reads as letters.
constexpr double kSmallestPoints = 4;

double size_of(const QFont& font)
{
    return font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize();
}

QFont sized(QFont font, double size)
{
    if (font.pointSizeF() > 0)
        font.setPointSizeF(size);
    else
        font.setPixelSize(std::max(1, int(size)));
    return font;
}

} // namespace

FittedLabel::FittedLabel(QWidget* parent) : QLabel(parent) {}

void FittedLabel::set_look(Look look)
{
    if (look_ == look)
        return;
    look_ = look;
    update();
}

int FittedLabel::text_flags() const
{
    return int(alignment()) | (wordWrap() ? int(Qt::TextWordWrap) : 0);
}

QRect FittedLabel::text_room() const
{
    const QRect box = contentsRect();
    if (look_ == Look::plain)
        return box;
    // Room for the plate's rim or the outline around the letters, as for a line of text: a
    // tall box of many lines takes no more than a wide one.
    const int basis = std::min(box.height(), box.width() / 3);
    const int across = std::max(1, qRound(basis * (look_ == Look::plate ? 0.2 : 0.08)));
    const int down = std::max(1, qRound(basis * (look_ == Look::plate ? 0.08 : 0.06)));
    return box.adjusted(across, down, -across, -down);
}

QFont FittedLabel::fitted_font() const
{
    const QRect room = text_room();
    QFont font = this->font();
    double size = size_of(font);
    const QString shown = drawn_text();
    if (shown.isEmpty() || room.isEmpty())
        return font;
    // Step down a little at a time: the largest size that fits, never a larger one.
    for (;;) {
        const QRectF needed = QFontMetricsF(font, this).boundingRect(QRectF(room), text_flags(), shown);
        if ((needed.width() <= room.width() && needed.height() <= room.height()) || size <= kSmallestPoints)
            return font;
        size = std::max(kSmallestPoints, size * 0.94);
        font = sized(font, size);
    }
}

QRect FittedLabel::text_box() const
{
    const QRect room = text_room();
    return QFontMetricsF(fitted_font(), this)
        .boundingRect(QRectF(room), text_flags(), drawn_text())
        .toAlignedRect()
        .intersected(room);
}

QString FittedLabel::drawn_text() const
{
    return numbers_kept_with_words(text());
}

void FittedLabel::paintEvent(QPaintEvent*)
{
    const QString shown = drawn_text();
    if (shown.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont font = fitted_font();
    p.setFont(font);
    const QRect room = text_room();
    const QColor ink = palette().color(foregroundRole());
    switch (look_) {
    case Look::plain:
        p.setPen(ink);
        p.drawText(room, text_flags(), shown);
        break;
    case Look::plate: {
        // The plate hugs the text, within the label's box.
        const QRect lines = text_box();
        const int rim = (room.left() - contentsRect().left()) / 2 + 1;
        const QRectF plate = QRectF(lines.adjusted(-2 * rim, -rim, 2 * rim, rim)).intersected(QRectF(rect()));
        p.setPen(QPen(QColor(92, 64, 32), std::max(1.0, height() / 30.0)));
        p.setBrush(QColor(255, 249, 232, 238));
        const double round = plate.height() / 4;
        p.drawRoundedRect(plate.adjusted(0.5, 0.5, -0.5, -0.5), round, round);
        p.setPen(ink);
        p.drawText(room, text_flags(), shown);
        break;
    }
    case Look::outlined: {
        // The text drawn dark a little off in every direction, then in its colour on top:
        // a ring around each letter, wrapped lines included.
        const int ring = std::max(1, qRound(QFontMetricsF(font, this).height() / 14));
        p.setPen(QColor(20, 12, 8, 230));
        for (int dx = -ring; dx <= ring; dx += ring)
            for (int dy = -ring; dy <= ring; dy += ring)
                if (dx != 0 || dy != 0)
                    p.drawText(room.translated(dx, dy), text_flags(), shown);
        p.setPen(ink);
        p.drawText(room, text_flags(), shown);
        break;
    }
    }
}

} // namespace fortaklya
