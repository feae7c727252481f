#pragma once
#include <QList>
#include <QRect>

class QPainter;

namespace fortaklya {

// The game's secondary windows sit on warm card-table paper, framed like the edge of
// a playing card, with the four suits in the corners where there is room for them.
void paint_card_paper(QPainter& painter, QRect area, bool suits_in_corners = true);
// Rows of a list on the paper: every other one lightly tinted, each ruled underneath, so a
// name finds its figures across the gap. In the painter's (layout) coordinates.
void paint_paper_rows(QPainter& painter, int left, int right, int top, int step, int rows);
// Where the four suits go on paper of `area`, in layout pixels (as the area): top left, top
// right, bottom left, bottom right. Controls keep out of them.
QList<QRect> card_paper_suit_places(QRect area);

} // namespace fortaklya
