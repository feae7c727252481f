// The music control on a real sound server (each test needs one): commands in any letter
// case, quiet failures, and the end of a track reported at once so the next one can start.
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <cmath>

#include "audio/music_player.h"
#include "support/sound_server.h"

using namespace fortaklya;
using fortaklya::testing::SoundServer;

namespace {

const QString kGame = QStringLiteral(FORTAKLYA_TEST_GAME_DIR);

// A short quiet tone as a WAV file, the source of a short MP3.
QString short_wav(const QTemporaryDir& dir)
{
    const int rate = 44100, n = rate * 3 / 2;
    QByteArray data(n * 2, '\0');
    for (int i = 0; i < n; ++i)
        qToLittleEndian(static_cast<qint16>(2000 * std::sin(2 * M_PI * 440 * i / rate)), data.data() + 2 * i);
    QByteArray h;
    auto u32 = [&h](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        h.append(b, 4);
    };
    auto u16 = [&h](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        h.append(b, 2);
    };
    h.append("RIFF");
    u32(36 + data.size());
    h.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    h.append("data");
    u32(data.size());
    QFile f(dir.filePath(QStringLiteral("short.wav")));
    f.open(QIODevice::WriteOnly);
    f.write(h + data);
    return f.fileName();
}

// The tone as an MP3 of a second and a half, so that a test reaches its end quickly.
QString short_track(const QTemporaryDir& dir)
{
    const QString mp3 = dir.filePath(QStringLiteral("short.mp3"));
    QProcess lame;
    lame.start(QStringLiteral("lame"),
               {QStringLiteral("--quiet"), QStringLiteral("-b"), QStringLiteral("64"), short_wav(dir), mp3});
    if (!lame.waitForFinished(20000) || lame.exitCode() != 0)
        return QString();
    return mp3;
}

// What a damaged download leaves: the first seconds of a game track, then garbage.
QString damaged_track(const QTemporaryDir& dir)
{
    QFile game(kGame + QStringLiteral("/music/02.mp3"));
    QFile f(dir.filePath(QStringLiteral("damaged.mp3")));
    if (!game.open(QIODevice::ReadOnly) || !f.open(QIODevice::WriteOnly))
        return QString();
    f.write(game.read(48 * 1024));
    QByteArray junk(64 * 1024, '\0');
    for (qsizetype i = 0; i < junk.size(); ++i)
        junk[i] = static_cast<char>((i * 7919) % 251);
    f.write(junk);
    return f.fileName();
}

// Not an MP3 at all.
QString text_file(const QTemporaryDir& dir)
{
    QFile f(dir.filePath(QStringLiteral("text.mp3")));
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray("this is not music\n").repeated(2000));
    return f.fileName();
}

} // namespace

class AudioMusicPlayer : public QObject {
    Q_OBJECT

private slots:
    // Music plays only into a sound device: the test brings its own.
    void initTestCase()
    {
        FORTAKLYA_START_SOUND_SERVER(server_);
        server_.use_in_this_process();
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("lame")).isEmpty(), "lame is not installed");
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("parecord")).isEmpty(),
                 "pulseaudio is here but parecord (pulseaudio-utils) is not");
    }

    void cleanupTestCase() { QVERIFY2(server_.stop(), "the test's sound server did not stop"); }

    // Nothing to open: no error, no dialog, no status ticks, nothing to play or stop.
    void missing_file_fails_quietly_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("not an MP3") << text_file(dir_);
        QTest::newRow("empty file") << [this] {
            QFile f(dir_.filePath(QStringLiteral("empty.mp3")));
            f.open(QIODevice::WriteOnly);
            return f.fileName();
        }();
        QTest::newRow("missing file") << kGame + QStringLiteral("/music/99.mp3");
        QTest::newRow("missing folder") << QStringLiteral("/nonexistent/music/02.mp3");
        QTest::newRow("a folder") << kGame + QStringLiteral("/music");
        QTest::newRow("no name") << QString();
    }
    void missing_file_fails_quietly()
    {
        QFETCH(QString, path);
        MusicPlayer player;
        QSignalSpy status(&player, &MusicPlayer::status_updated);
        player.set_file_name(path);
        for (const char* c : {"Open", "Play", "Stop", "play", "Close", "close"})
            player.command(QString::fromLatin1(c));
        player.command(QStringLiteral("Open"));
        player.command(QStringLiteral("Play"));
        QVERIFY(!player.is_open());
        QVERIFY(!status.wait(1600));
        QVERIFY(player.position() != player.length());
    }

    // A game track: it opens, plays, reports once a second, stops where it is and
    // carries on from there; the letter case of a command does not matter.
    void plays_stops_and_resumes_a_track()
    {
        const QString track = kGame + QStringLiteral("/music/02.mp3");
        QVERIFY(QFileInfo(track).size() > 100000);
        MusicPlayer player;
        QSignalSpy status(&player, &MusicPlayer::status_updated);
        player.set_file_name(track);
        player.command(QStringLiteral("OPEN"));
        player.command(QStringLiteral("pLaY"));
        QVERIFY(player.is_open());
        QTRY_VERIFY_WITH_TIMEOUT(player.length() > 90000, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(player.position() > 1200, 6000);
        QVERIFY(status.count() >= 1);
        QVERIFY(player.position() < player.length());

        player.command(QStringLiteral("stop"));
        QTest::qWait(300);
        const qint64 held = player.position();
        QTest::qWait(1200);
        QVERIFY2(std::abs(player.position() - held) < 100, qPrintable(QString::number(player.position() - held)));

        player.command(QStringLiteral("Play"));
        QTRY_VERIFY_WITH_TIMEOUT(player.position() > held + 500, 5000);
        QVERIFY(player.position() < held + 5000); // carried on, not restarted far off

        player.command(QStringLiteral("Close"));
        QVERIFY(!player.is_open());
        status.clear();
        QVERIFY(!status.wait(1500));
    }

    // Heard to its end: the status comes at once, measured from the moment the sound
    // server's monitor stops hearing the tone, and position equals length, which is what
    // moves the game on to the next track. The once-a-second tick alone comes up to a
    // second late.
    void end_of_track_is_reported_at_once()
    {
        const QString track = short_track(dir_);
        QVERIFY2(!track.isEmpty(), "lame could not make the short track");
        QProcess recorder;
        QByteArray pcm;
        recorder.setProcessEnvironment(server_.environment());
        recorder.start(QStringLiteral("parecord"),
                       {QStringLiteral("--raw"), QStringLiteral("--latency-msec=10"), QStringLiteral("-d"),
                        QStringLiteral("test.monitor"), QStringLiteral("--format=s16le"),
                        QStringLiteral("--rate=44100"), QStringLiteral("--channels=1")});
        QVERIFY2(recorder.waitForStarted(5000), "parecord (pulseaudio-utils) did not start");
        connect(&recorder, &QProcess::readyReadStandardOutput, this, [&] { pcm += recorder.readAllStandardOutput(); });
        QTRY_VERIFY_WITH_TIMEOUT(pcm.size() > 44100 / 5, 10000); // the recording runs

        MusicPlayer player;
        qint64 reported_at = -1; // in samples of the recording
        connect(&player, &MusicPlayer::status_updated, this, [&] {
            if (reported_at >= 0 || player.position() != player.length())
                return;
            pcm += recorder.readAllStandardOutput();
            reported_at = pcm.size() / 2;
        });
        player.set_file_name(track);
        player.command(QStringLiteral("Open"));
        const qint64 length = player.length();
        QVERIFY2(length > 1400 && length < 1700, qPrintable(QString::number(length)));
        player.command(QStringLiteral("Play"));
        QTRY_VERIFY_WITH_TIMEOUT(reported_at >= 0, 8000);
        QTRY_VERIFY_WITH_TIMEOUT(pcm.size() / 2 > reported_at + 44100 / 4, 5000);
        recorder.terminate();
        recorder.waitForFinished(3000);

        // The first and the last 10 ms of the recording in which the tone sounds.
        const qint64 window = 441;
        qint64 tone_start = -1, tone_end = -1;
        for (qint64 at = 0; at + window <= pcm.size() / 2; at += window) {
            double sum = 0;
            for (qint64 i = at; i < at + window; ++i) {
                const double x = qFromLittleEndian<qint16>(pcm.constData() + 2 * i) / 32768.0;
                sum += x * x;
            }
            if (10 * std::log10(sum / window + 1e-12) > -50) {
                if (tone_start < 0)
                    tone_start = at;
                tone_end = at + window;
            }
        }
        QVERIFY2(tone_end > 0, "the tone was never heard");
        const qint64 late_ms = (reported_at - tone_end) * 1000 / 44100;
        const qint64 heard_ms = (tone_end - tone_start) * 1000 / 44100;
        const QString report =
            QStringLiteral("tone heard for %1 ms of %2; end reported %3 ms after it was heard to end")
                .arg(heard_ms)
                .arg(length)
                .arg(late_ms);
        qInfo().noquote() << report;
        // All of it was heard (a stall on a busy machine may stretch it), and the report
        // came at once, not before the end.
        QVERIFY2(heard_ms > length - 80, qPrintable(report));
        QVERIFY2(late_ms > -80 && late_ms < 300, qPrintable(report));
        player.command(QStringLiteral("Stop"));
        player.command(QStringLiteral("Close"));
        QVERIFY(player.position() != player.length());
    }

    // A track damaged part way through plays what can be decoded and then ends, so the
    // game goes on to the next track instead of waiting for the rest of it.
    void damaged_track_ends_where_the_damage_starts()
    {
        const QString track = damaged_track(dir_);
        QVERIFY(!track.isEmpty());
        MusicPlayer player;
        bool ended = false;
        connect(&player, &MusicPlayer::status_updated, this, [&] {
            if (player.position() == player.length())
                ended = true;
        });
        player.set_file_name(track);
        player.command(QStringLiteral("Open"));
        QVERIFY(player.is_open());
        player.command(QStringLiteral("Play"));
        QTRY_VERIFY_WITH_TIMEOUT(ended, 15000);
        player.command(QStringLiteral("Close"));
    }

private:
    fortaklya::testing::SoundServer server_;
    QTemporaryDir dir_;
};

QTEST_MAIN(AudioMusicPlayer)
#include "test_music_player.moc"
