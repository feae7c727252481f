#pragma once
// One zoom factor for every window of the game. Windows are built in layout pixels
// (twips / 15); the factor multiplies every position, size, font, line and picture.
#include <QFont>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>

class QWidget;

namespace fortaklya {

// The factors the zoom keys step through.
inline constexpr double kScaleSteps[] = {1, 1.25, 1.5, 1.75, 2, 2.5, 3, 3.5, 4};
inline constexpr double kMinScale = 1;
inline constexpr double kMaxScale = 4;

// The largest step at which a window of `layout` size (at factor 1) still fits `available`
// with room for its frame; never below 1.
double largest_scale(QSize layout, QSize available);
// The step that makes such a window about 60 % of the available height, within 1 and
// largest_scale().
double fitting_scale(QSize layout, QSize available);
// The step after or before `factor`, held within 1 and `limit`.
double next_scale(double factor, double limit);
double previous_scale(double factor);

// `frame` moved so that its centre is `centre`, then pushed inside `available` (its
// top-left corner wins when it is larger).
QRect centred_within(QRect frame, QPoint centre, QRect available);

// The factor the window of `widget` is drawn at (1 until apply_scale ran on it).
double scale_of(const QWidget* widget);

// Lays out `window` and everything in it, dialogs included, at `factor`: positions and
// sizes of the controls, fixed sizes, fonts, pixel lengths in style sheets, shadows and
// pictures shown by show_picture(). Positions are scaled for every control placed by hand,
// named or not: the children of a window or of a main window's central widget that have
// no layout; what a layout or one of Qt's own widgets places follows from those. What each
// widget was built with is recorded the first time and is the layout every later factor
// starts from.
void apply_scale(QWidget* window, double factor);

// The program's zoom: holds the factor, applies it to the windows it was given, keeps
// them centred where they were, and zooms on Ctrl+= (or Ctrl++), Ctrl+- and Ctrl+0 in
// any of them. The factor is the one to keep between runs.
class Scale : public QObject {
    Q_OBJECT
public:
    // `initial` is where Ctrl+0 returns; `limit` the largest factor zooming reaches.
    explicit Scale(double initial = 1, double limit = kMaxScale, QObject* parent = nullptr);
    ~Scale() override;

    double factor() const { return factor_; }
    double initial() const { return initial_; }
    double limit() const { return limit_; }
    void set_limit(double limit);
    // Lays out every window at `factor` (held within 1 and the limit); changed() when it moved.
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
