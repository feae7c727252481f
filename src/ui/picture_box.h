#pragma once
#include <QLineF>
#include <QPixmap>
#include <QWidget>

#include "ui/pictures.h"

namespace fortaklya {

// An image control: draws its picture stretched over the whole control, smoothly. A picture
// given as a file is decoded when painted, at the control's size, and only while shown.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);
    void set_picture(const QPixmap& picture);
    void set_picture(const QPixmap& picture, const QString& name);
    void set_picture(const FittedPicture& picture, const QString& name);
    // The picture as it is painted now (decoded at the control's size when it is a file).
    QPixmap picture();
    // Which picture is shown, for the turns and the tests ("back", "12_3", ...).
    QString picture_name() const { return name_; }
    // Rounds the picture's corners off, `radius` a share of its width: a card's picture
    // carries dark corners (JPEG has no transparency), which then show what lies under it.
    void set_rounded_corners(double radius);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double corner_radius_ = 0;
    QPixmap picture_;
    FittedPicture file_;
    QString name_;
};

// One red segment of the cross drawn over a missed card.
class CrossLine : public QWidget {
    Q_OBJECT
public:
    // Endpoints in the parent's coordinates, in layout pixels; the stroke is drawn only
    // within `within` (the card it crosses out), its round ends included.
    CrossLine(QPoint from, QPoint to, QRect within, QWidget* parent);
    QPoint from() const { return from_; }
    QPoint to() const { return to_; }
    // The part of the segment drawn, in the parent's layout pixels.
    QLineF drawn() const { return drawn_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QPoint from_, to_;
    QLineF drawn_;
    QRect layout_; // the control's place at factor 1
};

} // namespace fortaklya
