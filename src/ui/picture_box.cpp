#include "ui/picture_box.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace fortaklya {

PictureBox::PictureBox(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PictureBox::set_picture(const QPixmap& picture)
{
    set_picture(picture, QString());
}

void PictureBox::set_picture(const QPixmap& picture, const QString& name)
{
    picture_ = picture;
    file_ = FittedPicture();
    name_ = name;
    update();
}

void PictureBox::set_picture(const FittedPicture& picture, const QString& name)
{
    // The picture shown before is let go: only the one in sight stays decoded.
    picture_ = QPixmap();
    file_ = picture;
    file_.drop();
    name_ = name;
    update();
}

QPixmap PictureBox::picture()
{
    if (!file_.empty())
        return file_.at(size(), devicePixelRatioF());
    return picture_;
}

void PictureBox::set_rounded_corners(double radius)
{
    corner_radius_ = radius;
    update();
}

void PictureBox::paintEvent(QPaintEvent*)
{
    const QPixmap shown = picture();
    if (shown.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (corner_radius_ <= 0) {
        p.drawPixmap(rect(), shown);
        return;
    }
    // The picture filled into a rounded shape, edges smoothed: a clip would leave them jagged.
    QImage rounded(size() * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    rounded.setDevicePixelRatio(devicePixelRatioF());
    rounded.fill(Qt::transparent);
    QPainter shape(&rounded);
    shape.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const double r = corner_radius_ * width();
    QPainterPath body;
    body.addRoundedRect(QRectF(rect()), r, r);
    shape.fillPath(body, Qt::white);
    shape.setCompositionMode(QPainter::CompositionMode_SourceIn);
    shape.drawPixmap(rect(), shown);
    shape.end();
    p.drawImage(QPoint(0, 0), rounded);
}

namespace {
constexpr int kLineWidth = 5;
}

namespace {

// The part of the segment a to b inside `box` (Liang and Barsky's clipping); an empty line
// when none is.
QLineF clipped(QLineF line, const QRectF& box)
{
    double t0 = 0, t1 = 1;
    const double dx = line.dx(), dy = line.dy();
    const double p[] = {-dx, dx, -dy, dy};
    const double q[] = {line.x1() - box.left(), box.right() - line.x1(), line.y1() - box.top(),
                        box.bottom() - line.y1()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return {};
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    if (t0 > t1)
        return {};
    return QLineF(line.pointAt(t0), line.pointAt(t1));
}

} // namespace

CrossLine::CrossLine(QPoint from, QPoint to, QRect within, QWidget* parent) : QWidget(parent), from_(from), to_(to)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const int m = kLineWidth;
    // The round end reaches half the pen's width past the segment's end: keep it off the edge.
    const double cap = kLineWidth / 2.0 + 1;
    drawn_ = clipped(QLineF(from, to), QRectF(within).adjusted(cap, cap, -cap, -cap));
    layout_ = QRect(from, to).normalized().adjusted(-m, -m, m, m);
    setGeometry(layout_);
}

void CrossLine::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn in layout pixels over whatever size the window's scale gave the control.
    p.scale(double(width()) / layout_.width(), double(height()) / layout_.height());
    p.setPen(QPen(QColor(255, 0, 0), kLineWidth, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(drawn_.translated(-layout_.topLeft()));
}

} // namespace fortaklya
