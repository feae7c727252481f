#include "table/card_pictures.h"

#include <QPainter>
#include <QPainterPath>

#include "core/deck.h"

namespace fortaklya {

namespace {

// A missing or broken picture file still leaves a playable card on the table.
QPixmap stand_in(std::optional<Card> card, QSize layout, QSize pixels, Language language)
{
    QPixmap pixmap(pixels);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Everything after this is drawn in layout units: the rim's radius of 8 and the font's 37
    // pixels keep their share of the card whatever pixel size is asked for.
    p.scale(double(pixels.width()) / layout.width(), double(pixels.height()) / layout.height());
    QRectF r(QPointF(0, 0), QSizeF(layout));
    QPainterPath path;
    path.addRoundedRect(r.adjusted(1, 1, -1, -1), 8, 8);
    const bool is_back = !card;
    p.fillPath(path, is_back ? QColor(110, 20, 30) : QColor(250, 250, 245));
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    p.drawPath(path);
    if (!is_back) {
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(37);
        font.setBold(true);
        p.setFont(font);
        static const char16_t* names[kValues] = {u"2", u"3", u"4",  u"5", u"6", u"7",
                                                 u"8", u"9", u"10", u"В", u"Д", u"К"};
        static const char16_t* english_courts[] = {u"J", u"Q", u"K"};
        // Court letters depend on the language: in English, value 12 picks english_courts[12 -
        // 11], "Q". Other known values index names from kMinValue, and a value outside the range
        // shows the card's code instead.
        const int value = card->value;
        const bool known = value >= kMinValue && value <= kMaxValue;
        const bool english_court = known && value >= 11 && language == Language::english;
        p.drawText(r, Qt::AlignCenter,
                   english_court ? QString::fromUtf16(english_courts[value - 11])
                   : known       ? QString::fromUtf16(names[value - kMinValue])
                                 : QString::fromStdString(card_code(*card)));
    }
    return pixmap;
}

} // namespace

CardPictures::CardPictures(const QString& cards_folder, QSize layout_size, Language language)
    : folder_(cards_folder), size_(layout_size), language_(language)
{}

FittedPicture CardPictures::back() const
{
    return picture(std::nullopt);
}

FittedPicture CardPictures::face(Card card) const
{
    return picture(card);
}

FittedPicture CardPictures::picture(std::optional<Card> card) const
{
    // Copied into locals so that the fallback drawing captures plain values and never refers back
    // to this object.
    const QSize layout = size_;
    const Language language = language_;
    const QString name = card ? QString::fromStdString(card_code(*card)) : QStringLiteral("back");
    const QString file = folder_ + u'/' + name + QStringLiteral(".jpg");
    // Only values from 11 up are court cards, so the number cards share one file across languages.
    const bool court = card && card->value >= 11;
    // The fallback draws at whatever pixel size it is asked for and ignores its second argument.
    return FittedPicture(
        court ? picture_in_language(file, language) : file,
        [card, layout, language](QSize pixels, double) { return stand_in(card, layout, pixels, language); });
}

} // namespace fortaklya
