/*
 * Decodes pictures straight to their on-screen pixel size and offers two widgets that ignore the
 * mouse: PictureBox stretches a stored pixmap over itself, and CrossLine draws one red segment
 * between two parent points. Both loaders share one reader routine.
 */
#include "table/picture_box.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>

namespace fortaklya {

namespace {

QPixmap read_picture(QImageReader& reader, QSize logical)
{
    // Decoding straight to the size needed keeps the large originals out of memory.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // The size is in device pixels: a 153×201 place at ratio 2 decodes to 306×402, and the ratio
    // set below makes it paint as 153×201 again.
    reader.setScaledSize(logical * ratio);
    reader.setQuality(100);
    QPixmap picture = QPixmap::fromImage(reader.read());
    picture.setDevicePixelRatio(ratio);
    return picture;
}

} // namespace

QPixmap load_picture(const QString& path, QSize logical)
{
    QImageReader reader(path);
    return read_picture(reader, logical);
}

QPixmap decode_picture(const QByteArray& data, QSize logical)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return read_picture(reader, logical);
}

PictureBox::PictureBox(QWidget* parent) : QWidget(parent)
{
    // Clicks fall through to the parent, so a click on the card reaches the table under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PictureBox::setPicture(const QPixmap& picture)
{
    setPicture(picture, QString());
}

void PictureBox::setPicture(const QPixmap& picture, const QString& name)
{
    picture_ = picture;
    name_ = name;
    update();
}

void PictureBox::paintEvent(QPaintEvent*)
{
    if (picture_.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(rect(), picture_);
}

namespace {
constexpr int kLineWidth = 5;
}

CrossLine::CrossLine(QPoint from, QPoint to, QWidget* parent) : QWidget(parent), from_(from), to_(to)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const int m = kLineWidth;
    // The line-width margin keeps the round caps from being clipped.
    setGeometry(QRect(from, to).normalized().adjusted(-m, -m, m, m));
}

void CrossLine::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 0, 0), kLineWidth, Qt::SolidLine, Qt::RoundCap));
    // The endpoints are in parent coordinates, so subtracting pos() maps them into this widget.
    p.drawLine(from_ - pos(), to_ - pos());
}

} // namespace fortaklya
