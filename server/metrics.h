#pragma once
// What an operator watches, in Prometheus's text format: answers to saves by outcome,
// requests by status, open connections, how long the store takes to answer a save, and
// whether it answers at all. Served by a small HTTP listener of its own, on an address
// the operator chooses (not the players' one).
#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include <microhttpd.h>

namespace prometheus {
class Counter;
template <typename T>
class Family;
class Gauge;
class Histogram;
class Registry;
} // namespace prometheus

namespace fortaklya::records {

enum class SaveOutcome {
    Stored,      // 200, stored now (also a lower bank its game outranks)
    Duplicate,   // 200, its id (or its line, lately) was stored before
    Refused,     // a malformed save: 400 and the other 4xx but 403 and 429
    Banned,      // 403
    Limited,     // 429
    Unavailable, // 503
};

class Metrics {
public:
    Metrics();
    ~Metrics();
    Metrics(const Metrics&) = delete;
    Metrics& operator=(const Metrics&) = delete;

    // Any thread; cheap enough for every request.
    void count_save(SaveOutcome outcome);
    void count_request(int status);
    void connection_opened();
    void connection_closed();
    void observe_store(double seconds);

    // The whole exposition; healthy() is asked at the moment of the scrape.
    std::string exposition(const std::function<bool()>& healthy) const;

private:
    std::shared_ptr<prometheus::Registry> registry_;
    std::array<prometheus::Counter*, 6> saves_{};
    prometheus::Family<prometheus::Counter>* requests_ = nullptr;
    std::array<std::atomic<prometheus::Counter*>, 600> by_status_{};
    prometheus::Gauge* connections_ = nullptr;
    prometheus::Gauge* healthy_ = nullptr;
    prometheus::Histogram* store_seconds_ = nullptr;
};

// GET /metrics on its own socket, one thread; anything else 404 (405 for another method).
// Slow clients are held to the main port's rules: headers due within the deadline (from
// the connection, or from the end of the previous answer), and a cap per address, so a
// few of them never keep the scraper out.
class MetricsHttp {
public:
    MetricsHttp(const Metrics& metrics, std::function<bool()> healthy, unsigned max_per_address,
                std::chrono::milliseconds header_deadline);
    ~MetricsHttp();
    MetricsHttp(const MetricsHttp&) = delete;
    MetricsHttp& operator=(const MetricsHttp&) = delete;

    bool start(int listen_fd, std::string& error);
    // Cuts connections whose headers are overdue; called a few times a second.
    void sweep();
    void stop();

private:
    struct Connection {
        int fd = -1;
        std::string limit_key;
        std::chrono::steady_clock::time_point waiting_since;
        bool in_request = false;
        bool cut = false;
    };
    static MHD_Result handle(void* self, MHD_Connection* connection, const char* url, const char* method,
                             const char* version, const char* upload_data, std::size_t* upload_size, void** request);
    static MHD_Result accept_policy(void* self, const sockaddr* address, socklen_t length);
    static void connection_event(void* self, MHD_Connection* connection, void** socket_context,
                                 MHD_ConnectionNotificationCode event);
    static void request_ends(void* self, MHD_Connection* connection, void** request, MHD_RequestTerminationCode how);
    Connection* state_of(MHD_Connection* connection);

    const Metrics& metrics_;
    std::function<bool()> healthy_;
    const unsigned max_per_address_; // 0: no cap
    const std::chrono::milliseconds header_deadline_;
    MHD_Daemon* daemon_ = nullptr;
    std::mutex mutex_;
    std::unordered_set<Connection*> connections_;
    std::unordered_map<std::string, unsigned> per_address_;
};

} // namespace fortaklya::records
