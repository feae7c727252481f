// fortaklya-records: the top ten of Fortaklya over plain HTTP.
#include <fcntl.h>
#include <netdb.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <thread>

#include "database_uri.h"
#include "metrics.h"
#include "moderation.h"
#include "options.h"
#include "rate_limit.h"
#include "record_store.h"
#include "records_http.h"
#include "request_log.h"
#include "server_clock.h"

using namespace fortaklya;
using namespace fortaklya::records;

namespace {

std::string shown_address(const std::string& host, int port)
{
    return (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

// A listening socket of our own, so the backlog, the address family and port 0 are ours
// to choose. No SO_REUSEPORT: a second server on the port must fail, not share it.
int listen_on(const std::string& host, int& port, std::string& error)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    std::string service = std::to_string(port);
    if (int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0) {
        error = gai_strerror(rc);
        return -1;
    }
    int fd = -1;
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        int yes = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (a->ai_family == AF_INET6)
            setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &yes, sizeof yes);
        if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, 1024) != 0) {
            error = std::strerror(errno);
            ::close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    if (fd < 0)
        return -1;
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
    port = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                             : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    return fd;
}

// Every open connection is a descriptor; take all the system lets us have.
void raise_descriptor_limit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::string error;
    auto options = parse_options(argc, argv, error);
    if (!options) {
        std::cerr << "fortaklya-records: " << error << "\n";
        return 2;
    }
    if (options->help) {
        std::cout << usage_text();
        return 0;
    }
    if (options->version) {
        std::cout << "fortaklya-records " FORTAKLYA_VERSION "\n";
        return 0;
    }

    // The option wins over the environment; either may name PostgreSQL or a SQLite file.
    std::string database = options->db_path;
    if (database.empty())
        if (const char* from_env = std::getenv("FORTAKLYA_RECORDS_DB"))
            database = from_env;
    const bool postgres = is_postgres_uri(database);
    std::string db_path = postgres ? database : resolve_db_path(database, error);
    if (db_path.empty()) {
        std::cerr << "fortaklya-records: " << error << "\n";
        return 1;
    }
    const std::string shown_db = shown_database(db_path);
    if (uri_has_password(db_path))
        std::cerr << "fortaklya-records: warning: the database URI holds a password, which other users "
                     "can read (ps, /proc); give it in PGPASSFILE or PGPASSWORD instead\n";
    if (options->command != Options::Command::Serve)
        return run_moderation(*options, db_path);

    // Every thread started from here on inherits the mask, so SIGTERM and SIGINT reach
    // only the thread that waits for them.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    signal(SIGPIPE, SIG_IGN);
    raise_descriptor_limit();

    // A second server on the same file would keep its own top ten and never see the
    // other's results. The lock lives on this descriptor until the process ends; it is
    // a flock, independent of SQLite's own fcntl locks.
    // PostgreSQL is meant to be shared: every server there reads the others' changes.
    int db_lock = postgres ? -1 : ::open(db_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (!postgres && (db_lock < 0 || flock(db_lock, LOCK_EX | LOCK_NB) != 0)) {
        std::cerr << "fortaklya-records: " << db_path
                  << (db_lock < 0 ? ": cannot open: " + std::string(std::strerror(errno))
                                  : ": another fortaklya-records is using this database")
                  << "\n";
        return 1;
    }

    int port = options->port;
    int listen_fd = listen_on(options->host, port, error);
    if (listen_fd < 0) {
        std::cerr << "fortaklya-records: cannot listen on " << shown_address(options->host, options->port) << ": "
                  << error << "\n";
        return 1;
    }

    RateLimiter limiter(options->rate_burst, options->rate_per_second);
    HttpSettings settings;
    settings.threads = options->threads > 0 ? static_cast<unsigned>(options->threads)
                                            : std::max(1u, std::thread::hardware_concurrency());
    settings.max_connections = static_cast<unsigned>(options->max_connections);
    settings.max_per_address = static_cast<unsigned>(options->max_per_address);
    settings.trusted_proxies = options->trusted_proxies;
    settings.header_deadline = std::chrono::seconds(options->header_timeout_seconds);
    settings.idle_timeout_seconds = static_cast<unsigned>(options->idle_timeout_seconds);

    // Every result is stamped with this clock's time, and the tens' periods counted by it.
    const ServerClock clock = ServerClock::from_environment();
    // The HTTP side publishes what the store reports from its first reading on, and
    // starts serving once the store can take submissions.
    auto http = std::make_unique<RecordsHttp>(limiter, settings);
    auto store = open_record_store(
        db_path, clock, [&http](const Tens& tens) { http->publish(tens); }, error);
    if (!store) {
        std::cerr << "fortaklya-records: " << shown_db << ": " << error << "\n";
        ::close(listen_fd);
        return 1;
    }
    // Metrics on an address of their own, which the operator keeps from the players.
    std::unique_ptr<MetricsHttp> metrics_http;
    int metrics_port = options->metrics_port;
    if (!options->metrics_host.empty()) {
        int metrics_fd = listen_on(options->metrics_host, metrics_port, error);
        if (metrics_fd < 0) {
            std::cerr << "fortaklya-records: cannot listen on "
                      << shown_address(options->metrics_host, options->metrics_port) << ": " << error << "\n";
            store->close();
            ::close(listen_fd);
            return 1;
        }
        metrics_http = std::make_unique<MetricsHttp>(
            http->metrics(), [&store] { return store->healthy(); }, settings.max_per_address, settings.header_deadline);
        if (!metrics_http->start(metrics_fd, error)) {
            std::cerr << "fortaklya-records: " << error << "\n";
            store->close();
            return 1;
        }
    }
    if (!http->start(listen_fd, *store, error)) {
        std::cerr << "fortaklya-records: " << error << "\n";
        store->close();
        return 1;
    }

    std::string address = shown_address(options->host, port);
    log_line("fortaklya-records " FORTAKLYA_VERSION " on " + address + ", database " + shown_db);
    std::printf("listening on %s\n", address.c_str());
    if (metrics_http)
        std::printf("metrics on %s\n", shown_address(options->metrics_host, metrics_port).c_str());
    std::fflush(stdout);

    std::atomic<bool> stopping{false};
    std::thread sweeper([&] {
        while (!stopping.load()) {
            http->sweep();
            if (metrics_http)
                metrics_http->sweep();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });

    int signal_number = 0;
    sigwait(&stop_signals, &signal_number);
    log_line(std::string("stopping on ") + (signal_number == SIGINT ? "SIGINT" : "SIGTERM"));
    // Within a second whatever the clients do: no new connections, commit what is queued
    // and answer it if the client still reads, then close everything.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(700);
    http->stop_accepting();
    store->close();
    http->wait_for_answers(deadline);
    http->stop();
    if (metrics_http)
        metrics_http->stop();
    stopping = true;
    sweeper.join();
    log_line("stopped");
    return 0;
}
