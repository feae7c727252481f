// fortaklya-records-keeper: runs the records server for the games of one home and stops
// it once no game has needed it for a while.
//
//   fortaklya-records-keeper --lease FILE --linger SECONDS [--address FILE] [--log FILE]
//                            -- SERVER [ARGS...]
//
// The server listens where the system gives it a port, and says where on its standard
// output ("listening on HOST:PORT"); the keeper writes that address into the address file
// and holds an exclusive lock on it for as long as the server runs. A game finds its
// home's server there, and knows the address is alive while the lock is held: no game
// ever takes a server because some port answered. A second keeper of the same home finds
// the lock taken and leaves at once.
//
// Every running game holds a shared lock on the lease file. The keeper starts the server
// as its child and looks at the lease a few times a second: while any game holds it, the
// server stays; once nobody has held it for the linger time, the keeper takes the lock
// exclusively, stops the server and exits, still holding the lock, so a game starting in
// that moment waits for the old server to be gone and then starts a new one. A game that
// crashes lets go of its lock all the same; the server dies with the keeper.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

volatile sig_atomic_t stop_requested = 0;

void request_stop(int)
{
    stop_requested = 1;
}

int usage(const char* reason)
{
    std::fprintf(stderr,
                 "fortaklya-records-keeper: %s\n"
                 "usage: fortaklya-records-keeper --lease FILE --linger SECONDS [--address FILE] [--log FILE] "
                 "-- SERVER [ARGS...]\n",
                 reason);
    return 2;
}

// The log of a server that runs for years must not grow without end.
constexpr off_t kMaxLogSize = 1 << 20;

int open_log(const std::string& path)
{
    if (path.empty())
        return ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    struct stat info {};
    const bool too_large = ::stat(path.c_str(), &info) == 0 && info.st_size > kMaxLogSize;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (too_large ? O_TRUNC : 0), 0600);
    return fd >= 0 ? fd : ::open("/dev/null", O_WRONLY | O_CLOEXEC);
}

// Stops the server: SIGTERM, then SIGKILL if it has not ended within ten seconds.
int stop_server(pid_t server)
{
    ::kill(server, SIGTERM);
    int status = 0;
    for (int i = 0; i < 200; ++i) {
        if (::waitpid(server, &status, WNOHANG) == server)
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(server, SIGKILL);
    ::waitpid(server, &status, 0);
    return 0;
}

// Where the server said it listens, from its standard output; empty until it has said so.
class ServerAddress {
public:
    explicit ServerAddress(int pipe) : pipe_(pipe) { ::fcntl(pipe_, F_SETFL, ::fcntl(pipe_, F_GETFL) | O_NONBLOCK); }
    // Reads what the server has written; true once, when the address has just arrived.
    bool heard()
    {
        char chunk[512];
        bool arrived = false;
        for (;;) {
            const ssize_t n = ::read(pipe_, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            // The server writes nothing else; whatever it might is drained and dropped.
            if (!address_.empty() || seen_.size() > 4096)
                continue;
            seen_.append(chunk, std::size_t(n));
            for (std::size_t end; address_.empty() && (end = seen_.find('\n')) != std::string::npos;) {
                const std::string line = seen_.substr(0, end);
                seen_.erase(0, end + 1);
                constexpr std::string_view kSaid = "listening on ";
                if (line.compare(0, kSaid.size(), kSaid) == 0 && line.size() > kSaid.size()) {
                    address_ = line.substr(kSaid.size());
                    arrived = true;
                }
            }
        }
        return arrived;
    }
    const std::string& address() const { return address_; }

private:
    int pipe_;
    std::string seen_;
    std::string address_;
};

void write_address(int file, const std::string& address)
{
    const std::string line = address.empty() ? std::string() : address + '\n';
    if (::ftruncate(file, 0) != 0)
        return;
    if (!line.empty() && ::pwrite(file, line.data(), line.size(), 0) != ssize_t(line.size()))
        (void)::ftruncate(file, 0);
}

} // namespace

int main(int argc, char** argv)
{
    std::string lease_path, log_path, address_path;
    double linger = -1;
    int first_server_arg = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--") {
            first_server_arg = i + 1;
            break;
        }
        if (i + 1 >= argc)
            return usage("an option lacks its value");
        const std::string_view value = argv[++i];
        if (arg == "--lease") {
            lease_path = value;
        } else if (arg == "--address") {
            address_path = value;
        } else if (arg == "--log") {
            log_path = value;
        } else if (arg == "--linger") {
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), linger);
            if (ec != std::errc() || end != value.data() + value.size() || !(linger >= 0) || linger > 86400)
                return usage("--linger wants seconds from 0 to 86400");
        } else {
            return usage("unknown option");
        }
    }
    if (lease_path.empty() || linger < 0 || first_server_arg < 0 || first_server_arg >= argc)
        return usage("--lease, --linger and a server command are needed");

    // Out of the game's session: a Ctrl+C in the terminal that started one game must not
    // take the server away from another.
    ::setsid();
    struct sigaction stop {};
    stop.sa_handler = request_stop;
    ::sigaction(SIGTERM, &stop, nullptr);
    ::sigaction(SIGINT, &stop, nullptr);
    ::sigaction(SIGHUP, &stop, nullptr);

    const int lease = ::open(lease_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lease < 0) {
        std::fprintf(stderr, "fortaklya-records-keeper: %s: %s\n", lease_path.c_str(), std::strerror(errno));
        return 1;
    }
    int address_file = -1;
    if (!address_path.empty()) {
        address_file = ::open(address_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0600);
        struct stat info {};
        if (address_file < 0 || ::fstat(address_file, &info) != 0 || !S_ISREG(info.st_mode)) {
            std::fprintf(stderr, "fortaklya-records-keeper: %s: not a file of ours\n", address_path.c_str());
            return 1;
        }
        // A game looking at the address holds a shared lock for a moment; a lock held all
        // along is another keeper's, which already serves this home.
        bool locked = false;
        for (int tries = 0; tries < 25 && !locked; ++tries) {
            locked = ::flock(address_file, LOCK_EX | LOCK_NB) == 0;
            if (!locked)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!locked)
            return 0;
        write_address(address_file, {});
    }
    int said[2];
    if (::pipe2(said, O_CLOEXEC) != 0)
        return 1;
    const int log = open_log(log_path);
    const pid_t keeper = ::getpid();
    const pid_t server = ::fork();
    if (server < 0)
        return 1;
    if (server == 0) {
        // The server ends with its keeper, however the keeper ends.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != keeper)
            ::_exit(1);
        const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        ::dup2(null, STDIN_FILENO);
        ::dup2(said[1], STDOUT_FILENO);
        ::dup2(log, STDERR_FILENO);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::signal(SIGTERM, SIG_DFL);
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGHUP, SIG_DFL);
        ::execv(argv[first_server_arg], argv + first_server_arg);
        ::_exit(127);
    }
    ::close(log);
    ::close(said[1]);
    ServerAddress address(said[0]);
    // The address goes with the server: a game never finds one that nobody serves.
    const auto forget_address = [&] {
        if (address_file >= 0)
            write_address(address_file, {});
    };

    using Clock = std::chrono::steady_clock;
    bool idle = false;
    Clock::time_point idle_since;
    for (;;) {
        int status = 0;
        if (::waitpid(server, &status, WNOHANG) == server) {
            forget_address();
            return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
        }
        if (stop_requested) {
            forget_address();
            return stop_server(server);
        }
        if (address.heard() && address_file >= 0)
            write_address(address_file, address.address());
        if (::flock(lease, LOCK_EX | LOCK_NB) == 0) {
            // No game holds the lease.
            const auto now = Clock::now();
            if (!idle) {
                idle = true;
                idle_since = now;
            }
            if (now - idle_since >= std::chrono::duration<double>(linger)) {
                forget_address();
                return stop_server(server); // the lease's lock goes with the process
            }
            ::flock(lease, LOCK_UN);
        } else {
            idle = false;
        }
        // Quickly while the server starts, then a few times a second.
        std::this_thread::sleep_for(std::chrono::milliseconds(address.address().empty() ? 20 : 250));
    }
}
