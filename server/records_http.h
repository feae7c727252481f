#pragma once
// The HTTP side of the records server on libmicrohttpd: a few epoll threads serve every
// connection, submissions wait for their commit without holding a thread, and hostile
// clients (slow, idle, oversized, smuggling bodies, flooding) are cut off early.
#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <microhttpd.h>

#include "client_address.h"
#include "core/record_line.h"
#include "http_cache.h"
#include "metrics.h"
#include "rate_limit.h"
#include "recent_submissions.h"
#include "request_log.h"
#include "tens.h"

namespace fortaklya::records {

class RecordStore;

struct HttpSettings {
    unsigned threads = 2;
    unsigned max_connections = 4096;
    unsigned max_per_address = 32; // 0: no cap
    std::vector<IpAddress> trusted_proxies;
    std::chrono::milliseconds header_deadline{10000};
    unsigned idle_timeout_seconds = 10;
};

class RecordsHttp {
public:
    RecordsHttp(RateLimiter& limiter, HttpSettings settings);
    ~RecordsHttp();
    RecordsHttp(const RecordsHttp&) = delete;
    RecordsHttp& operator=(const RecordsHttp&) = delete;

    // Serves on a socket that is already listening; false and a reason on failure.
    bool start(int listen_fd, RecordStore& store, std::string& error);
    // The new tens; any thread.
    void publish(const Tens& tens);
    // Cuts connections whose request headers are overdue and writes the refusal
    // summaries that are due; called a few times a second.
    void sweep();
    // Stops taking connections (the listening socket is closed).
    void stop_accepting();
    // Waits up to the deadline for submissions still waiting on their commit to be
    // answered.
    void wait_for_answers(std::chrono::steady_clock::time_point deadline);
    // Closes every connection and stops the threads.
    void stop();

    const Metrics& metrics() const { return metrics_; }

    struct Published;
    struct ConnectionState;
    struct RequestState;

private:
    static MHD_Result accept_policy(void* self, const sockaddr* address, socklen_t length);
    static void* request_begins(void* self, const char* uri, MHD_Connection* connection);
    static MHD_Result handle(void* self, MHD_Connection* connection, const char* url, const char* method,
                             const char* version, const char* upload_data, std::size_t* upload_size, void** request);
    static void request_ends(void* self, MHD_Connection* connection, void** request, MHD_RequestTerminationCode how);
    static void connection_event(void* self, MHD_Connection* connection, void** socket_context,
                                 MHD_ConnectionNotificationCode event);

    MHD_Result answer(MHD_Connection* connection, RequestState& request, const char* method);
    MHD_Result answer_submission(MHD_Connection* connection, RequestState& request);
    MHD_Result answer_health(MHD_Connection* connection, RequestState& request);
    void observe_store(std::chrono::steady_clock::time_point submitted);
    MHD_Result acknowledge(MHD_Connection* connection, RequestState& request);
    MHD_Result respond(MHD_Connection* connection, RequestState& request, int status, MHD_Response* response,
                       std::string_view reason = {});
    MHD_Result refuse(MHD_Connection* connection, RequestState& request, int status, const std::string& reason,
                      bool close = false, const char* allow = nullptr);
    std::shared_ptr<const Published> current() const;

    RecordStore* store_ = nullptr;
    RateLimiter& limiter_;
    HttpSettings settings_;
    MHD_Daemon* daemon_ = nullptr;

    mutable std::mutex published_mutex_;
    std::shared_ptr<const Published> published_;
    std::array<std::time_t, kPeriods.size()> last_change_{}; // by Period

    RecentSubmissions recent_;
    RefusalLog refusals_;
    std::atomic<int> waiting_on_commit_{0};

    std::mutex connections_mutex_;
    std::unordered_set<ConnectionState*> connections_;
    std::unordered_map<std::string, unsigned> per_address_;

    MHD_Response* ok_ = nullptr;
    MHD_Response* healthy_ = nullptr;
    Metrics metrics_;
};

} // namespace fortaklya::records
