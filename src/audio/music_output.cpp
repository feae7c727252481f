#include "audio/sound_module.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QElapsedTimer>
#include <QFile>
#include <QMediaDevices>
#include <QObject>
#include <QPointer>
#include <algorithm>
#include <atomic>
#include <mpg123.h>

#include "audio/sink_thread.h"

namespace fortaklya {

namespace {
// The sink holds about this much; the decoder tops it up three times as often.
constexpr int kBufferMs = 500;
// Read from the decoder in pieces of this many bytes.
constexpr int kDecodeChunk = 16384;

bool decoder_library_ready()
{
    static const bool ready = mpg123_init() == MPG123_OK;
    return ready;
}
} // namespace

// The sound side of the music player: decodes the open track and keeps its sink topped
// up. Everything here but the atomics lives on the stream's own thread.
class MusicStream : public SinkThread {
public:
    // `heard` is called in `receiver`'s thread when a track has been heard to its end.
    MusicStream(QObject* receiver, std::function<void(unsigned track)> heard)
        : receiver_(receiver), heard_(std::move(heard))
    {}
    ~MusicStream() override { finish_and_wait(); }

    // Takes over an opened decoder; `track` names it in the report of its end.
    void open(mpg123_handle* decoder, int rate, int channels, unsigned track)
    {
        heard_ms_ = 0;
        post([=, this] {
            close_now();
            decoder_ = decoder;
            rate_ = rate;
            frame_bytes_ = 2 * channels;
            track_ = track;
            QAudioFormat format;
            format.setSampleRate(rate);
            format.setChannelCount(channels);
            format.setSampleFormat(QAudioFormat::Int16);
            sink_ = new QAudioSink(format);
            underran_ = false;
            // The sink goes idle when the server ran out of our sound (its own thread says so).
            QObject::connect(
                sink_, &QAudioSink::stateChanged, sink_,
                [this](QAudio::State state) {
                    if (state == QAudio::IdleState && frames_written_ > 0)
                        underran_ = true;
                },
                Qt::DirectConnection);
            // PulseAudio grants about half the latency asked for.
            sink_->setBufferSize(rate * frame_bytes_ * kBufferMs * 2 / 1000);
        });
    }
    void play()
    {
        post([this] {
            if (!sink_ || playing_)
                return;
            if (!io_) {
                io_ = sink_->start();
                if (!io_)
                    return; // no sound server after all: the track stays silent
                // Topped up well before it runs dry, even on a busy machine.
                feed_ms_ = std::clamp<int>(static_cast<int>(sink_->bufferSize() / frame_bytes_ * 1000 / rate_ / 3), 20,
                                           kBufferMs);
            } else {
                sink_->resume();
            }
            resumed_.start();
            playing_ = true;
        });
    }
    void pause()
    {
        post([this] {
            if (!playing_)
                return;
            // Once suspended the sink says nothing of what it holds: keep the position now.
            heard_ms_ = heard_frames() * 1000 / rate_;
            playing_ = false;
            sink_->suspend();
        });
    }
    void close()
    {
        post([this] { close_now(); });
    }
    qint64 heard_ms() const { return heard_ms_; }

protected:
    int work() override
    {
        if (!playing_)
            return -1;
        feed();
        if (!playing_)
            return -1;
        if (!decoded_all_)
            return feed_ms_;
        // All decoded: wake when the last of the track's own sound should have been heard.
        const qint64 unheard = track_frames_ - heard_frames();
        if (unheard <= 0) {
            playing_ = false;
            sink_->suspend();
            QMetaObject::invokeMethod(
                receiver_, [heard = heard_, track = track_] { heard(track); }, Qt::QueuedConnection);
            return -1;
        }
        return std::clamp<int>(static_cast<int>(unheard * 1000 / rate_) + 5, 5, feed_ms_);
    }
    void finish() override { close_now(); }

private:
    void close_now()
    {
        delete sink_; // stops the stream
        sink_ = nullptr;
        io_ = nullptr;
        if (decoder_) {
            mpg123_close(decoder_);
            mpg123_delete(decoder_);
            decoder_ = nullptr;
        }
        pending_.clear();
        frames_written_ = track_frames_ = 0;
        playing_ = decoded_all_ = false;
    }

    // Frames the sink has played so far. What it still holds is known only in steps of
    // the server's requests; its clock is finer, but it counts a pause or a stall (the
    // machine too busy to feed it) as played: it is trusted only once refreshed after a
    // resume, and not at all for a track that has stalled.
    qint64 heard_frames() const
    {
        const qint64 held = (sink_->bufferSize() - sink_->bytesFree()) / frame_bytes_;
        qint64 heard = frames_written_ - held;
        if (resumed_.hasExpired(150) && !underran_)
            heard = std::max(heard, sink_->processedUSecs() * rate_ / 1000000);
        return std::clamp<qint64>(heard, 0, track_frames_);
    }

    // Reads the next piece of the track into pending_.
    void decode_more()
    {
        const qsizetype had = pending_.size();
        pending_.resize(had + kDecodeChunk);
        size_t got = 0;
        const int result =
            mpg123_read(decoder_, reinterpret_cast<unsigned char*>(pending_.data() + had), kDecodeChunk, &got);
        pending_.resize(had + static_cast<qsizetype>(got));
        track_frames_ += static_cast<qint64>(got) / frame_bytes_;
        // The end of the file, or damage the decoder cannot get past: the track ends here.
        if (result != MPG123_OK && result != MPG123_NEW_FORMAT) {
            decoded_all_ = true;
            // A short track may never fill the server's start threshold; the silence
            // after it makes sure all of it is heard.
            pending_.append(QByteArray(sink_->bufferSize(), '\0'));
        }
    }

    void feed()
    {
        for (;;) {
            const qsizetype room = sink_->bytesFree() / frame_bytes_ * frame_bytes_;
            if (room <= 0)
                break;
            if (pending_.size() < room && !decoded_all_) {
                decode_more();
                continue;
            }
            if (pending_.isEmpty())
                break;
            const qint64 wrote = io_->write(pending_.constData(), std::min(room, pending_.size()));
            if (wrote <= 0)
                break;
            pending_.remove(0, wrote);
            frames_written_ += wrote / frame_bytes_;
        }
        heard_ms_ = heard_frames() * 1000 / rate_;
    }

    QPointer<QObject> receiver_;
    const std::function<void(unsigned track)> heard_;
    std::atomic<qint64> heard_ms_{0};
    mpg123_handle* decoder_ = nullptr;
    QAudioSink* sink_ = nullptr;
    QIODevice* io_ = nullptr; // push mode: writes go straight to the sound server
    QByteArray pending_;      // decoded, not yet taken by the sink
    QElapsedTimer resumed_;   // since the last start or resume
    int rate_ = 0;
    int frame_bytes_ = 0;
    int feed_ms_ = kBufferMs / 3;
    unsigned track_ = 0;
    std::atomic<qint64> frames_written_{0}; // into the sink, the closing silence included
    std::atomic<bool> underran_{false};
    qint64 track_frames_ = 0; // decoded from the file
    bool playing_ = false;
    bool decoded_all_ = false;
};

namespace {

class MusicOutputOnSink : public MusicOutput {
public:
    explicit MusicOutputOnSink(std::function<void(unsigned track)> heard) : heard_(std::move(heard)) {}
    // The stream's thread ends before the receiver of its reports goes.
    ~MusicOutputOnSink() override { stream_.reset(); }

    std::optional<qint64> open(const QString& path, unsigned track) override;
    void play() override
    {
        if (open_)
            stream_->play();
    }
    void pause() override
    {
        if (open_)
            stream_->pause();
    }
    void close() override
    {
        if (open_)
            stream_->close();
        open_ = false;
    }
    qint64 heard_ms() const override { return open_ ? stream_->heard_ms() : 0; }

private:
    QObject receiver_;
    std::function<void(unsigned track)> heard_;
    std::unique_ptr<MusicStream> stream_; // made at the first open
    bool open_ = false;
};

std::optional<qint64> MusicOutputOnSink::open(const QString& path, unsigned track)
{
    close();
    // Without an output device nobody would hear it, and decoding it would only cost time.
    if (!decoder_library_ready() || QMediaDevices::defaultAudioOutput().isNull())
        return std::nullopt;

    mpg123_handle* decoder = mpg123_new(nullptr, nullptr);
    if (!decoder)
        return std::nullopt;
    // Our own output format whatever the file says: 16-bit samples at the file's rate.
    mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    mpg123_format_none(decoder);
    const long* rates = nullptr;
    size_t rate_count = 0;
    mpg123_rates(&rates, &rate_count);
    for (size_t i = 0; i < rate_count; ++i)
        mpg123_format(decoder, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);

    // The header and the first frame are read here, so a file that is no MP3 fails now.
    long rate = 0;
    int channels = 0, encoding = 0;
    const QByteArray name = QFile::encodeName(path);
    if (mpg123_open(decoder, name.constData()) != MPG123_OK
        || mpg123_getformat(decoder, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 || channels <= 0) {
        mpg123_delete(decoder);
        return std::nullopt;
    }
    const off_t samples = mpg123_length(decoder);

    if (!stream_)
        stream_ = std::make_unique<MusicStream>(&receiver_, heard_);
    stream_->open(decoder, static_cast<int>(rate), channels, track);
    open_ = true;
    return samples > 0 ? static_cast<qint64>(samples) * 1000 / rate : qint64(-1);
}

} // namespace

std::unique_ptr<MusicOutput> make_music_output_on_sink(std::function<void(unsigned track)> heard)
{
    return std::make_unique<MusicOutputOnSink>(std::move(heard));
}

} // namespace fortaklya
