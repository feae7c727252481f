#include "table/card_pictures.h"

#include <QPainter>
#include <QPainterPath>

#include "core/deck.h"

namespace fortaklya {

namespace {

// A missing or broken picture file still leaves a playable card on the table.
QPixmap stand_in(const QString& name, QSize layout, QSize pixels, Language language)
{
    QPixmap pixmap(pixels);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(double(pixels.width()) / layout.width(), double(pixels.height()) / layout.height());
    QRectF r(QPointF(0, 0), QSizeF(layout));
    QPainterPath path;
    path.addRoundedRect(r.adjusted(1, 1, -1, -1), 8, 8);
    const bool is_back = name == QLatin1String("back");
    p.fillPath(path, is_back ? QColor(110, 20, 30) : QColor(250, 250, 245));
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    p.drawPath(path);
    if (!is_back) {
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(37);
        font.setBold(true);
        p.setFont(font);
        const int value = card_value(name.toStdString());
        static const char16_t* names[] = {u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"10", u"В", u"Д", u"К"};
        static const char16_t* english_courts[] = {u"J", u"Q", u"K"};
        const bool known = value >= kMinValue && value <= kMaxValue;
        const bool english_court = known && value >= 11 && language == Language::english;
        p.drawText(r, Qt::AlignCenter,
                   english_court ? QString::fromUtf16(english_courts[value - 11])
                   : known       ? QString::fromUtf16(names[value - kMinValue])
                                 : name);
    }
    return pixmap;
}

} // namespace

CardPictures::CardPictures(const QString& cards_folder, QSize layout_size, Language language)
    : folder_(cards_folder), size_(layout_size), language_(language)
{}

FittedPicture CardPictures::back() const
{
    return picture(QStringLiteral("back"));
}

FittedPicture CardPictures::face(const QString& code) const
{
    return picture(code);
}

FittedPicture CardPictures::picture(const QString& name) const
{
    const QSize layout = size_;
    const Language language = language_;
    const QString file = folder_ + u'/' + name + QStringLiteral(".jpg");
    const bool court = card_value(name.toStdString()) >= 11;
    return FittedPicture(
        court ? picture_in_language(file, language) : file,
        [name, layout, language](QSize pixels, double) { return stand_in(name, layout, pixels, language); });
}

} // namespace fortaklya
