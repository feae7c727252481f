/*
 * Starts the helper processes an end-to-end test needs and drives the game through them. XServer
 * finds a free display and runs Xvfb on it. RecordsServer runs the records server on a loopback
 * port of the kernel's choosing and reads that address from its first line of output. Game builds
 * its own environment from the X server's, starts the game in it, and acts on the game's windows
 * by running xdotool and ImageMagick's import through run(). Windows are found by title regex and
 * size; points given in window pixels are moved onto the screen by the window's geometry, and
 * process state is read from /proc.
 */
#include "e2e/e2e.h"
#include "e2e/accessibility.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTcpSocket>
#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace e2e {

QString run(const QString& program, const QStringList& arguments, const QProcessEnvironment& env, int timeout_ms,
            int* exit_code)
{
    // The program runs with only `env` and the arguments as given, with no shell, so arguments
    // need no quoting.
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    // When the time-out passes, the child is killed and reaped, so no helper outlives the call;
    // what it printed before that is still returned.
    if (!process.waitForFinished(timeout_ms)) {
        process.kill();
        process.waitForFinished();
    }
    if (exit_code)
        *exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString artifacts_dir()
{
    // mkpath runs on every call, so the folder exists even on the first call in a fresh build
    // tree.
    const QString dir = QStringLiteral(FORTAKLYA_TEST_BINARY_DIR) + QStringLiteral("/artifacts/e2e");
    QDir().mkpath(dir);
    return dir;
}

// --- XServer ---

XServer::XServer() = default;

XServer::~XServer()
{
    // A server that never started or has already exited needs no shutdown.
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        // Xvfb first gets SIGTERM and three seconds to exit; after that it is killed.
        if (!process_.waitForFinished(3000))
            process_.kill();
        process_.waitForFinished(3000);
    }
}

bool XServer::start()
{
    // Numbers already taken by a socket or a lock file are skipped. Starting at 140 (:140 to :239)
    // leaves the low displays a desktop tends to use alone.
    for (int n = 140; n < 240; ++n) {
        if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))
            || QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            continue;
        display_ = QStringLiteral(":%1").arg(n);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Xvfb's output is thrown away, while its error output stays on the test's stderr through
        // the forwarded channel.
        process_.setStandardOutputFile(QProcess::nullDevice());
        process_.start(QStringLiteral("Xvfb"),
                       {display_, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1024x768x24"),
                        QStringLiteral("-noreset"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        // A failure to launch at all, for example with no Xvfb installed, ends the search at once,
        // since the next number would fail the same way.
        if (!process_.waitForStarted(5000))
            return false;
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(n);
        // The wait ends when the socket appears or Xvfb exits. Only a still-running server counts;
        // a server that exited, perhaps after losing the number to another one, sends the loop on
        // to the next number.
        if (wait_until([&] { return QFile::exists(socket) || process_.state() == QProcess::NotRunning; }, 10000)
            && process_.state() == QProcess::Running)
            return true;
    }
    return false;
}

QProcessEnvironment XServer::environment() const
{
    // Starts from the test's own environment, so PATH and the rest reach the helpers and the game.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    // With these two gone, Qt in the child uses X on `display_` and not a platform or Wayland
    // session set on the machine.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Keeps Qt from starting a session bus of its own that would outlive the game.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
    return env;
}

// --- RecordsServer ---

RecordsServer::RecordsServer() = default;

RecordsServer::~RecordsServer()
{
    stop();
}

bool RecordsServer::start(int rate_burst)
{
    // Port 0 lets the server take any free loopback port; the address it really uses is read back
    // below.
    QStringList arguments{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--db"), db()};
    // Only a burst of 0 is passed on; any other value leaves the server's own default in place.
    if (rate_burst == 0)
        arguments << QStringLiteral("--rate-burst") << QStringLiteral("0");
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    // The server's request log is kept with the screenshots.
    process_.setStandardErrorFile(artifacts_dir() + QStringLiteral("/records-server.log"), QIODevice::Append);
    process_.start(QStringLiteral(FORTAKLYA_RECORDS_SERVER), arguments);
    // Returns false when the server program could not be launched.
    if (!process_.waitForStarted(5000))
        return false;
    QString line;
    // Output is collected until one full line has arrived or the server has exited. The result is
    // not checked here: a missing line shows up as a failed match below.
    wait_until([&] {
        process_.waitForReadyRead(50);
        line += QString::fromUtf8(process_.readAllStandardOutput());
        return line.contains(u'\n') || process_.state() == QProcess::NotRunning;
    });
    const QRegularExpression address(QStringLiteral("listening on (\\S+)"));
    const auto match = address.match(line);
    if (!match.hasMatch())
        return false;
    host_ = match.captured(1);
    return true;
}

void RecordsServer::stop()
{
    // Safe to call twice; the destructor calls it again after a test may already have stopped the
    // server.
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    if (!process_.waitForFinished(5000))
        process_.kill();
    process_.waitForFinished(3000);
}

QString RecordsServer::get(const QString& path) const
{
    QTcpSocket socket;
    const int colon = host_.lastIndexOf(u':');
    socket.connectToHost(host_.left(colon), host_.mid(colon + 1).toUShort());
    if (!socket.waitForConnected(3000))
        return {};
    // "Connection: close" makes the server close the socket after its reply, which ends the read
    // loop below; otherwise the loop waits a further three seconds of silence.
    socket.write("GET " + path.toUtf8() + " HTTP/1.1\r\nHost: " + host_.toUtf8() + "\r\nConnection: close\r\n\r\n");
    QByteArray reply;
    while (socket.waitForReadyRead(3000))
        reply += socket.readAll();
    // The body is whatever follows the first blank line. Headers are not parsed, and a reply with
    // no blank line gives an empty string, as a failed connection does.
    const int body = reply.indexOf("\r\n\r\n");
    QStringDecoder decode("windows-1251");
    return body < 0 ? QString() : decode(reply.mid(body + 4));
}

// --- Game ---

Game::Game(const XServer& x, const QString& records_host, const QString& program)
    : env_(x.environment()), records_host_(records_host), program_(program)
{
    // Each game gets its own runtime folder, a temporary one that is removed with the Game.
    env_.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    // The game keeps the player's preferences; a test's game keeps them to itself.
    env_.insert(QStringLiteral("XDG_CONFIG_HOME"), runtime_.path() + QStringLiteral("/config"));
    // So are its data (the kept table, the results, the unsent records), unless the test
    // chose a data folder for its games to share (XDG_DATA_HOME here or set_environment).
    if (env_.value(QStringLiteral("XDG_DATA_HOME")).isEmpty())
        env_.insert(QStringLiteral("XDG_DATA_HOME"), runtime_.path() + QStringLiteral("/data"));
    // No sound server for the game: it must play silently, without complaint.
    env_.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:/nonexistent"));
    // Windows at their layout size, whatever the screen: the tests click by layout pixels.
    env_.insert(QStringLiteral("FORTAKLYA_SCALE"), QStringLiteral("1"));
    // The game speaks the locale's language: the tests' own, whatever the machine's.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        env_.remove(QString::fromLatin1(name));
    // Set after the three removals above so that nothing in the inherited environment overrides
    // it; use_locale() replaces it.
    env_.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
}

void Game::use_locale(const QString& lang, const QString& title)
{
    // Only takes effect if called before start(), which copies env_ into the process.
    env_.insert(QStringLiteral("LANG"), lang);
    // title_ starts every title regex used by the window searches below.
    title_ = title;
}

Game::~Game()
{
    // The game is killed and not asked to quit, so a test that failed midway cannot leave it
    // waiting on a dialog.
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(3000);
    }
}

void Game::use_accessibility(const AccessibilityBus& bus)
{
    bus.add_to(env_);
}

void Game::use_sound_server(const QProcessEnvironment& sound_environment)
{
    // Only the server's address is copied; the rest of the sound environment is left out.
    env_.insert(QStringLiteral("PULSE_SERVER"), sound_environment.value(QStringLiteral("PULSE_SERVER")));
}

bool Game::start(const QStringList& extra_arguments, double pause_scale, std::uint64_t seed)
{
    process_.setProcessEnvironment(env_);
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    // The test's pause scale and seed come first; extra_arguments are appended after them.
    QStringList arguments{QStringLiteral("--records-host"), records_host_,
                          QStringLiteral("--pause-scale"),  QString::number(pause_scale),
                          QStringLiteral("--seed"),         QString::number(seed)};
    process_.start(program_, arguments + extra_arguments);
    // True once the process has been launched; it says nothing yet about windows.
    return process_.waitForStarted(5000);
}

bool Game::finished(int timeout_ms)
{
    // The state check comes first because waitForFinished returns false for a process that is no
    // longer running, which would report a game that already exited as not finished.
    return process_.state() == QProcess::NotRunning || process_.waitForFinished(timeout_ms);
}

QString Game::standard_error()
{
    // readAllStandardError empties Qt's buffer, so the text is kept in stderr_ and every call
    // returns all the text read so far.
    stderr_ += QString::fromUtf8(process_.readAllStandardError());
    return stderr_;
}

QList<Window> Game::windows(const QString& title_regex) const
{
    QList<Window> found;
    // --pid limits the search to the game's own process and --onlyvisible to mapped windows; the
    // output is one window id per line.
    const QString ids = run(QStringLiteral("xdotool"),
                            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                             QString::number(process_.processId()), QStringLiteral("--name"), title_regex},
                            env_);
    for (const QString& id : ids.split(u'\n', Qt::SkipEmptyParts)) {
        const QString shell =
            run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id}, env_);
        QRect geometry;
        for (const QString& line : shell.split(u'\n')) {
            // The part after the first '=', so "WIDTH=496" gives "496".
            const QString value = line.section(u'=', 1);
            if (line.startsWith(QLatin1String("X=")))
                geometry.moveLeft(value.toInt());
            else if (line.startsWith(QLatin1String("Y=")))
                geometry.moveTop(value.toInt());
            else if (line.startsWith(QLatin1String("WIDTH=")))
                geometry.setWidth(value.toInt());
            else if (line.startsWith(QLatin1String("HEIGHT=")))
                geometry.setHeight(value.toInt());
        }
        found.push_back({id, geometry});
    }
    return found;
}

std::optional<Window> Game::wait_for_window(QSize size, int timeout_ms) const
{
    std::optional<Window> result;
    wait_until(
        [&] {
            // The leading '^' matches any title that starts with title_, the table's "title
            // (name)" included, so the size is what picks the window.
            for (const Window& w : windows(u'^' + title_))
                if (w.geometry.size() == size) {
                    result = w;
                    return true;
                }
            return false;
        },
        timeout_ms, 50);
    return result;
}

bool Game::window_gone(QSize size, int timeout_ms) const
{
    return wait_until(
        [&] {
            // True only once no window of this size is left; a second window of the same size
            // still counts as the one being waited for.
            for (const Window& w : windows(u'^' + title_))
                if (w.geometry.size() == size)
                    return false;
            return true;
        },
        timeout_ms, 50);
}

std::optional<Window> Game::wait_for_table(const QString& name_regex, int* menu, int timeout_ms) const
{
    constexpr int kTableClient = 405;
    std::optional<Window> table;
    wait_until(
        [&] {
            // The name is set inside escaped parentheses and anchored at both ends, so "Tester"
            // will not match a window titled for "Tester2".
            const auto found = windows(u'^' + title_ + QStringLiteral(" \\(") + name_regex + QStringLiteral("\\)$"));
            // The window maps before its menu bar has its final height.
            if (!found.isEmpty() && found.front().geometry.height() > kTableClient)
                table = found.front();
            return table.has_value();
        },
        timeout_ms, 50);
    if (table && menu)
        *menu = table->geometry.height() - kTableClient;
    return table;
}

void Game::click(const Window& w, QPoint at) const
{
    // The point is made absolute from the window's origin; --sync waits until the pointer has
    // arrived before the click.
    run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(w.geometry.x() + at.x()),
         QString::number(w.geometry.y() + at.y()), QStringLiteral("click"), QStringLiteral("1")},
        env_);
}

void Game::key(const Window& w, const QString& keys) const
{
    // Focus is moved first and waited for, so the keys reach this window and not whichever had
    // focus before.
    run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), w.id}, env_);
    // --clearmodifiers releases any modifier held down at the time, so for example "Return" is not
    // sent as a shortcut.
    run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys}, env_);
}

void Game::type(const Window& w, const QString& text) const
{
    run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), w.id}, env_);
    // A 20 ms pause between keystrokes.
    run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text},
        env_);
}

void Game::close_box(const Window& w) const
{
    // A window manager's close box sends WM_DELETE_WINDOW; xdotool's windowclose would
    // destroy the window instead.
    run(QStringLiteral(FORTAKLYA_WM_DELETE), {w.id}, env_);
}

Rgb Game::colour(const Window& w, QPoint at) const
{
    // The point in screen pixels, since import reads the root window.
    const QPoint p = w.geometry.topLeft() + at;
    // "0,0: (255,255,0)  #FFFF00  yellow"
    const QString text = run(QStringLiteral("import"),
                             {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("-crop"),
                              QStringLiteral("1x1+%1+%2").arg(p.x()).arg(p.y()), QStringLiteral("-depth"),
                              QStringLiteral("8"), QStringLiteral("txt:-")},
                             env_);
    // Only the hex field of import's text output is read.
    const auto match = QRegularExpression(QStringLiteral("#([0-9A-Fa-f]{6})\\b")).match(text);
    if (!match.hasMatch())
        return {};
    // For example "#E6D200" gives 0xE6D200, which splits into r 230, g 210, b 0, the pressed face.
    const uint value = match.captured(1).toUInt(nullptr, 16);
    return {int(value >> 16), int((value >> 8) & 0xFF), int(value & 0xFF)};
}

QString Game::screenshot(const QString& name) const
{
    // Taking the same name twice writes over the earlier screenshot.
    const QString path = artifacts_dir() + u'/' + name + QStringLiteral(".png");
    // The path is returned even when import failed and wrote nothing.
    run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path}, env_);
    return path;
}

QList<qint64> Game::children() const
{
    QList<qint64> found;
    const qint64 pid = process_.processId();
    // Before start() or after the game ends, the pid is 0 and the list is empty.
    if (pid <= 0)
        return found;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    // The kernel lists children per thread, in task/<tid>/children, so every thread's list is
    // read.
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile list(tasks.filePath(task + QStringLiteral("/children")));
        if (!list.open(QIODevice::ReadOnly))
            continue;
        // The lists hold ids separated by spaces; the same id found twice is kept once, and empty
        // pieces parse as 0 and are dropped.
        for (const QByteArray& child : list.readAll().split(' '))
            if (const qint64 id = child.trimmed().toLongLong(); id > 0 && !found.contains(id))
                found << id;
    }
    return found;
}

bool process_alive(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // No stat file means no such process, or one already reaped.
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // "pid (name) S ...": the state letter follows the last parenthesis.
    const QByteArray line = stat.readAll();
    // The last ')' is the one to use, since the name in parentheses can itself contain one.
    const qsizetype close = line.lastIndexOf(')');
    // In "123 (game) S ..." the state letter sits two places after the ')'; a zombie 'Z' or dead
    // 'X' counts as ended.
    return close >= 0 && close + 2 < line.size() && line[close + 2] != 'Z' && line[close + 2] != 'X';
}

int listen_on_loopback(QString* host)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed address carries port 0, so bind takes any free port; getsockname then reads back
    // the one given.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Any failing step closes the socket and returns -1, leaving `host` untouched; on success the
    // caller owns the descriptor and must close it.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    *host = QStringLiteral("127.0.0.1:%1").arg(ntohs(address.sin_port));
    return fd;
}

std::optional<QString> install_into(const QString& prefix)
{
    int status = -1;
    // cmake gets two minutes; only its standard output is kept.
    const QString output = run(
        QStringLiteral("cmake"),
        {QStringLiteral("--install"), QStringLiteral(FORTAKLYA_TEST_BINARY_DIR), QStringLiteral("--prefix"), prefix},
        QProcessEnvironment::systemEnvironment(), 120000, &status);
    // A nullopt means success; anything else, a time-out included, returns what cmake printed so
    // the test can show it.
    if (status == 0)
        return std::nullopt;
    return output;
}

} // namespace e2e
