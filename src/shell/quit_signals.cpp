/*
 * Turns SIGTERM, SIGHUP and SIGINT into a Qt signal: the C handler writes the signal number as one
 * byte into a nonblocking socket pair, and a QSocketNotifier on the other end wakes the event
 * loop, where read_signal drains the bytes and emits quit_requested for each. The socket ends and
 * the previous actions sit at file scope because the handler cannot reach an object; the
 * constructor installs once and the destructor restores the actions and closes the ends.
 */
#include "shell/quit_signals.h"

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ui/logging.h"

namespace fortaklya {

namespace {

constexpr std::array kQuitSignals{SIGTERM, SIGHUP, SIGINT};

// The socket pair's ends: the handler writes, the event loop reads. -1 when none.
int signal_write_end = -1;
int signal_read_end = -1;
// One saved action per entry of kQuitSignals, in the same order, so the destructor restores each
// one.
std::array<struct sigaction, kQuitSignals.size()> previous_actions{};

// Only async-signal-safe calls here: one write, errno kept as it was.
extern "C" void on_quit_signal(int signal_number)
{
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signal_number);
    // The write end is nonblocking, so a full socket buffer makes the write fail instead of
    // stalling inside the handler.
    [[maybe_unused]] const ssize_t written = ::write(signal_write_end, &byte, 1);
    errno = saved;
}

} // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent)
{
    // While another instance holds the ends, this one installs nothing, and its installed() stays
    // false.
    if (signal_write_end >= 0)
        return;
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0) {
        qCWarning(shell_log, "quit signals are not heard: no socket pair (%s)", std::strerror(errno));
        return;
    }
    signal_read_end = ends[0];
    signal_write_end = ends[1];
    notifier_ = new QSocketNotifier(signal_read_end, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &QuitSignals::read_signal);
    for (std::size_t i = 0; i < kQuitSignals.size(); ++i) {
        struct sigaction action {};
        action.sa_handler = on_quit_signal;
        sigemptyset(&action.sa_mask);
        // Interrupted system calls resume instead of failing with EINTR.
        action.sa_flags = SA_RESTART;
        ::sigaction(kQuitSignals[i], &action, &previous_actions[i]);
    }
}

QuitSignals::~QuitSignals()
{
    if (!notifier_)
        return;
    for (std::size_t i = 0; i < kQuitSignals.size(); ++i)
        ::sigaction(kQuitSignals[i], &previous_actions[i], nullptr);
    delete notifier_;
    ::close(signal_read_end);
    ::close(signal_write_end);
    // Back to -1 so a later instance can install again.
    signal_read_end = signal_write_end = -1;
}

void QuitSignals::read_signal()
{
    unsigned char byte = 0;
    // Several signals may have come at once; each asks for the one quit.
    while (::read(signal_read_end, &byte, 1) == 1)
        emit quit_requested(byte);
}

} // namespace fortaklya
