#pragma once
// What an operator watches, in Prometheus's text format: answers to saves by outcome,
// requests by status, open connections, how long the store takes to answer a save, and
// whether it answers at all. Served by a small HTTP listener of its own, on an address
// the operator chooses (not the players' one).
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>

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
class MetricsHttp {
public:
    MetricsHttp(const Metrics& metrics, std::function<bool()> healthy);
    ~MetricsHttp();
    MetricsHttp(const MetricsHttp&) = delete;
    MetricsHttp& operator=(const MetricsHttp&) = delete;

    bool start(int listen_fd, std::string& error);
    void stop();

private:
    static MHD_Result handle(void* self, MHD_Connection* connection, const char* url, const char* method,
                             const char* version, const char* upload_data, std::size_t* upload_size, void** request);

    const Metrics& metrics_;
    std::function<bool()> healthy_;
    MHD_Daemon* daemon_ = nullptr;
};

} // namespace fortaklya::records
