// The music control on the real media backend: commands in any letter case, quiet
// failures, and the end of a track reported so that the next one can start.
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include "audio/music_player.h"
#include "support/sound_server.h"

using namespace fortaklya;
using fortaklya::testing::SoundServer;

namespace {

const QString kGame = QStringLiteral(FORTAKLYA_TEST_GAME_DIR);

// A short quiet tone as a WAV file: the control plays whatever the backend decodes,
// and a track of a second and a half lets the test reach its end quickly.
QString short_track(const QTemporaryDir& dir)
{
    const int rate = 44100, n = rate * 3 / 2;
    QByteArray data(n * 2, '\0');
    for (int i = 0; i < n; ++i)
        qToLittleEndian(static_cast<qint16>(2000 * std::sin(2 * M_PI * 440 * i / rate)), data.data() + 2 * i);
    QByteArray h;
    auto u32 = [&h](quint32 v) { char b[4]; qToLittleEndian(v, b); h.append(b, 4); };
    auto u16 = [&h](quint16 v) { char b[2]; qToLittleEndian(v, b); h.append(b, 2); };
    h.append("RIFF"); u32(36 + data.size()); h.append("WAVEfmt ");
    u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
    h.append("data"); u32(data.size());
    QFile f(dir.filePath(QStringLiteral("short.wav")));
    f.open(QIODevice::WriteOnly);
    f.write(h + data);
    return f.fileName();
}

} // namespace

class AudioMusicPlayer : public QObject {
    Q_OBJECT

private slots:
    // Music plays only into a sound device: the test brings its own.
    void initTestCase()
    {
        if (!SoundServer::available())
            QSKIP("pulseaudio is not installed");
        QString error;
        QVERIFY2(server_.start(&error), qPrintable(error));
        server_.use_in_this_process();
    }

    void cleanupTestCase() { QVERIFY2(server_.stop(), "the test's sound server did not stop"); }

    // Nothing to open: no error, no dialog, no status ticks, nothing to play or stop.
    void missing_file_fails_quietly_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("missing file") << kGame + QStringLiteral("/music/99.mp3");
        QTest::newRow("missing folder") << QStringLiteral("/nonexistent/music/02.mp3");
        QTest::newRow("a folder") << kGame + QStringLiteral("/music");
        QTest::newRow("no name") << QString();
    }
    void missing_file_fails_quietly()
    {
        QFETCH(QString, path);
        MusicPlayer mmc;
        QSignalSpy status(&mmc, &MusicPlayer::StatusUpdate);
        mmc.setFileName(path);
        for (const char* c : {"Open", "Play", "Stop", "play", "Close", "close"})
            mmc.command(QString::fromLatin1(c));
        mmc.command(QStringLiteral("Open"));
        mmc.command(QStringLiteral("Play"));
        QVERIFY(!mmc.isOpen());
        QVERIFY(!status.wait(1600));
        QVERIFY(mmc.position() != mmc.length());
    }

    // A game track: it opens, plays, reports once a second, stops where it is and
    // carries on from there; the letter case of a command does not matter.
    void plays_stops_and_resumes_a_track()
    {
        const QString track = kGame + QStringLiteral("/music/02.mp3");
        QVERIFY(QFileInfo(track).size() > 100000);
        MusicPlayer mmc;
        QSignalSpy status(&mmc, &MusicPlayer::StatusUpdate);
        mmc.setFileName(track);
        mmc.command(QStringLiteral("OPEN"));
        mmc.command(QStringLiteral("pLaY"));
        QVERIFY(mmc.isOpen());
        QTRY_VERIFY_WITH_TIMEOUT(mmc.length() > 90000, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(mmc.position() > 1200, 6000);
        QVERIFY(status.count() >= 1);
        QVERIFY(mmc.position() < mmc.length());

        mmc.command(QStringLiteral("stop"));
        QTest::qWait(300);
        const qint64 held = mmc.position();
        QTest::qWait(1200);
        QVERIFY2(std::abs(mmc.position() - held) < 100, qPrintable(QString::number(mmc.position() - held)));

        mmc.command(QStringLiteral("Play"));
        QTRY_VERIFY_WITH_TIMEOUT(mmc.position() > held + 500, 5000);
        QVERIFY(mmc.position() < held + 5000); // carried on, not restarted far off

        mmc.command(QStringLiteral("Close"));
        QVERIFY(!mmc.isOpen());
        status.clear();
        QVERIFY(!status.wait(1500));
    }

    // Played to its end: the status comes promptly and position equals length, which
    // is what moves the game on to the next track.
    void end_of_track_is_reported()
    {
        QTemporaryDir dir;
        MusicPlayer mmc;
        QSignalSpy status(&mmc, &MusicPlayer::StatusUpdate);
        bool ended = false;
        connect(&mmc, &MusicPlayer::StatusUpdate, this, [&] {
            if (mmc.position() == mmc.length())
                ended = true;
        });
        mmc.setFileName(short_track(dir));
        mmc.command(QStringLiteral("Open"));
        mmc.command(QStringLiteral("Play"));
        QTRY_VERIFY_WITH_TIMEOUT(ended, 8000);
        QVERIFY(mmc.length() > 0);
        mmc.command(QStringLiteral("Stop"));
        mmc.command(QStringLiteral("Close"));
        QVERIFY(mmc.position() != mmc.length());
    }

private:
    fortaklya::testing::SoundServer server_;
};

QTEST_MAIN(AudioMusicPlayer)
#include "test_music_player.moc"
