#include "audio/sound_module.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QMediaDevices>
#include <QtDebug>
#include <QtEndian>
#include <algorithm>

#include "audio/sink_thread.h"
#include "ui/logging.h"

namespace fortaklya {

namespace {
// Effects must sound with the card they belong to: a short buffer (PulseAudio grants
// about half of this), yet not so short that the sound server has to mix in small
// pieces (that doubled its load, measured).
constexpr int kBufferMs = 200;
// A stream left open idles cheaply, but keeps the server at the effects' short latency:
// it is closed after this long without an effect.
constexpr int kIdleCloseMs = 5000;
} // namespace

// One effect as the sink takes it: 16-bit samples.
struct EffectSound {
    int rate = 0;
    int channels = 0;
    QByteArray pcm;
};

namespace {

// Reads a RIFF WAVE file of 8-bit unsigned or 16-bit signed PCM; null for anything else.
std::shared_ptr<const EffectSound> read_wav(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > 16 * 1024 * 1024)
        return nullptr;
    const QByteArray data = file.readAll();
    if (data.size() < 12 || !data.startsWith("RIFF") || data.mid(8, 4) != "WAVE")
        return nullptr;
    int format = 0, channels = 0, rate = 0, bits = 0;
    QByteArray samples;
    qsizetype at = 12;
    while (at + 8 <= data.size()) {
        const QByteArray id = data.mid(at, 4);
        const qsizetype size = qFromLittleEndian<quint32>(data.constData() + at + 4);
        const qsizetype body = at + 8;
        const qsizetype available = std::min<qsizetype>(size, data.size() - body);
        if (id == "fmt " && available >= 16) {
            format = qFromLittleEndian<quint16>(data.constData() + body);
            channels = qFromLittleEndian<quint16>(data.constData() + body + 2);
            rate = static_cast<int>(qFromLittleEndian<quint32>(data.constData() + body + 4));
            bits = qFromLittleEndian<quint16>(data.constData() + body + 14);
        } else if (id == "data") {
            samples = data.mid(body, available);
        }
        at = body + size + (size & 1);
    }
    if (format != 1 || channels < 1 || channels > 2 || rate < 4000 || rate > 192000 || samples.isEmpty())
        return nullptr;
    auto sound = std::make_shared<EffectSound>();
    sound->rate = rate;
    sound->channels = channels;
    if (bits == 16) {
        sound->pcm = samples.left(samples.size() / (2 * channels) * (2 * channels));
    } else if (bits == 8) {
        sound->pcm.resize(samples.size() / channels * channels * 2);
        for (qsizetype i = 0; i < sound->pcm.size() / 2; ++i)
            qToLittleEndian<qint16>(static_cast<qint16>((static_cast<quint8>(samples[i]) - 128) << 8),
                                    sound->pcm.data() + 2 * i);
    } else {
        return nullptr;
    }
    return sound;
}

} // namespace

// The sound side: one long-lived sink on its own thread. An effect is handed over a
// little at a time, the sink never holding more than its short buffer, so a new effect
// cuts off the old one without a new stream; between effects the stream idles.
class EffectStream : public SinkThread {
public:
    ~EffectStream() override { finish_and_wait(); }

    void play(std::shared_ptr<const EffectSound> sound)
    {
        post([this, sound = std::move(sound)] {
            if (!sink_ || sink_->format().sampleRate() != sound->rate
                || sink_->format().channelCount() != sound->channels) {
                delete sink_;
                io_ = nullptr;
                QAudioFormat format;
                format.setSampleRate(sound->rate);
                format.setChannelCount(sound->channels);
                format.setSampleFormat(QAudioFormat::Int16);
                sink_ = new QAudioSink(format);
                sink_->setBufferSize(sound->rate * 2 * sound->channels * kBufferMs / 1000);
            }
            if (!io_) {
                io_ = sink_->start();
                if (!io_)
                    return; // no sound server after all
                // Topped up well before it runs dry.
                feed_ms_ = std::clamp<int>(
                    static_cast<int>(sink_->bufferSize() / (2 * sound->channels) * 1000 / sound->rate / 3), 10,
                    kBufferMs);
            }
            // The silence after it fills the server's start threshold, so a very short
            // effect is heard too.
            current_ = sound->pcm + QByteArray(sink_->bufferSize(), '\0');
            written_ = 0;
            idle_.invalidate();
            frame_bytes_ = 2 * sound->channels;
        });
    }
    void stop()
    {
        post([this] {
            current_.clear();
            written_ = 0;
        });
    }

protected:
    int work() override
    {
        if (!io_)
            return -1;
        if (written_ < current_.size()) {
            const qsizetype room = sink_->bytesFree() / frame_bytes_ * frame_bytes_;
            if (room > 0) {
                const qint64 wrote =
                    io_->write(current_.constData() + written_, std::min(room, current_.size() - written_));
                if (wrote > 0)
                    written_ += wrote;
            }
            if (written_ < current_.size())
                return feed_ms_;
            current_.clear();
            written_ = 0;
            idle_.start();
        }
        if (!idle_.isValid())
            return -1;
        const qint64 left = kIdleCloseMs - idle_.elapsed();
        if (left > 0)
            return static_cast<int>(left);
        sink_->stop();
        io_ = nullptr;
        idle_.invalidate();
        return -1;
    }
    void finish() override
    {
        delete sink_;
        sink_ = nullptr;
    }

private:
    QAudioSink* sink_ = nullptr;
    QIODevice* io_ = nullptr; // push mode: writes go straight to the sound server
    QByteArray current_;      // the effect sounding now, and the silence after it
    qsizetype written_ = 0;
    int frame_bytes_ = 2;
    int feed_ms_ = kBufferMs / 6;
    QElapsedTimer idle_; // since the last effect was handed over whole
};

namespace {

// Each file is read once and kept as samples; one sink on a thread of its own plays them,
// its stream open only while an effect sounds.
class EffectOutputOnSink : public EffectOutput {
public:
    void play(const QString& path) override;
    void stop() override;

private:
    std::shared_ptr<const EffectSound> sound_for(const QString& path);

    QHash<QString, std::shared_ptr<const EffectSound>> sounds_;
    std::unique_ptr<EffectStream> stream_; // made at the first effect
    bool told_no_device_ = false;
};

} // namespace

std::shared_ptr<const EffectSound> EffectOutputOnSink::sound_for(const QString& path)
{
    auto found = sounds_.constFind(path);
    if (found != sounds_.constEnd())
        return *found;
    auto sound = read_wav(path);
    sounds_.insert(path, sound);
    return sound;
}

void EffectOutputOnSink::play(const QString& path)
{
    // Without an output device the game simply stays quiet. The device list is cached by Qt.
    if (QMediaDevices::defaultAudioOutput().isNull()) {
        if (!told_no_device_) {
            told_no_device_ = true;
            qCInfo(audio_log, "no audio output device, effects are silent");
        }
        return;
    }
    auto sound = sound_for(path);
    if (!sound)
        return;
    if (!stream_)
        stream_ = std::make_unique<EffectStream>();
    stream_->play(std::move(sound));
}

void EffectOutputOnSink::stop()
{
    if (stream_)
        stream_->stop();
}

std::unique_ptr<EffectOutput> make_effect_output_on_sink()
{
    return std::make_unique<EffectOutputOnSink>();
}

} // namespace fortaklya
