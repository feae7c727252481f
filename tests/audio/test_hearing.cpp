// Listens to the game: a private sound server with a null sink, its monitor recorded
// while the game plays an effect, starts its music, and has "Музон" switched off and on,
// also in a game that starts with both switches kept off by the one before.
#include <QAction>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <cmath>

#include "audio/effect_player.h"
#include "audio/music.h"
#include "audio/sound.h"
#include "records/online_records.h"
#include "shell/program.h"
#include "shell/settings.h"
#include "shell/start_window.h"
#include "support/sound_server.h"
#include "support/test_program.h"
#include "table/table_window.h"

using namespace fortaklya;
using fortaklya::testing::hear_records_failures;
using fortaklya::testing::make_test_program;
using fortaklya::testing::SoundServer;

namespace {
// Checks by ear what the game sends to a private sound server. initTestCase starts the server and
// points this process at it. Each test runs parecord on the monitor of the "test" sink and appends
// raw 16-bit mono samples to pcm_ as they arrive. Time is counted in seconds of recording, not
// wall time: a test marks moments with now(), waits with wait_recorded until enough audio lies
// past them, then compares RMS levels of chosen windows against dBFS limits. kRate must equal
// parecord's --rate, since now(), level() and tone_wav all scale by it.
constexpr int kRate = 44100;
}

class AudioHearing : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        FORTAKLYA_START_SOUND_SERVER(server_);
        // Every test records with parecord, so a missing binary fails the whole case here instead
        // of each test later.
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("parecord")).isEmpty(),
                 "pulseaudio is here but parecord (pulseaudio-utils) is not");
        // Kept so that each parecord child reaches this private server and not the desktop one.
        env_ = server_.environment();
        // Before anything touches Qt Multimedia: this process plays into that server.
        server_.use_in_this_process();
    }

    void cleanupTestCase()
    {
        // A failing QVERIFY returns from music_and_effects_are_heard before its terminate, so
        // recorder_ may still be running here; it is stopped before the server it records from.
        if (recorder_.state() != QProcess::NotRunning) {
            recorder_.terminate();
            recorder_.waitForFinished(3000);
        }
        QVERIFY2(server_.stop(), "the test's sound server did not stop");
    }

    void music_and_effects_are_heard()
    {
        recorder_.setProcessEnvironment(env_);
        // pcm_ grows only while the event loop runs, which wait_recorded provides through
        // QTRY_VERIFY.
        connect(&recorder_, &QProcess::readyReadStandardOutput, this,
                [this] { pcm_ += recorder_.readAllStandardOutput(); });
        // The sample format requested here (s16le, mono, 44100) is the one level() decodes;
        // "test.monitor" is the monitor source of the null sink named "test".
        recorder_.start(QStringLiteral("parecord"),
                        {QStringLiteral("--raw"), QStringLiteral("--latency-msec=20"), QStringLiteral("-d"),
                         QStringLiteral("test.monitor"), QStringLiteral("--format=s16le"),
                         QStringLiteral("--rate=44100"), QStringLiteral("--channels=1")});
        QVERIFY(recorder_.waitForStarted(5000));

        auto program = make_test_program(9);
        // No records server here: its notice is the records' business, not a sound problem.
        hear_records_failures(*program);
        // One second of recorded audio before anything plays gives the baseline window that ends
        // at quiet_end.
        wait_recorded(1.0);
        const double quiet_end = now();

        // An effect alone.
        program->sound().set_on(true);
        const double fx = now();
        // The bell is later searched from fx for 1.8 s, which leaves room for playback latency
        // after this call.
        program->sound().play_sound(program->state().resource(QStringLiteral("sounds/ring.wav")));
        wait_recorded(fx + 2.0);

        // The start switches sound and music on and opens a track.
        const double music = now();
        program->start();
        // A non-empty open track shows that the start decoded music, not merely that the switch is
        // checked.
        QVERIFY(!program->music().open_track().isEmpty());
        wait_recorded(music + 5.0);

        const double off = now();
        // trigger() toggles the check mark and runs the same handler as a menu click.
        program->table_window()->music_action()->trigger();
        QVERIFY(!program->table_window()->music_action()->isChecked());
        wait_recorded(off + 3.0);

        const double on = now();
        program->table_window()->music_action()->trigger();
        QVERIFY(program->table_window()->music_action()->isChecked());
        wait_recorded(on + 3.5);

        recorder_.terminate();
        recorder_.waitForFinished(3000);
        // Written whether or not the levels below pass, so the recording can be listened to
        // afterwards.
        save(QStringLiteral(FORTAKLYA_TEST_BINARY_DIR "/audio_hearing.raw"));

        // Each window starts well after its mark (for example off + 1.2) so that server latency
        // and the sound of the previous state are left out.
        const double before = level(quiet_end - 0.6, quiet_end);
        const double bell = loudest(fx, fx + 1.8);
        const double playing = level(music + 2.5, music + 5.0);
        const double stopped = level(off + 1.2, off + 3.0);
        const double resumed = level(on + 1.5, on + 3.5);
        const QString report = QStringLiteral("dBFS: before %1, bell %2, music %3, off %4, on again %5")
                                   .arg(before)
                                   .arg(bell)
                                   .arg(playing)
                                   .arg(stopped)
                                   .arg(resumed);
        qInfo().noquote() << report;
        // A null sink's monitor is near digital silence when nothing plays, so -70 separates quiet
        // from sound by a wide margin.
        QVERIFY2(before < -70, qPrintable(report));
        QVERIFY2(bell > -30, qPrintable(report));
        QVERIFY2(playing > -40, qPrintable(report));
        QVERIFY2(stopped < -70, qPrintable(report));
        QVERIFY2(resumed > -40, qPrintable(report));
    }

    // «Музон» and «Шорохи» switched off in one game and kept; the next game starts silent
    // and opens no track. Switched on there, a track is opened and heard, and so are effects.
    void switched_off_in_an_earlier_game_then_on()
    {
        QTemporaryDir home;
        // Preferences go to a fresh folder, so the two programs share only what the first one kept
        // and nothing from the user's own configuration.
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
        // Runs on every exit from the test, including one taken by a failed QVERIFY.
        const auto restore = qScopeGuard([] { qunsetenv("XDG_CONFIG_HOME"); });
        {
            // The inner block ends this program before the next one starts, so the next one sees
            // only what this one kept.
            auto earlier = start_keeping_preferences();
            QVERIFY(earlier);
            earlier->start_window()->start_button()->click();
            earlier->table_window()->music_action()->trigger();
            earlier->table_window()->sounds_action()->trigger();
            QVERIFY(!earlier->preferences().music() && !earlier->preferences().sounds());
        }

        pcm_.clear();
        QProcess recorder;
        recorder.setProcessEnvironment(env_);
        // The lambda captures the local recorder by reference; the connection ends when recorder
        // is destroyed at the end of the test.
        connect(&recorder, &QProcess::readyReadStandardOutput, this, [&] { pcm_ += recorder.readAllStandardOutput(); });
        recorder.start(QStringLiteral("parecord"),
                       {QStringLiteral("--raw"), QStringLiteral("--latency-msec=20"), QStringLiteral("-d"),
                        QStringLiteral("test.monitor"), QStringLiteral("--format=s16le"),
                        QStringLiteral("--rate=44100"), QStringLiteral("--channels=1")});
        QVERIFY(recorder.waitForStarted(5000));
        wait_recorded(0.5);

        auto program = start_keeping_preferences();
        QVERIFY(program);
        const Music& background = program->music();
        TableWindow* table = program->table_window();
        QVERIFY(!table->music_action()->isChecked());
        QVERIFY(!table->sounds_action()->isChecked());
        // An empty open track means nothing was decoded while music was kept off.
        QVERIFY(background.open_track().isEmpty());
        program->start_window()->start_button()->click();
        const double silent = now();
        wait_recorded(silent + 2.0);

        const double on = now();
        table->music_action()->trigger();
        QVERIFY(table->music_action()->isChecked());
        QVERIFY(background.open_track().contains(QStringLiteral("/music/")));
        wait_recorded(on + 3.0);
        // Music stays on: the effect is heard over it, so measure it apart from the music.
        table->music_action()->trigger();
        const double quiet = now();
        wait_recorded(quiet + 1.5);
        table->sounds_action()->trigger();
        QVERIFY(table->sounds_action()->isChecked());
        const double fx = now();
        program->sound().play(Effect::ring);
        wait_recorded(fx + 1.5);
        recorder.terminate();
        recorder.waitForFinished(3000);

        // The window starts 0.3 s after the start click to skip anything the click itself might
        // sound.
        const double before = level(silent + 0.3, silent + 2.0);
        const double music = level(on + 1.0, on + 3.0);
        const double bell = loudest(fx, fx + 1.4);
        const QString report = QStringLiteral("dBFS: kept off %1, after «Музон» %2, bell after «Шорохи» %3")
                                   .arg(before)
                                   .arg(music)
                                   .arg(bell);
        qInfo().noquote() << report;
        QVERIFY2(before < -70, qPrintable(report));
        QVERIFY2(music > -40, qPrintable(report));
        QVERIFY2(bell > -30, qPrintable(report));
        // And the next game starts with them on.
        program.reset();
        auto next = start_keeping_preferences();
        QVERIFY(next->table_window()->sounds_action()->isChecked());
        QVERIFY(!next->table_window()->music_action()->isChecked());
    }

    // A new effect cuts off the one still sounding: a long low tone, then after half a
    // second a short high one, and after that silence, not the rest of the long tone.
    // A file that is no PCM WAV stays silent and breaks nothing.
    void a_new_effect_cuts_off_the_one_playing()
    {
        QTemporaryDir dir;
        // A 330 Hz tone of 3.0 s and an 880 Hz tone of 0.2 s; the long one would still sound 2.5 s
        // after the short one starts.
        const QString long_tone = tone_wav(dir, QStringLiteral("long.wav"), 330, 3.0);
        const QString short_tone = tone_wav(dir, QStringLiteral("short.wav"), 880, 0.2);
        QFile junk(dir.filePath(QStringLiteral("junk.wav")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // Starts like a WAV header but has no valid fmt chunk or data.
        junk.write(QByteArray("RIFF....WAVEfmt not really a sound"));
        junk.close();

        pcm_.clear();
        QProcess recorder;
        recorder.setProcessEnvironment(env_);
        connect(&recorder, &QProcess::readyReadStandardOutput, this, [&] { pcm_ += recorder.readAllStandardOutput(); });
        recorder.start(QStringLiteral("parecord"),
                       {QStringLiteral("--raw"), QStringLiteral("--latency-msec=20"), QStringLiteral("-d"),
                        QStringLiteral("test.monitor"), QStringLiteral("--format=s16le"),
                        QStringLiteral("--rate=44100"), QStringLiteral("--channels=1")});
        QVERIFY(recorder.waitForStarted(5000));
        wait_recorded(0.5);

        // EffectPlayer is used directly, so no sound switch is involved.
        EffectPlayer effects;
        const double first = now();
        effects.play(long_tone);
        wait_recorded(first + 0.5);
        const double second = now();
        // The junk request comes between the tones, so the short tone's level also shows that a
        // bad file does not block the next effect.
        effects.play(junk.fileName());
        effects.play(short_tone);
        wait_recorded(second + 2.0);
        recorder.terminate();
        recorder.waitForFinished(3000);

        const double long_alone = level(first + 0.2, second);
        const double short_one = loudest(second, second + 0.5);
        // The short tone lasts 0.2 s, so starting at 0.6 s leaves 0.4 s for latency before silence
        // is required.
        const double after = level(second + 0.6, second + 2.0);
        const QString report =
            QStringLiteral("dBFS: long tone %1, short tone %2, after it %3").arg(long_alone).arg(short_one).arg(after);
        qInfo().noquote() << report;
        QVERIFY2(long_alone > -40, qPrintable(report));
        QVERIFY2(short_one > -40, qPrintable(report));
        QVERIFY2(after < -70, qPrintable(report)); // the long tone would sound until second + 2.5
    }

private:
    // The program as main() makes it, keeping its preferences under XDG_CONFIG_HOME.
    static std::unique_ptr<Program> start_keeping_preferences()
    {
        QString error;
        int exit_code = 0;
        const auto settings = Settings::parse({QStringLiteral("fortaklya"), QStringLiteral("--records-host"),
                                               QStringLiteral("127.0.0.1:1"), QStringLiteral("--pause-scale"),
                                               QStringLiteral("0"), QStringLiteral("--seed"), QStringLiteral("11")},
                                              &error, &exit_code);
        // Parse failure yields null; callers check the pointer with QVERIFY.
        if (!settings)
            return nullptr;
        auto program = std::make_unique<Program>(*settings, QStringLiteral(FORTAKLYA_TEST_GAME_DIR));
        program->start_at_once();
        hear_records_failures(*program);
        program->start();
        return program;
    }

    // Seconds recorded so far: the clock of the recording itself.
    double now() const { return pcm_.size() / 2.0 / kRate; }
    // now() counts two bytes per sample, so 88200 bytes is 1.0 s. The retry loop processes events,
    // which is what delivers parecord's output into pcm_.
    void wait_recorded(double until) { QTRY_VERIFY_WITH_TIMEOUT(now() >= until, 15000); }
    // RMS level of [from, to) seconds, in dBFS.
    double level(double from, double to) const
    {
        // Seconds become sample indices, clamped to what was recorded: 2.5 to 5.0 s gives samples
        // 110250 to 220500.
        const qsizetype a = std::max<qsizetype>(0, static_cast<qsizetype>(from * kRate));
        const qsizetype b = std::min<qsizetype>(pcm_.size() / 2, static_cast<qsizetype>(to * kRate));
        double sum = 0;
        for (qsizetype i = a; i < b; ++i) {
            const double x = qFromLittleEndian<qint16>(pcm_.constData() + 2 * i) / 32768.0;
            sum += x * x;
        }
        // The 1e-12 floor keeps log10 finite for all-zero samples (about -120 dB), and an empty or
        // reversed window also reports -120. A full-scale sine would read about -3 dB.
        return b > a ? 10 * std::log10(sum / (b - a) + 1e-12) : -120;
    }
    // The loudest 50 ms in [from, to).
    double loudest(double from, double to) const
    {
        double best = -120;
        // 50 ms windows stepped by 25 ms overlap by half: a 1.8 s span gives about 71 windows, and
        // a short burst falls wholly inside at least one.
        for (double t = from; t + 0.05 <= to; t += 0.025)
            best = std::max(best, level(t, t + 0.05));
        return best;
    }
    // A 16-bit mono WAV of a sine tone.
    static QString tone_wav(const QTemporaryDir& dir, const QString& name, double hz, double seconds)
    {
        // Amplitude 12000 of 32768 is a peak of about -8.7 dBFS and an RMS of about -11.7 dBFS,
        // well above the -40 limit.
        const int n = static_cast<int>(kRate * seconds);
        QByteArray data(n * 2, '\0');
        for (int i = 0; i < n; ++i)
            qToLittleEndian(static_cast<qint16>(12000 * std::sin(2 * M_PI * hz * i / kRate)), data.data() + 2 * i);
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
        // A 44-byte PCM header: the RIFF size is 36 plus the data; the fmt chunk of 16 bytes gives
        // format 1 (PCM), one channel, kRate, a byte rate of kRate*2, a block align of 2 and 16
        // bits.
        h.append("RIFF");
        u32(36 + data.size());
        h.append("WAVEfmt ");
        u32(16);
        u16(1);
        u16(1);
        u32(kRate);
        u32(kRate * 2);
        u16(2);
        u16(16);
        h.append("data");
        u32(data.size());
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(h + data);
        return f.fileName();
    }
    void save(const QString& path) const
    {
        QFile f(path);
        // A file that cannot be opened is skipped silently, since the saved recording is only for
        // listening.
        if (f.open(QIODevice::WriteOnly))
            f.write(pcm_);
    }

    // Owns the private server that initTestCase starts and cleanupTestCase stops.
    SoundServer server_;
    QProcessEnvironment env_;
    // Only the first test uses this member recorder; the later tests use local ones, which is why
    // cleanupTestCase checks it alone.
    QProcess recorder_;
    // Shared by all tests; the later two clear it before they start recording.
    QByteArray pcm_;
};

QTEST_MAIN(AudioHearing)
#include "test_hearing.moc"
