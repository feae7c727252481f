// Listens to the game: a private sound server with a null sink, its monitor recorded
// while the game plays an effect, starts its music, and has "Музон" switched off and on.
#include <QAction>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <cmath>

#include "audio/music_player.h"
#include "support/sound_server.h"
#include "audio/sound.h"
#include "records/online_records.h"
#include "shell/program.h"
#include "shell/start_window.h"
#include "table/table_window.h"
#include "support/test_program.h"

using namespace fortaklya;
using fortaklya::testing::make_test_program;
using fortaklya::testing::SoundServer;

namespace {
constexpr int kRate = 44100;
}

class AudioHearing : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        FORTAKLYA_START_SOUND_SERVER(server_);
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("parecord")).isEmpty(),
                 "pulseaudio is here but parecord (pulseaudio-utils) is not");
        env_ = server_.environment();
        // Before anything touches Qt Multimedia: this process plays into that server.
        server_.use_in_this_process();
    }

    void cleanupTestCase()
    {
        if (recorder_.state() != QProcess::NotRunning) {
            recorder_.terminate();
            recorder_.waitForFinished(3000);
        }
        QVERIFY2(server_.stop(), "the test's sound server did not stop");
    }

    void music_and_effects_are_heard()
    {
        recorder_.setProcessEnvironment(env_);
        connect(&recorder_, &QProcess::readyReadStandardOutput, this,
                [this] { pcm_ += recorder_.readAllStandardOutput(); });
        recorder_.start(QStringLiteral("parecord"),
                        {QStringLiteral("--raw"), QStringLiteral("--latency-msec=20"), QStringLiteral("-d"),
                         QStringLiteral("test.monitor"), QStringLiteral("--format=s16le"),
                         QStringLiteral("--rate=44100"), QStringLiteral("--channels=1")});
        QVERIFY(recorder_.waitForStarted(5000));

        auto program = make_test_program(9);
        // No records server here: its notice is the records' business, not a sound problem.
        program->records().message_box = [](QMessageBox::Icon, const QString&, const QString&) {};
        wait_recorded(1.0);
        const double quiet_end = now();

        // An effect alone.
        program->Form2()->sounds()->setChecked(true);
        const double fx = now();
        program->sound().play_sound(program->main.resource(QStringLiteral("sounds/ring.wav")));
        wait_recorded(fx + 2.0);

        // The start switches sound and music on and opens a track.
        const double music = now();
        program->start();
        QVERIFY(program->Form1()->MMC1()->isOpen());
        wait_recorded(music + 5.0);

        const double off = now();
        program->Form2()->music()->trigger();
        QVERIFY(!program->Form2()->music()->isChecked());
        wait_recorded(off + 3.0);

        const double on = now();
        program->Form2()->music()->trigger();
        QVERIFY(program->Form2()->music()->isChecked());
        wait_recorded(on + 3.5);

        recorder_.terminate();
        recorder_.waitForFinished(3000);
        save(QStringLiteral(FORTAKLYA_TEST_BINARY_DIR "/audio_hearing.raw"));

        const double before = level(quiet_end - 0.6, quiet_end);
        const double bell = loudest(fx, fx + 1.8);
        const double playing = level(music + 2.5, music + 5.0);
        const double stopped = level(off + 1.2, off + 3.0);
        const double resumed = level(on + 1.5, on + 3.5);
        const QString report = QStringLiteral("dBFS: before %1, bell %2, music %3, off %4, on again %5")
                                   .arg(before).arg(bell).arg(playing).arg(stopped).arg(resumed);
        qInfo().noquote() << report;
        QVERIFY2(before < -70, qPrintable(report));
        QVERIFY2(bell > -30, qPrintable(report));
        QVERIFY2(playing > -40, qPrintable(report));
        QVERIFY2(stopped < -70, qPrintable(report));
        QVERIFY2(resumed > -40, qPrintable(report));
    }

private:
    // Seconds recorded so far: the clock of the recording itself.
    double now() const { return pcm_.size() / 2.0 / kRate; }
    void wait_recorded(double until)
    {
        QTRY_VERIFY_WITH_TIMEOUT(now() >= until, 15000);
    }
    // RMS level of [from, to) seconds, in dBFS.
    double level(double from, double to) const
    {
        const qsizetype a = std::max<qsizetype>(0, static_cast<qsizetype>(from * kRate));
        const qsizetype b = std::min<qsizetype>(pcm_.size() / 2, static_cast<qsizetype>(to * kRate));
        double sum = 0;
        for (qsizetype i = a; i < b; ++i) {
            const double x = qFromLittleEndian<qint16>(pcm_.constData() + 2 * i) / 32768.0;
            sum += x * x;
        }
        return b > a ? 10 * std::log10(sum / (b - a) + 1e-12) : -120;
    }
    // The loudest 50 ms in [from, to).
    double loudest(double from, double to) const
    {
        double best = -120;
        for (double t = from; t + 0.05 <= to; t += 0.025)
            best = std::max(best, level(t, t + 0.05));
        return best;
    }
    void save(const QString& path) const
    {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(pcm_);
    }

    SoundServer server_;
    QProcessEnvironment env_;
    QProcess recorder_;
    QByteArray pcm_;
};

QTEST_MAIN(AudioHearing)
#include "test_hearing.moc"
