#pragma once
// Drives the built game as a user would: its own X server, its own records server,
// clicks and keys through xdotool, screenshots kept as test artefacts.
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <memory>
#include <optional>

namespace e2e {

// Runs a helper program to its end; returns its standard output (trimmed).
QString run(const QString& program, const QStringList& arguments, const QProcessEnvironment& env,
            int timeout_ms = 15000, int* exit_code = nullptr);

// Waits until `condition` holds, polling; false at the time-out.
template <typename Condition>
bool wait_until(Condition condition, int timeout_ms = 10000, int poll_ms = 25)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeout_ms)
            return false;
        QThread::msleep(poll_ms);
    }
    return true;
}

// An Xvfb server on a free display number.
class XServer {
public:
    XServer();
    ~XServer();
    bool start();
    QString display() const { return display_; }
    QProcessEnvironment environment() const;

private:
    QProcess process_;
    QString display_;
};

// The records server, on a free loopback port, with a database of its own.
class RecordsServer {
public:
    RecordsServer();
    ~RecordsServer();
    bool start(int rate_burst = 0);
    void stop();
    QString host() const { return host_; }
    QString db() const { return dir_.path() + QStringLiteral("/records.sqlite3"); }
    // GET a path over loopback; the body, decoded from windows-1251.
    QString get(const QString& path) const;

private:
    QTemporaryDir dir_;
    QProcess process_;
    QString host_;
};

// One X window of the game, by xdotool's id.
struct Window {
    QString id;
    QRect geometry;
};

// The game, started under an X server.
class Game {
public:
    // `program` defaults to the game in the build tree; an installed copy works as well.
    Game(const XServer& x, const QString& records_host, const QString& program = QStringLiteral(FORTAKLYA_GAME));
    ~Game();
    bool start(const QStringList& extra_arguments = {}, double pause_scale = 0, std::uint64_t seed = 7);

    QProcess& process() { return process_; }
    bool finished(int timeout_ms);
    QString standard_error();

    // Visible windows titled exactly `title` (all windows of the game are "Фортакля...").
    QList<Window> windows(const QString& title_regex) const;
    // The visible game window of that size, waiting for it to appear.
    std::optional<Window> wait_for_window(QSize size, int timeout_ms = 10000) const;
    bool window_gone(QSize size, int timeout_ms = 10000) const;
    // The table window of this player ("Фортакля (name)"), once its menu bar has its
    // final height; `menu` is that height, the offset of the table's own layout.
    std::optional<Window> wait_for_table(const QString& name_regex, int* menu, int timeout_ms = 10000) const;

    void click(const Window& w, QPoint at) const;
    void key(const Window& w, const QString& keys) const;
    void type(const Window& w, const QString& text) const;
    // Closes the window as a window manager's close box does (WM_DELETE_WINDOW).
    void close_box(const Window& w) const;
    // Saves a screenshot of the whole screen into the artefacts folder.
    QString screenshot(const QString& name) const;
    // The running game's child processes (pids), from /proc.
    QList<qint64> children() const;

private:
    QProcessEnvironment env_;
    QString records_host_;
    QProcess process_;
    QTemporaryDir runtime_;
    QString stderr_;
    QString program_;
};

// Whether a process with this pid exists and has not ended (a zombie has ended).
bool process_alive(qint64 pid);

// Where screenshots go.
QString artifacts_dir();

} // namespace e2e
