#pragma once
#include <QPixmap>
#include <QWidget>

namespace fortaklya {

// Loads a picture for a place of `logical` size on this screen: scaled smoothly, once, to
// that size at the screen's pixel ratio, so it stays sharp and paints without scaling.
// A null pixmap when the file is missing or broken.
QPixmap load_picture(const QString& path, QSize logical);
// The same for a picture file already read into memory.
QPixmap decode_picture(const QByteArray& data, QSize logical);

// An image control: draws its picture stretched over the whole control, smoothly.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);
    void setPicture(const QPixmap& picture);
    const QPixmap& picture() const { return picture_; }
    // Which picture is shown, for the turns and the tests ("back", "12_3", ...).
    QString pictureName() const { return name_; }
    void setPicture(const QPixmap& picture, const QString& name);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QPixmap picture_;
    QString name_;
};

// One red segment of the cross drawn over a missed card.
class CrossLine : public QWidget {
    Q_OBJECT
public:
    // Endpoints in the parent's coordinates.
    CrossLine(QPoint from, QPoint to, QWidget* parent);
    QPoint from() const { return from_; }
    QPoint to() const { return to_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QPoint from_, to_;
};

} // namespace fortaklya
