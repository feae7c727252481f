// The effects as built: each one the format QSoundEffect plays, and all of them about as
// loud as one another, so no sound of the game shouts over the rest.
#include <QDir>
#include <QFile>
#include <QtEndian>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/effect_files.h"

using namespace fortaklya;

namespace {

constexpr Effect kEffects[] = {Effect::button, Effect::shuffle, Effect::ring, Effect::card,
                               Effect::pencil, Effect::win,     Effect::beep, Effect::alarm};

struct Wav {
    QString error; // empty when the file is 16-bit PCM mono at 44.1 kHz
    std::vector<double> samples;
};

// A WAV file's samples in -1..1, read chunk by chunk as RIFF lays them out.
Wav read_wav(const QString& path)
{
    Wav wav;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        wav.error = QStringLiteral("cannot open");
        return wav;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") {
        wav.error = QStringLiteral("not a RIFF WAVE file");
        return wav;
    }
    bool format_seen = false;
    for (qsizetype at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        const qsizetype size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        const char* body = bytes.constData() + at + 8;
        if (at + 8 + size > bytes.size()) {
            wav.error = QStringLiteral("chunk %1 cut short").arg(QString::fromLatin1(id));
            return wav;
        }
        if (id == "fmt ") {
            const auto tag = qFromLittleEndian<quint16>(body);
            const auto channels = qFromLittleEndian<quint16>(body + 2);
            const auto rate = qFromLittleEndian<quint32>(body + 4);
            const auto bits = qFromLittleEndian<quint16>(body + 14);
            if (size < 16 || tag != 1 || channels != 1 || rate != 44100 || bits != 16) {
                wav.error =
                    QStringLiteral("format %1, %2 channels, %3 Hz, %4 bits").arg(tag).arg(channels).arg(rate).arg(bits);
                return wav;
            }
            format_seen = true;
        } else if (id == "data" && format_seen) {
            for (qsizetype i = 0; i + 1 < size; i += 2)
                wav.samples.push_back(qFromLittleEndian<qint16>(body + i) / 32768.0);
        }
        at += 8 + size + (size & 1);
    }
    if (wav.samples.empty())
        wav.error = QStringLiteral("no samples");
    return wav;
}

double rms(const std::vector<double>& samples)
{
    double sum = 0;
    for (double s : samples)
        sum += s * s;
    return std::sqrt(sum / samples.size());
}

} // namespace

class TestEffectLevels : public QObject {
    Q_OBJECT
private slots:
    // Loudness as RMS over the whole file, as `sox stat` reports it; each effect within
    // 6 dB of the median of them all.
    void effects_are_about_equally_loud()
    {
        const QDir game(QStringLiteral(FORTAKLYA_TEST_GAME_DIR));
        std::vector<std::pair<QString, double>> levels;
        for (Effect effect : kEffects) {
            const QString file = effect_file(effect);
            const Wav wav = read_wav(game.filePath(file));
            QVERIFY2(wav.error.isEmpty(), qPrintable(file + QStringLiteral(": ") + wav.error));
            levels.emplace_back(file, 20 * std::log10(rms(wav.samples)));
        }
        std::vector<double> sorted;
        for (const auto& level : levels)
            sorted.push_back(level.second);
        std::sort(sorted.begin(), sorted.end());
        const double median = (sorted[sorted.size() / 2 - 1] + sorted[sorted.size() / 2]) / 2;
        for (const auto& [file, db] : levels) {
            qInfo("%s: %.1f dBFS RMS, median %.1f", qPrintable(file), db, median);
            QVERIFY2(std::abs(db - median) <= 6.0,
                     qPrintable(QStringLiteral("%1 is %2 dB from the median").arg(file).arg(db - median, 0, 'f', 1)));
        }
    }

    // A file that plays as silence or clips would pass as "level" by accident.
    void effects_neither_clip_nor_stay_silent()
    {
        const QDir game(QStringLiteral(FORTAKLYA_TEST_GAME_DIR));
        for (Effect effect : kEffects) {
            const QString file = effect_file(effect);
            const Wav wav = read_wav(game.filePath(file));
            QVERIFY2(wav.error.isEmpty(), qPrintable(file + QStringLiteral(": ") + wav.error));
            double peak = 0;
            for (double s : wav.samples)
                peak = std::max(peak, std::abs(s));
            QVERIFY2(peak < 0.95 && peak > 0.1, qPrintable(QStringLiteral("%1 peaks at %2").arg(file).arg(peak)));
        }
    }
};

QTEST_GUILESS_MAIN(TestEffectLevels)
#include "test_effect_levels.moc"
