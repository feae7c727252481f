// fortaklya-records: the top ten of Fortaklya over plain HTTP.
#include <httplib.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>

#include "options.h"
#include "publish.h"
#include "rate_limit.h"
#include "record_store.h"
#include "request_log.h"
#include "submission.h"

using namespace fortaklya;
using namespace fortaklya::records;

namespace {

// The two answers to GET, rebuilt by the writer when the top ten changes and handed
// to request threads as an immutable snapshot.
struct Published {
    std::string records_file;
    std::string page;
};

class Board {
public:
    void publish(const std::vector<RecordEntry>& best)
    {
        auto fresh = std::make_shared<const Published>(
            Published{records_file_bytes(best), records_page(best)});
        std::lock_guard lock(mutex_);
        current_ = std::move(fresh);
    }
    std::shared_ptr<const Published> current() const
    {
        std::lock_guard lock(mutex_);
        return current_;
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const Published> current_;
};

// Requests run one per thread, one after another on a connection, so the start time
// can live beside them. Zero means the request never reached routing.
thread_local std::chrono::steady_clock::time_point request_start{};

std::string raw_query(const std::string& target)
{
    std::size_t q = target.find('?');
    if (q == std::string::npos)
        return {};
    std::size_t hash = target.find('#', q);
    return target.substr(q + 1, hash == std::string::npos ? std::string::npos : hash - q - 1);
}

void plain(httplib::Response& res, int status, const std::string& text)
{
    res.status = status;
    res.set_content(text + "\n", "text/plain; charset=utf-8");
}

const char* status_reason(int status)
{
    switch (status) {
    case 400: return "bad request";
    case 404: return "not found";
    case 405: return "method not allowed";
    case 413: return "request too large";
    case 414: return "request target too long";
    case 429: return "too many submissions, try again later";
    case 503: return "could not store the record, try again later";
    default: return status >= 500 ? "server error" : "request refused";
    }
}

std::string shown_address(const std::string& host, int port)
{
    return (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":"
           + std::to_string(port);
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

    // Every thread started from here on inherits the mask, so SIGTERM and SIGINT reach
    // only the thread that waits for them.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    std::string db_path = resolve_db_path(options->db_path, error);
    if (db_path.empty()) {
        std::cerr << "fortaklya-records: " << error << "\n";
        return 1;
    }
    // A second server on the same file would keep its own top ten and never see the
    // other's results. The lock lives on this descriptor until the process ends; it is
    // a flock, independent of SQLite's own fcntl locks.
    int db_lock = ::open(db_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (db_lock < 0 || flock(db_lock, LOCK_EX | LOCK_NB) != 0) {
        std::cerr << "fortaklya-records: " << db_path
                  << (db_lock < 0 ? ": cannot open: " + std::string(std::strerror(errno))
                                  : ": another fortaklya-records is using this database")
                  << "\n";
        return 1;
    }
    Board board;
    auto store = RecordStore::open(
        db_path, [&board](const std::vector<RecordEntry>& best) { board.publish(best); }, error);
    if (!store) {
        std::cerr << "fortaklya-records: " << db_path << ": " << error << "\n";
        return 1;
    }
    RateLimiter limiter(options->rate_burst, options->rate_per_second);

    httplib::Server server;
    const int threads = options->threads;
    server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    server.set_tcp_nodelay(true);
    // httplib's default also sets SO_REUSEPORT, which lets a second server share the
    // port (and split the players between two databases) instead of failing to start.
    server.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    server.set_keep_alive_max_count(1000);
    server.set_payload_max_length(16 * 1024);

    const bool trust_proxy = options->trust_proxy;
    auto client_address = [trust_proxy](const httplib::Request& req) {
        if (trust_proxy && req.has_header("X-Real-IP"))
            return req.get_header_value("X-Real-IP");
        return req.remote_addr;
    };

    server.set_pre_routing_handler([&](const httplib::Request& req, httplib::Response& res) {
        request_start = std::chrono::steady_clock::now();
        const bool read = req.method == "GET" || req.method == "HEAD";
        auto refuse_method = [&](const char* allow) {
            res.set_header("Allow", allow);
            plain(res, 405, status_reason(405));
        };

        if (req.path == kRecordsPath) {
            if (!read)
                return refuse_method("GET, HEAD"), httplib::Server::HandlerResponse::Handled;
            res.set_header("Cache-Control", "no-cache");
            res.set_content(board.current()->records_file, "text/plain; charset=windows-1251");
        } else if (req.path == "/") {
            if (!read)
                return refuse_method("GET, HEAD"), httplib::Server::HandlerResponse::Handled;
            res.set_header("Cache-Control", "no-cache");
            res.set_header("X-Content-Type-Options", "nosniff");
            res.set_header("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
            res.set_content(board.current()->page, "text/html; charset=utf-8");
        } else if (req.path == kSavePath) {
            if (req.method != "GET")
                return refuse_method("GET"), httplib::Server::HandlerResponse::Handled;
            if (!limiter.allow(client_address(req))) {
                plain(res, 429, status_reason(429));
                return httplib::Server::HandlerResponse::Handled;
            }
            auto submission = read_submission(raw_query(req.target));
            if (auto* refused = std::get_if<Rejection>(&submission)) {
                plain(res, refused->status, refused->reason);
            } else if (store->submit(std::get<RecordEntry>(std::move(submission)))) {
                res.set_header("Cache-Control", "no-store");
                plain(res, 200, "OK");
            } else {
                plain(res, 503, status_reason(503));
            }
        } else {
            plain(res, 404, status_reason(404));
        }
        return httplib::Server::HandlerResponse::Handled;
    });

    // Refusals httplib makes by itself (a broken request line, a target over 8 KiB).
    server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty())
            plain(res, res.status, status_reason(res.status));
    });

    server.set_logger([&](const httplib::Request& req, const httplib::Response& res) {
        double ms = -1;
        if (request_start != std::chrono::steady_clock::time_point{}) {
            ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now()
                                                            - request_start)
                     .count();
            request_start = {};
        }
        std::string_view reason;
        if (res.status >= 400 && res.body.size() < 200) {
            reason = res.body;
            while (!reason.empty() && reason.back() == '\n')
                reason.remove_suffix(1);
        }
        log_request(client_address(req), req.method, req.path, res.status, ms, reason);
    });

    int port = options->port;
    bool bound = port == 0 ? (port = server.bind_to_any_port(options->host)) > 0
                           : server.bind_to_port(options->host, port);
    if (!bound) {
        std::cerr << "fortaklya-records: cannot listen on "
                  << shown_address(options->host, options->port) << "\n";
        store->close();
        return 1;
    }

    std::atomic<bool> listen_over{false};
    std::thread stopper([&] {
        int signal_number = 0;
        sigwait(&stop_signals, &signal_number);
        if (listen_over)
            return;
        log_line(std::string("stopping on ") + (signal_number == SIGINT ? "SIGINT" : "SIGTERM"));
        // stop() only acts on a running server; the signal may come before listening.
        while (!server.is_running() && !listen_over)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!listen_over)
            server.stop();
    });

    std::string address = shown_address(options->host, port);
    log_line("fortaklya-records " FORTAKLYA_VERSION " on " + address + ", database " + db_path);
    std::printf("listening on %s\n", address.c_str());
    std::fflush(stdout);

    // Returns once stopped and every connection's current request is answered.
    bool listened = server.listen_after_bind();
    listen_over = true;
    kill(getpid(), SIGTERM); // wakes the stopper if listening ended on its own
    stopper.join();

    store->close();
    log_line(listened ? "stopped" : "stopped: listening failed");
    return listened ? 0 : 1;
}
