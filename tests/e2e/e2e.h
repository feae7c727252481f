#pragma once
// Drives the built game as a user would: its own X server, its own records server,
// clicks and keys through xdotool, screenshots kept as test artefacts.
#include <QDir>
#include <QElapsedTimer>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <cstdlib>
#include <memory>
#include <optional>

namespace e2e {

class AccessibilityBus;

// The game's windows, found by their size, and the places a user clicks in them, in the
// window's own pixels. Points on the table lie below its menu bar: they take the bar's
// height, which wait_for_table reports.
namespace layout {

constexpr QSize kStart{496, 368};
constexpr QSize kMessage{295, 95};
constexpr QSize kTopTen{384, 340};
constexpr QSize kRules{513, 617};
constexpr QSize kAuthors{440, 416};

constexpr QPoint kNameBox{168 + 88, 24 + 17};
constexpr QPoint kGo{400 + 44, 328 + 16}; // "Поехали!"
// «Начать заново», shown under the name box when a table was kept: its box and the start
// of its caption.
constexpr QPoint kStartAfresh{168 + 30, 110 + 12};
constexpr QPoint kMessageOkay{80 + 64, 64 + 12};
constexpr QPoint kTopTenOkay{160 + 32, 308 + 12};
constexpr QPoint kRulesButton{224 + 32, 584 + 12};   // "Тыц"
constexpr QPoint kAuthorsButton{187 + 32, 384 + 12}; // "Тыц"

constexpr QRect kStakeBox{104, 272, 153, 25};
constexpr QRect kOkay{144, 320, 73, 33};
// The value buttons 2 to 13 (jack, queen, king last).
constexpr QRect kValueButtons[12] = {
    {40, 304, 33, 25},  {80, 304, 33, 25},  {120, 304, 33, 25}, {160, 304, 33, 25},
    {200, 304, 33, 25}, {240, 304, 33, 25}, {280, 304, 33, 25}, {40, 336, 33, 25},
    {80, 336, 33, 25},  {120, 336, 57, 25}, {184, 336, 49, 25}, {240, 336, 73, 25},
};

inline QPoint on_table(QPoint at, int menu)
{
    return at + QPoint(0, menu);
}
inline QPoint stake_box(int menu)
{
    return on_table(kStakeBox.center(), menu);
}
inline QPoint okay(int menu)
{
    return on_table(kOkay.center(), menu);
}
inline QPoint value_button(int value, int menu)
{
    return on_table(kValueButtons[value - 2].center(), menu);
}
// The menu "Игруля" and its fourth item, "Уйти".
inline QPoint file_menu(int menu)
{
    return {24, menu / 2};
}
inline QPoint exit_item(int menu)
{
    return {40, menu + 4 + 23 * 3 + 11};
}
// Where a button's face shows its state: inside the border, clear of the caption and,
// for okay, in the gap between the value buttons that share its place.
inline QPoint okay_face(int menu)
{
    return on_table(kOkay.topLeft() + QPoint(12, 12), menu);
}
inline QPoint value_face(int value, int menu)
{
    return on_table(kValueButtons[value - 2].topLeft() + QPoint(6, 4), menu);
}

} // namespace layout

// A colour on the screen, 8 bits a channel.
struct Rgb {
    int r = -1, g = -1, b = -1;
    bool valid() const { return r >= 0; }
    // Within a few steps on every channel.
    bool near(Rgb other) const
    {
        return std::abs(r - other.r) <= 6 && std::abs(g - other.g) <= 6 && std::abs(b - other.b) <= 6;
    }
};

// The faces of the table's yellow buttons, as their style paints them.
namespace face {
constexpr Rgb kEnabled{0xFF, 0xFF, 0x00};
constexpr Rgb kHover{0xFF, 0xFF, 0x70};
constexpr Rgb kPressed{0xE6, 0xD2, 0x00};
constexpr Rgb kDisabled{0xD9, 0xD9, 0x9A};
inline bool enabled(Rgb c)
{
    return c.near(kEnabled) || c.near(kHover) || c.near(kPressed);
}
inline bool disabled(Rgb c)
{
    return c.near(kDisabled);
}
inline bool shown(Rgb c)
{
    return enabled(c) || disabled(c);
}
} // namespace face

// Runs a helper program to its end; returns its standard output (trimmed).
// A TCP socket listening on a free loopback port, for the tests' own misbehaving servers:
// its descriptor and "127.0.0.1:port", or -1 when none could be had.
int listen_on_loopback(QString* host);

// Installs the build into `prefix` with cmake; the command's output when it failed.
std::optional<QString> install_into(const QString& prefix);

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
    // Plays into the sound server of `sound_environment` (see support/sound_server.h)
    // instead of playing silently; call before start().
    void use_sound_server(const QProcessEnvironment& sound_environment);
    // Starts the game under this LANG (the game's windows are then titled as the language
    // names the game) instead of the C locale, where it speaks Russian; call before start().
    void use_locale(const QString& lang, const QString& title);
    // Starts the game speaking to screen readers on `bus` (e2e/accessibility.h); call before start().
    void use_accessibility(const AccessibilityBus& bus);
    // Sets a variable of the game's environment (another home: XDG_DATA_HOME...); call
    // before start().
    void set_environment(const QString& name, const QString& value) { env_.insert(name, value); }

    QProcess& process() { return process_; }
    bool finished(int timeout_ms);
    QString standard_error();

    // Visible windows titled exactly `title` (all windows of the game are "Фортакля...",
    // or as use_locale() says).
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
    // The colour of one point of a window as the screen shows it now.
    Rgb colour(const Window& w, QPoint at) const;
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
    QString title_ = QStringLiteral("Фортакля");
};

// Whether a process with this pid exists and has not ended (a zombie has ended).
bool process_alive(qint64 pid);

// Where screenshots go.
QString artifacts_dir();

} // namespace e2e
