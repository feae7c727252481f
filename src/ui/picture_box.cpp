#include "ui/picture_box.h"

#include <QPainter>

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

void PictureBox::paintEvent(QPaintEvent*)
{
    const QPixmap shown = picture();
    if (shown.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(rect(), shown);
}

namespace {
constexpr int kLineWidth = 5;
}

CrossLine::CrossLine(QPoint from, QPoint to, QWidget* parent) : QWidget(parent), from_(from), to_(to)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const int m = kLineWidth;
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
    p.drawLine(from_ - layout_.topLeft(), to_ - layout_.topLeft());
}

} // namespace fortaklya
