#pragma once
// One zoom factor for every window of the game. Windows are built in layout pixels
// (twips / 15); the factor multiplies every position, size, font, line and picture. A
// Stage shows its content at the factor its own size allows instead: the table fills a
// window the player resized.
#include <QFont>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <iterator>

class QResizeEvent;

namespace fortaklya {

// The factors the zoom keys step through: a quarter at a time, from half the layout's
// size to four times it.
inline constexpr double kScaleStep = 0.25;
inline constexpr double kMinScale = 0.5;
inline constexpr double kMaxScale = 4;
inline constexpr double kScaleSteps[] = {0.5, 0.75, 1, 1.25, 1.5, 1.75, 2, 2.25, 2.5, 2.75, 3, 3.25, 3.5, 3.75, 4};
static_assert(kScaleSteps[0] == kMinScale && std::size(kScaleSteps) == (kMaxScale - kMinScale) / kScaleStep + 1);

// The largest step at which a window of `layout` size (at factor 1) still fits `available`
// with room for its frame; never below kMinScale.
double largest_scale(QSize layout, QSize available);
// The step that makes such a window about 60 % of the available height, within kMinScale
// and largest_scale(): the zoom that fits the screen.
double fitting_scale(QSize layout, QSize available);
// The step after or before `factor`, held within kMinScale and `limit`.
double next_scale(double factor, double limit);
double previous_scale(double factor);

// `frame` moved so that its centre is `centre`, then pushed inside `available` (its
// top-left corner wins when it is larger).
QRect centred_within(QRect frame, QPoint centre, QRect available);

// The factor `widget` is drawn at: its stage's, or its window's (1 until apply_scale ran
// on it).
double scale_of(const QWidget* widget);

// Lays out `window` and everything in it, dialogs included, at `factor`: positions and
// sizes of the controls, fixed sizes, fonts, pixel lengths in style sheets, shadows and
// pictures shown by show_picture(). Positions are scaled for every control placed by hand,
// named or not: the children of a window or of a main window's central widget that have
// no layout; what a layout or one of Qt's own widgets places follows from those. What each
// widget was built with is recorded the first time and is the layout every later factor
// starts from. A window holding a Stage is resized to the stage's layout size at `factor`,
// unless it is maximised or full screen; the stage then fits its content to what it got.
void apply_scale(QWidget* window, double factor);

// A surface for a layout of fixed proportions: its content(), built in layout pixels at
// `layout` size, is drawn at the largest factor at which it fits the stage, and centred; the
// margins left are the stage's to paint. Placed in a window, it asks for the layout at the
// window's zoom; given more or less room, the content follows.
class Stage : public QWidget {
    Q_OBJECT
public:
    explicit Stage(QSize layout, QWidget* parent = nullptr);

    // Where the controls go, placed by hand in layout pixels.
    QWidget* content() const { return content_; }
    QSize layout_size() const { return layout_; }
    // The factor the content is drawn at now, and where it lies in the stage.
    double factor() const { return scale_of(content_); }
    QRect content_rect() const;
    // The factor at which `layout` fits `room`: `zoom` itself while the layout at `zoom` fits
    // and falls short by less than a pixel, so a window at the zoom's size draws at the zoom.
    static double fit(QSize layout, QSize room, double zoom);

    // The layout at the window's zoom.
    QSize sizeHint() const override;

    // Lays the content out again for the stage's size and its window's zoom.
    void refit();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QSize layout_;
    QWidget* content_;
};

// The program's zoom: holds the factor, applies it to the windows it was given, keeps
// them centred where they were, and zooms on Ctrl+= (or Ctrl++), Ctrl+- and Ctrl+0 in
// any of them (menu items with those keys, where a window has them, take the keys first).
// The factor is the one to keep between runs.
class Scale : public QObject {
    Q_OBJECT
public:
    // `initial` is where Ctrl+0 returns (the zoom that fits the screen); `limit` the largest
    // factor zooming reaches.
    explicit Scale(double initial = 1, double limit = kMaxScale, QObject* parent = nullptr);
    ~Scale() override;

    double factor() const { return factor_; }
    double initial() const { return initial_; }
    // Lays out every window at `factor` (held within kMinScale and the limit); changed() when
    // it moved.
    void set_factor(double factor);
    void zoom_in();
    void zoom_out();
    void zoom_reset();

    // Lays `window` out at the current factor now and at every change.
    void add_window(QWidget* window);

signals:
    void changed(double factor);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool ours(const QObject* object) const;
    void scale_transient_windows() const;

    double factor_;
    double initial_;
    double limit_;
    QList<QPointer<QWidget>> windows_;
    QFont application_font_;
};

} // namespace fortaklya
