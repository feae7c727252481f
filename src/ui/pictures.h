#pragma once
// Pictures ship in several sizes beside each other: "name.jpg" at the size of its place
// in the layout and "name@1.5x.jpg", "name@2x.jpg", "name@3x.jpg" larger. A picture is
// read from the smallest of them that covers the pixels it is shown at, so nothing is
// decoded large only to be scaled down.
#include <QPixmap>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <thread>

#include "core/language.h"

class QLabel;
class QWidget;

namespace fortaklya {

// The pictures with letters on them (the court cards, the start pictures' title, the logo)
// are drawn for each language; the English ones lie in a folder "en" beside the Russian
// ones, which are the rest's. The file of `path` for a game in `language`.
QString picture_in_language(const QString& path, Language language);

// The size variants that ship, by how many pixels each has per layout pixel.
inline constexpr double kPictureRatios[] = {1, 1.5, 2, 3};

// The variant of `path` to read for `ratio` pixels per layout pixel: the smallest that
// exists and covers it, else the largest that exists; `path` itself when none does.
QString picture_variant(const QString& path, double ratio);

// Decodes `path` to exactly `pixels` device pixels from the variant that fits; `ratio` is
// pixels per layout pixel when the caller knows it (else the base file's size tells).
// A null image when no variant can be read.
QImage decode_picture(const QString& path, QSize pixels, double ratio = 0);

// The device pixels of a place of `layout` size at `ratio` pixels per layout pixel, rounded
// as the layout and the pictures round them.
QSize picture_pixels(QSize layout, double ratio);

// Reads pictures on a thread of its own while the caller makes what shows them: once a
// picture is queued here, decode_picture() with the same arguments takes it from here,
// waiting if it is still being read, instead of reading it again. What nobody takes is
// dropped with this object, which waits for the picture being read.
class PicturesAhead {
public:
    PicturesAhead();
    ~PicturesAhead();
    PicturesAhead(const PicturesAhead&) = delete;
    PicturesAhead& operator=(const PicturesAhead&) = delete;

    // Queues what decode_picture(path, pixels, ratio) returns; pictures are read in order.
    void read(const QString& path, QSize pixels, double ratio = 0);
    // How many queued pictures decode_picture() has taken so far.
    int taken() const;

    struct Queue;

private:
    std::shared_ptr<Queue> queue_;
    std::thread thread_;
};

// A picture for a place of `layout` size drawn at `scale` on this screen: its pixmap has
// layout × scale × the screen's pixel ratio pixels, and paints as layout × scale.
QPixmap load_picture(const QString& path, QSize layout, double scale = 1);

// Shows the picture in `label` at `layout` size; apply_scale() reads it again at each factor.
void show_picture(QLabel* label, const QString& path, QSize layout);
// For apply_scale(): shows a label's picture again at `scale`, if it has one.
void refresh_picture(QLabel* label, double scale);

// A picture that fills a widget: decoded when first painted at the widget's size and kept
// while that size lasts. `stand_in` draws something when the file cannot be read.
class FittedPicture {
public:
    using StandIn = std::function<QPixmap(QSize pixels, double ratio)>;

    FittedPicture() = default;
    explicit FittedPicture(const QString& path, StandIn stand_in = {});

    const QString& path() const { return path_; }
    bool empty() const { return path_.isEmpty(); }
    // The pixmap for a widget of `size` on a screen of pixel ratio `ratio`; null when the
    // file cannot be read and there is no stand-in.
    const QPixmap& at(QSize size, double ratio);
    // Forgets the decoded pixels.
    void drop()
    {
        pixmap_ = QPixmap();
        tried_ = false;
    }

private:
    QString path_;
    StandIn stand_in_;
    QPixmap pixmap_;
    bool tried_ = false;
    QSize tried_size_;
};

} // namespace fortaklya
