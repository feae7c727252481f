#pragma once
// A private PulseAudio server with one null sink, for tests that need a sound device:
// its own runtime folder, anonymous access over its own socket, stopped at the end.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

namespace fortaklya::testing {

class SoundServer {
public:
    static bool available() { return !QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty(); }
    // Set where the machine's setup provides PulseAudio (the test script, CI): a test
    // that cannot have its sound server then fails instead of skipping.
    static bool required() { return qEnvironmentVariableIntValue("FORTAKLYA_REQUIRE_TOOLS") != 0; }

    // Starts the server; the error says why not.
    bool start(QString* error)
    {
        if (!available()) {
            *error = QStringLiteral("pulseaudio is not installed");
            return false;
        }
        if (!dir_.isValid()) {
            *error = QStringLiteral("no temporary folder");
            return false;
        }
        QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        socket_ = dir_.filePath(QStringLiteral("native"));
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert(QStringLiteral("HOME"), dir_.path());
        env_.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.path());
        env_.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + socket_);
        env_.remove(QStringLiteral("PULSE_SINK"));

        // It leaves by itself 20 s after its last client, should the test be killed
        // before it can stop the server.
        QProcess daemon;
        daemon.setProcessEnvironment(env_);
        daemon.setProcessChannelMode(QProcess::MergedChannels);
        daemon.start(QStringLiteral("pulseaudio"),
                     {QStringLiteral("-D"), QStringLiteral("--exit-idle-time=20"), QStringLiteral("-n"),
                      QStringLiteral("--disallow-exit"), QStringLiteral("--load=module-null-sink sink_name=test"),
                      QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + socket_});
        if (!daemon.waitForFinished(20000) || daemon.exitCode() != 0) {
            *error = QString::fromLocal8Bit(daemon.readAll());
            return false;
        }
        started_ = true;
        for (int i = 0; i < 100 && !QFileInfo::exists(socket_); ++i)
            QTest::qWait(100);
        if (!QFileInfo::exists(socket_)) {
            *error = QStringLiteral("the sound server made no socket");
            return false;
        }
        return true;
    }

    // Makes this process play into the server; call before anything touches Qt Multimedia.
    void use_in_this_process() const
    {
        qputenv("PULSE_SERVER", env_.value(QStringLiteral("PULSE_SERVER")).toUtf8());
        qputenv("PULSE_SINK", "test");
    }

    QProcessEnvironment environment() const { return env_; }

    // Stops the server and waits until it is gone; false if it would not go.
    bool stop()
    {
        if (!started_)
            return true;
        started_ = false;
        int pid = 0;
        QFile pid_file(dir_.filePath(QStringLiteral("pulse/pid")));
        if (pid_file.open(QIODevice::ReadOnly))
            pid = pid_file.readAll().trimmed().toInt();
        QProcess kill;
        kill.setProcessEnvironment(env_);
        kill.start(QStringLiteral("pulseaudio"), {QStringLiteral("--kill")});
        kill.waitForFinished(10000);
        // Gone before its folder is removed; if --kill missed it, end it by its pid.
        auto gone = [pid] { return pid <= 1 || ::kill(pid, 0) != 0; };
        for (int i = 0; i < 50 && !gone(); ++i)
            QTest::qWait(100);
        if (!gone()) {
            ::kill(pid, SIGTERM);
            for (int i = 0; i < 50 && !gone(); ++i)
                QTest::qWait(100);
        }
        return gone();
    }

    ~SoundServer() { stop(); }

private:
    QTemporaryDir dir_;
    QString socket_;
    QProcessEnvironment env_;
    bool started_ = false;
};

} // namespace fortaklya::testing

// Starts `server` for a test that needs a sound server. Without pulseaudio the test is
// skipped, saying so, unless FORTAKLYA_REQUIRE_TOOLS=1; an installed server that
// will not start fails the test.
#define FORTAKLYA_START_SOUND_SERVER(server)                                                                           \
    do {                                                                                                               \
        QString sound_server_error_;                                                                                   \
        const bool sound_server_installed_ = fortaklya::testing::SoundServer::available();                             \
        if (!(server).start(&sound_server_error_)) {                                                                   \
            const QString sound_server_why_ = QStringLiteral("needs a sound server: ") + sound_server_error_;          \
            if (sound_server_installed_ || fortaklya::testing::SoundServer::required())                                \
                QFAIL(qPrintable(sound_server_why_));                                                                  \
            QSKIP(qPrintable(sound_server_why_));                                                                      \
        }                                                                                                              \
    } while (false)
