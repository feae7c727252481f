#include "ui/scale.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QResizeEvent>
#include <QScreen>
#include <QToolTip>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "ui/commands.h"
#include "ui/pictures.h"

namespace fortaklya {

namespace {

// Room left for a window manager's frame and title bar when checking that a window fits.
constexpr QSize kFrameAllowance{16, 48};
constexpr double kShareOfHeight = 0.6;
constexpr const char* kScaleProperty = "fortaklya_scale";

bool fits(QSize layout, double factor, QSize available)
{
    return layout.width() * factor + kFrameAllowance.width() <= available.width()
           && layout.height() * factor + kFrameAllowance.height() <= available.height();
}

QSize scaled_size(QSize size, double f)
{
    return {qRound(size.width() * f), qRound(size.height() * f)};
}

// The content of a stage, or a widget inside one: laid out by its stage, at the stage's
// factor, not at its window's.
bool staged(const QWidget* widget)
{
    for (const QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        const auto* stage = qobject_cast<const Stage*>(w->parentWidget());
        if (stage && stage->content() == w)
            return true;
    }
    return false;
}

double window_scale(const QWidget* widget)
{
    const QVariant factor = widget->window()->property(kScaleProperty);
    return factor.isValid() ? factor.toDouble() : 1.0;
}

// A container whose children the window places by hand, at layout pixels: a window, a
// main window's central widget or a stage's content, with no layout of its own.
bool laid_out_by_hand(const QWidget* container)
{
    if (container->layout())
        return false;
    if (container->isWindow())
        return true;
    if (const auto* stage = qobject_cast<const Stage*>(container->parentWidget());
        stage && stage->content() == container)
        return true;
    const auto* main_window = qobject_cast<const QMainWindow*>(container->parentWidget());
    return main_window && main_window->centralWidget() == container;
}

// The controls such a container holds, named or not. The parts inside Qt's own widgets (a
// scroll area's viewport, a menu bar's buttons) are placed by those widgets and left alone.
bool placed_by_hand(const QWidget* widget)
{
    const QWidget* parent = widget->parentWidget();
    return !widget->isWindow() && parent && laid_out_by_hand(parent);
}

// What a widget was built with, in layout pixels: recorded once, scaled from then on.
class LayoutRecord : public QObject {
public:
    explicit LayoutRecord(QWidget* widget) : QObject(widget)
    {
        const bool placed = placed_by_hand(widget);
        if (placed) {
            has_geometry = true;
            geometry = widget->geometry();
        }
        const bool sized_by_layout = widget->layout() && widget->layout()->sizeConstraint() == QLayout::SetFixedSize;
        if ((placed || widget->isWindow() || laid_out_by_hand(widget)) && !sized_by_layout
            && widget->minimumSize() == widget->maximumSize() && !widget->minimumSize().isEmpty()) {
            has_fixed_size = true;
            fixed_size = widget->minimumSize();
        }
        // Windows carry the font their controls inherit; controls with a font of their
        // own keep it, scaled.
        if (widget->isWindow() || widget->testAttribute(Qt::WA_SetFont)) {
            has_font = true;
            font = widget->font();
        }
        style = widget->styleSheet();
        if (auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(widget->graphicsEffect())) {
            has_shadow = true;
            blur = shadow->blurRadius();
            offset = shadow->offset();
        }
    }

    static LayoutRecord* of(QWidget* widget)
    {
        for (QObject* child : widget->children())
            if (auto* record = dynamic_cast<LayoutRecord*>(child))
                return record;
        return new LayoutRecord(widget);
    }

    void apply(QWidget* widget, double f) const
    {
        if (has_geometry) {
            // Edges scaled, not sizes: neighbours that touch keep touching.
            const int left = qRound(geometry.left() * f), top = qRound(geometry.top() * f);
            const int right = qRound((geometry.left() + geometry.width()) * f);
            const int bottom = qRound((geometry.top() + geometry.height()) * f);
            const QRect placed(left, top, right - left, bottom - top);
            if (widget->geometry() != placed)
                widget->setGeometry(placed);
        }
        const QSize fixed(qRound(fixed_size.width() * f), qRound(fixed_size.height() * f));
        if (has_fixed_size && (widget->minimumSize() != fixed || widget->maximumSize() != fixed))
            widget->setFixedSize(fixed);
        if (has_font) {
            QFont scaled = font;
            if (font.pixelSize() > 0)
                scaled.setPixelSize(std::max(1, qRound(font.pixelSize() * f)));
            else
                scaled.setPointSizeF(font.pointSizeF() * f);
            // Setting a font or a style sheet polishes the widget again: only when it changes.
            if (widget->font() != scaled)
                widget->setFont(scaled);
        }
        if (!style.isEmpty()) {
            const QString scaled = scaled_style(style, f);
            if (widget->styleSheet() != scaled)
                widget->setStyleSheet(scaled);
        }
        if (has_shadow) {
            auto* shadow = static_cast<QGraphicsDropShadowEffect*>(widget->graphicsEffect());
            shadow->setBlurRadius(blur * f);
            shadow->setOffset(offset * f);
        }
        if (auto* label = qobject_cast<QLabel*>(widget))
            refresh_picture(label, f);
    }

    // Lengths in pixels ("2px", "1.5px") grow with the factor; at least a pixel stays a
    // pixel. Read by hand: a regular expression cost the start window's first frame its
    // compilation.
    static QString scaled_style(const QString& style, double f)
    {
        auto digits_from = [&style](qsizetype i) {
            while (i < style.size() && style[i].isDigit() && style[i].unicode() < 128)
                ++i;
            return i;
        };
        const QStringView text(style);
        QString out;
        qsizetype at = 0; // copied up to here
        qsizetype i = 0;
        while (i < text.size()) {
            qsizetype end = digits_from(i);
            // A fraction counts only when "px" follows it.
            if (end > i && end + 1 < text.size() && text[end] == u'.' && digits_from(end + 1) > end + 1
                && text.sliced(digits_from(end + 1)).startsWith(u"px"))
                end = digits_from(end + 1);
            if (end == i || !text.sliced(end).startsWith(u"px")) {
                ++i;
                continue;
            }
            const double value = text.sliced(i, end - i).toDouble();
            out += text.sliced(at, i - at);
            out += QString::number(value == 0 ? 0 : std::max(1L, std::lround(value * f))) + QLatin1String("px");
            at = i = end + 2;
        }
        return out + style.mid(at);
    }

    bool has_geometry = false;
    QRect geometry;
    bool has_fixed_size = false;
    QSize fixed_size;
    bool has_font = false;
    QFont font;
    QString style;
    bool has_shadow = false;
    double blur = 0;
    QPointF offset;
};

QRect available_for(const QWidget* window)
{
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1 << 14, 1 << 14);
}

} // namespace

double largest_scale(QSize layout, QSize available)
{
    double best = kMinScale;
    for (double step : kScaleSteps)
        if (fits(layout, step, available))
            best = step;
    return best;
}

double fitting_scale(QSize layout, QSize available)
{
    if (layout.isEmpty())
        return kMinScale;
    const double wanted = kShareOfHeight * available.height() / layout.height();
    double nearest = kMinScale;
    for (double step : kScaleSteps)
        if (std::abs(step - wanted) < std::abs(nearest - wanted))
            nearest = step;
    return std::clamp(nearest, kMinScale, largest_scale(layout, available));
}

double next_scale(double factor, double limit)
{
    for (double step : kScaleSteps)
        if (step > factor + 1e-6)
            return std::min(step, std::max(limit, factor));
    return std::max(factor, std::min(limit, kMaxScale));
}

double previous_scale(double factor)
{
    double previous = kMinScale;
    for (double step : kScaleSteps)
        if (step < factor - 1e-6)
            previous = step;
    return previous;
}

QRect centred_within(QRect frame, QPoint centre, QRect available)
{
    frame.moveCenter(centre);
    if (frame.right() > available.right())
        frame.moveRight(available.right());
    if (frame.bottom() > available.bottom())
        frame.moveBottom(available.bottom());
    if (frame.left() < available.left())
        frame.moveLeft(available.left());
    if (frame.top() < available.top())
        frame.moveTop(available.top());
    return frame;
}

double scale_of(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant factor = w->property(kScaleProperty);
        if (factor.isValid())
            return factor.toDouble();
        if (w->isWindow())
            break;
    }
    return 1;
}

void apply_scale(QWidget* window, double factor)
{
    // Visible windows keep their centres; a dialog over another window stays over it.
    struct Shown {
        QWidget* window;
        QPoint centre;
    };
    QList<Shown> shown;
    QList<QWidget*> windows;
    QList<QWidget*> widgets{window};
    QList<Stage*> stages;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (staged(widget))
            continue;
        widgets << widget;
        if (auto* stage = qobject_cast<Stage*>(widget))
            stages << stage;
    }
    for (QWidget* widget : widgets)
        LayoutRecord::of(widget);
    for (QWidget* widget : widgets) {
        if (widget->isWindow()) {
            windows << widget;
            widget->setProperty(kScaleProperty, factor);
            if (widget->isVisible())
                shown.push_back({widget, widget->frameGeometry().center()});
        }
    }
    for (QWidget* widget : widgets)
        LayoutRecord::of(widget)->apply(widget, factor);
    for (QWidget* w : windows)
        if (w->layout())
            w->layout()->activate();
    // A window with a stage takes the stage's layout at the new factor, unless the player
    // gave it the screen.
    for (Stage* stage : stages) {
        QWidget* w = stage->window();
        stage->updateGeometry();
        if (!(w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
            if (w->layout())
                w->layout()->invalidate();
            w->resize(w->sizeHint());
            // A hidden window places its children only when shown: now, for the stage.
            if (w->layout()) {
                w->layout()->invalidate();
                w->layout()->activate();
            }
        }
        stage->refit();
    }
    for (const Shown& s : shown) {
        if (s.window->windowType() == Qt::Popup)
            continue;
        QWidget* owner = s.window->parentWidget() ? s.window->parentWidget()->window() : nullptr;
        const QPoint centre = owner && owner->isVisible() ? owner->frameGeometry().center() : s.centre;
        const QRect frame = centred_within(s.window->frameGeometry(), centre, available_for(s.window));
        const bool moved = s.window->testAttribute(Qt::WA_Moved);
        s.window->move(frame.topLeft());
        // A dialog not placed by the program is centred on its owner again at its next showing.
        if (!moved)
            s.window->setAttribute(Qt::WA_Moved, false);
    }
}

Stage::Stage(QSize layout, QWidget* parent) : QWidget(parent), layout_(layout), content_(new QWidget(this))
{
    // Controls without a font of their own take this one, zoomed with the content.
    content_->setFont(content_->font());
    content_->setGeometry(QRect(QPoint(0, 0), layout));
    setMinimumSize(scaled_size(layout, kMinScale));
}

double Stage::fit(QSize layout, QSize room, double zoom)
{
    if (layout.isEmpty() || room.isEmpty())
        return zoom;
    const double fitted = std::min(double(room.width()) / layout.width(), double(room.height()) / layout.height());
    const QSize at_zoom = scaled_size(layout, zoom);
    if (at_zoom.width() <= room.width() && at_zoom.height() <= room.height()
        && std::abs(fitted - zoom) * std::max(layout.width(), layout.height()) < 1)
        return zoom;
    // Small enough for the fonts to stay fonts.
    return std::max(fitted, 0.1);
}

QRect Stage::content_rect() const
{
    const QSize shown = scaled_size(layout_, factor());
    return {QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown};
}

QSize Stage::sizeHint() const
{
    return scaled_size(layout_, window_scale(this));
}

void Stage::refit()
{
    const double f = fit(layout_, size(), window_scale(this));
    content_->setProperty(kScaleProperty, f);
    QList<QWidget*> widgets{content_};
    widgets += content_->findChildren<QWidget*>();
    for (QWidget* widget : widgets)
        LayoutRecord::of(widget);
    for (QWidget* widget : widgets)
        LayoutRecord::of(widget)->apply(widget, f);
    content_->setGeometry(content_rect());
}

void Stage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refit();
}

Scale::Scale(double initial, double limit, QObject* parent)
    : QObject(parent), factor_(std::clamp(initial, kMinScale, kMaxScale)), initial_(factor_),
      limit_(std::clamp(limit, kMinScale, kMaxScale)), application_font_(QApplication::font())
{
    scale_transient_windows();
}

// Message boxes and tooltips come and go without being handed to us; they take their
// fonts from the application.
void Scale::scale_transient_windows() const
{
    QFont font = application_font_;
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, qRound(font.pixelSize() * factor_)));
    else
        font.setPointSizeF(font.pointSizeF() * factor_);
    QApplication::setFont(font, "QMessageBox");
    QToolTip::setFont(font);
}

Scale::~Scale()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

void Scale::set_factor(double factor)
{
    factor = std::clamp(factor, kMinScale, std::max(limit_, kMinScale));
    if (std::abs(factor - factor_) < 1e-9)
        return;
    factor_ = factor;
    for (const QPointer<QWidget>& window : windows_)
        if (window)
            apply_scale(window, factor_);
    scale_transient_windows();
    emit changed(factor_);
}

void Scale::zoom_in()
{
    set_factor(next_scale(factor_, limit_));
}

void Scale::zoom_out()
{
    set_factor(previous_scale(factor_));
}

void Scale::zoom_reset()
{
    set_factor(initial_);
}

void Scale::add_window(QWidget* window)
{
    if (windows_.isEmpty())
        QCoreApplication::instance()->installEventFilter(this);
    windows_.push_back(window);
    apply_scale(window, factor_);
}

bool Scale::ours(const QObject* object) const
{
    if (!object->isWidgetType())
        return false;
    for (const QWidget* w = static_cast<const QWidget*>(object); w; w = w->parentWidget())
        for (const QPointer<QWidget>& window : windows_)
            if (window == w)
                return true;
    return false;
}

bool Scale::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    // The zoom's keys work over every window of the game, as in the table's menu.
    const std::optional<CommandId> command = command_for_key(static_cast<QKeyEvent*>(event)->keyCombination());
    const bool in = command == CommandId::zoom_in;
    const bool out = command == CommandId::zoom_out;
    const bool reset = command == CommandId::zoom_reset;
    if ((!in && !out && !reset) || !ours(watched))
        return false;
    if (in)
        zoom_in();
    else if (out)
        zoom_out();
    else
        zoom_reset();
    return true;
}

} // namespace fortaklya
