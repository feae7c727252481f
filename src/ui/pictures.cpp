#include "ui/pictures.h"

#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <vector>

#include "ui/scale.h"

namespace fortaklya {

namespace {

QString variant_name(const QString& path, double ratio)
{
    if (ratio == 1)
        return path;
    const qsizetype dot = path.lastIndexOf(u'.');
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString suffix = u'@' + QString::number(ratio) + u'x';
    // No dot after the last slash means the name has no extension, so the mark goes at the end;
    // two missing marks, both -1, also land here.
    if (dot <= slash)
        return path + suffix;
    return path.left(dot) + suffix + path.mid(dot);
}

double screen_ratio()
{
    return qApp ? qApp->devicePixelRatio() : 1.0;
}

} // namespace

QString picture_in_language(const QString& path, Language language)
{
    if (language == Language::russian)
        return path;
    const qsizetype slash = path.lastIndexOf(u'/');
    // "cards/back.jpg" becomes "cards/en/back.jpg"; with no slash, slash + 1 is 0 and "back.jpg"
    // becomes "en/back.jpg".
    return path.left(slash + 1) + QStringLiteral("en/") + path.mid(slash + 1);
}

QSize picture_pixels(QSize layout, double ratio)
{
    return {qRound(layout.width() * ratio), qRound(layout.height() * ratio)};
}

struct PicturesAhead::Queue {
    struct Picture {
        QString path;
        QSize pixels;
        double ratio;
        std::promise<QImage> promise;
        std::shared_future<QImage> image;
    };
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::shared_ptr<Picture>> waiting;
    // Queued or read, not yet taken.
    std::vector<std::shared_ptr<Picture>> pictures;
    int taken = 0;
    bool stop = false;
};

namespace {

QImage read_picture(const QString& path, QSize pixels, double ratio)
{
    // A ratio that is not positive is derived: 142 pixels asked over a base file 71 wide gives 2,
    // which picks the @2x file.
    if (ratio <= 0) {
        // The base file's header tells the layout size the variants are named after.
        const QSize base = QImageReader(path).size();
        ratio = base.width() > 0 ? double(pixels.width()) / base.width() : 1.0;
    }
    QImageReader reader(picture_variant(path, ratio));
    if (reader.size() != pixels)
        reader.setScaledSize(pixels);
    reader.setQuality(100);
    QImage image = reader.read();
    // Pixmaps keep their alpha premultiplied: converted here, on whichever thread reads it.
    if (image.format() == QImage::Format_ARGB32)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return image;
}

// Every PicturesAhead alive, for decode_picture() to look in.
std::mutex ahead_mutex;
std::vector<PicturesAhead::Queue*> ahead_queues;

std::optional<QImage> take_ahead(const QString& path, QSize pixels, double ratio)
{
    std::shared_future<QImage> image;
    {
        // A match needs path, pixel size and ratio all equal, so a request made with a different
        // ratio is read again by the caller.
        const std::lock_guard registry(ahead_mutex);
        for (PicturesAhead::Queue* queue : ahead_queues) {
            const std::lock_guard lock(queue->mutex);
            auto& pictures = queue->pictures;
            const auto found = std::find_if(pictures.begin(), pictures.end(), [&](const auto& picture) {
                return picture->path == path && picture->pixels == pixels && picture->ratio == ratio;
            });
            if (found == pictures.end())
                continue;
            image = (*found)->image;
            // A taken picture leaves `pictures` but stays in `waiting` if it is not yet read, so
            // the worker still fulfils the future waited on below.
            pictures.erase(found);
            ++queue->taken;
            break;
        }
    }
    if (!image.valid())
        return std::nullopt;
    // Waits outside every lock until the worker has read the picture, so other lookups and the
    // worker itself are not blocked meanwhile.
    return image.get();
}

} // namespace

PicturesAhead::PicturesAhead() : queue_(std::make_shared<Queue>())
{
    const std::lock_guard registry(ahead_mutex);
    ahead_queues.push_back(queue_.get());
}

PicturesAhead::~PicturesAhead()
{
    {
        const std::lock_guard registry(ahead_mutex);
        std::erase(ahead_queues, queue_.get());
    }
    {
        const std::lock_guard lock(queue_->mutex);
        queue_->stop = true;
    }
    queue_->wake.notify_one();
    if (thread_.joinable())
        thread_.join();
}

void PicturesAhead::read(const QString& path, QSize pixels, double ratio)
{
    auto picture = std::make_shared<Queue::Picture>();
    picture->path = path;
    picture->pixels = pixels;
    picture->ratio = ratio;
    picture->image = picture->promise.get_future().share();
    {
        const std::lock_guard lock(queue_->mutex);
        queue_->waiting.push_back(picture);
        queue_->pictures.push_back(picture);
    }
    queue_->wake.notify_one();
    if (thread_.joinable())
        return;
    // Started on the first request only; the thread keeps its own reference to the queue.
    thread_ = std::thread([queue = queue_] {
        for (;;) {
            std::shared_ptr<Queue::Picture> next;
            {
                std::unique_lock lock(queue->mutex);
                queue->wake.wait(lock, [&] { return queue->stop || !queue->waiting.empty(); });
                // Stop is checked before the queue, so pictures still waiting are left unread once
                // the destructor asks for it.
                if (queue->stop)
                    return;
                next = queue->waiting.front();
                queue->waiting.pop_front();
            }
            next->promise.set_value(read_picture(next->path, next->pixels, next->ratio));
        }
    });
}

int PicturesAhead::taken() const
{
    const std::lock_guard lock(queue_->mutex);
    return queue_->taken;
}

QString picture_variant(const QString& path, double ratio)
{
    QString largest;
    // Returns the first existing variant, in kPictureRatios order, whose ratio reaches the one
    // asked for, with a small tolerance; failing that, the last existing one seen; failing that,
    // the path itself.
    for (double r : kPictureRatios) {
        const QString name = variant_name(path, r);
        if (!QFileInfo::exists(name))
            continue;
        largest = name;
        if (r >= ratio - 1e-6)
            return name;
    }
    return largest.isEmpty() ? path : largest;
}

QImage decode_picture(const QString& path, QSize pixels, double ratio)
{
    if (pixels.isEmpty())
        return {};
    if (std::optional<QImage> ahead = take_ahead(path, pixels, ratio))
        return *std::move(ahead);
    return read_picture(path, pixels, ratio);
}

QPixmap load_picture(const QString& path, QSize layout, double scale)
{
    const double ratio = screen_ratio();
    QPixmap picture = QPixmap::fromImage(decode_picture(path, picture_pixels(layout, scale * ratio), scale * ratio));
    // The pixmap carries the screen's ratio, so its layout * scale * ratio device pixels show as
    // layout * scale logical pixels.
    picture.setDevicePixelRatio(ratio);
    return picture;
}

namespace {

// Reads a label's picture when the label is about to be seen, at its window's scale: a
// window built at one scale and shown at another decodes it once.
class PictureOnShow : public QObject {
public:
    static PictureOnShow* instance()
    {
        // One filter shared by every label, created on first use and kept for the program's life.
        static auto* filter = new PictureOnShow;
        return filter;
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* label = qobject_cast<QLabel*>(watched))
                refresh_picture(label, scale_of(label));
        return false;
    }
};

} // namespace

void show_picture(QLabel* label, const QString& path, QSize layout)
{
    label->setProperty("fortaklya_picture", path);
    label->setProperty("fortaklya_picture_size", layout);
    // Clearing the old pixmap keeps the size check in refresh_picture from keeping an earlier
    // picture that happens to have the same size.
    label->setPixmap(QPixmap());
    label->installEventFilter(PictureOnShow::instance());
    refresh_picture(label, scale_of(label));
}

void refresh_picture(QLabel* label, double scale)
{
    const QString path = label->property("fortaklya_picture").toString();
    // Hidden labels are skipped; the Show filter decodes them later, at their window's scale then.
    if (path.isEmpty() || !label->isVisible())
        return;
    const double ratio = screen_ratio();
    const QSize pixels = picture_pixels(label->property("fortaklya_picture_size").toSize(), scale * ratio);
    if (label->pixmap().size() == pixels)
        return;
    label->setPixmap(load_picture(path, label->property("fortaklya_picture_size").toSize(), scale));
}

FittedPicture::FittedPicture(const QString& path, StandIn stand_in) : path_(path), stand_in_(std::move(stand_in)) {}

const QPixmap& FittedPicture::at(QSize size, double ratio)
{
    const QSize pixels = picture_pixels(size, ratio);
    // A failed decode is remembered too, so it is not tried again until the size changes.
    if (tried_ && tried_size_ == pixels)
        return pixmap_;
    tried_ = true;
    tried_size_ = pixels;
    pixmap_ = path_.isEmpty() ? QPixmap() : QPixmap::fromImage(decode_picture(path_, pixels));
    if (pixmap_.isNull() && stand_in_)
        pixmap_ = stand_in_(pixels, ratio);
    pixmap_.setDevicePixelRatio(ratio);
    return pixmap_;
}

} // namespace fortaklya
