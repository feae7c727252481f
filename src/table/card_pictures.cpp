#include "table/card_pictures.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include "core/deck.h"
#include "table/picture_box.h"

namespace fortaklya {

CardPictures::CardPictures(const QString& cards_folder, QSize logical_size)
    : folder_(cards_folder), size_(logical_size)
{
}

void CardPictures::preload()
{
    if (preloaded_)
        return;
    preloaded_ = true;
    QStringList names{QStringLiteral("back")};
    for (int value = kMinValue; value <= kMaxValue; ++value)
        for (int suit = 1; suit <= kSuits; ++suit)
            names << QString::fromStdString(card_code(value, suit));
    for (const QString& name : names) {
        QFile file(folder_ + u'/' + name + QStringLiteral(".jpg"));
        if (file.open(QIODevice::ReadOnly))
            files_.insert(name, file.readAll());
    }
}

QPixmap CardPictures::back()
{
    return picture(QStringLiteral("back"));
}

QPixmap CardPictures::face(const QString& code)
{
    return picture(code);
}

QPixmap CardPictures::picture(const QString& name)
{
    preload();
    auto found = decoded_.constFind(name);
    if (found != decoded_.constEnd())
        return *found;
    QPixmap pixmap;
    auto file = files_.constFind(name);
    if (file != files_.constEnd())
        pixmap = decode_picture(*file, size_);
    if (pixmap.isNull())
        pixmap = stand_in(name);
    decoded_.insert(name, pixmap);
    return pixmap;
}

// A missing or broken picture file still leaves a playable card on the table.
QPixmap CardPictures::stand_in(const QString& name) const
{
    const qreal ratio = 3;
    QPixmap pixmap(size_ * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF r(QPointF(0, 0), QSizeF(size_));
    QPainterPath path;
    path.addRoundedRect(r.adjusted(1, 1, -1, -1), 8, 8);
    const bool is_back = name == QLatin1String("back");
    p.fillPath(path, is_back ? QColor(110, 20, 30) : QColor(250, 250, 245));
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    p.drawPath(path);
    if (!is_back) {
        QFont font(QStringLiteral("Arial"), 28, QFont::Bold);
        p.setFont(font);
        const int value = card_value(name.toStdString());
        static const char16_t* names[] = {u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"10", u"В", u"Д", u"К"};
        p.drawText(r, Qt::AlignCenter,
                   value >= kMinValue && value <= kMaxValue ? QString::fromUtf16(names[value - kMinValue]) : name);
    }
    return pixmap;
}

} // namespace fortaklya
