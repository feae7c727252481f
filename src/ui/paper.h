#pragma once
#include <QList>
#include <QRect>

class QPainter;

namespace fortaklya {

// The game's secondary windows sit on warm card-table paper, framed like the edge of
// a playing card, with the four suits in the corners where there is room for them.
void paint_card_paper(QPainter& painter, QRect area, bool suits_in_corners = true);
// Where the four suits go on paper of `area`, in layout pixels (as the area): top left, top
// right, bottom left, bottom right. Controls keep out of them.
QList<QRect> card_paper_suit_places(QRect area);

} // namespace fortaklya
