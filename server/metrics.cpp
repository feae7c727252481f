#include "metrics.h"

#include <sys/socket.h>

#include <cstring>

#include <prometheus/counter.h>
#include <prometheus/family.h>
#include <prometheus/gauge.h>
#include <prometheus/histogram.h>
#include <prometheus/registry.h>
#include <prometheus/text_serializer.h>

namespace fortaklya::records {

namespace {

constexpr const char* kOutcomeNames[] = {"stored", "duplicate", "refused", "banned", "limited", "unavailable"};

} // namespace

Metrics::Metrics() : registry_(std::make_shared<prometheus::Registry>())
{
    auto& saves = prometheus::BuildCounter()
                      .Name("fortaklya_records_saves_total")
                      .Help("Answers to saves by outcome")
                      .Register(*registry_);
    // Every outcome from the start, so that a rate over a fresh server is not empty.
    for (std::size_t i = 0; i < saves_.size(); ++i)
        saves_[i] = &saves.Add({{"outcome", kOutcomeNames[i]}});
    requests_ = &prometheus::BuildCounter()
                     .Name("fortaklya_records_requests_total")
                     .Help("Requests answered, by HTTP status")
                     .Register(*registry_);
    connections_ = &prometheus::BuildGauge()
                        .Name("fortaklya_records_open_connections")
                        .Help("Client connections open now")
                        .Register(*registry_)
                        .Add({});
    healthy_ = &prometheus::BuildGauge()
                    .Name("fortaklya_records_store_healthy")
                    .Help("1 while the store answers within a second (what /health says), else 0")
                    .Register(*registry_)
                    .Add({});
    store_seconds_ = &prometheus::BuildHistogram()
                          .Name("fortaklya_records_store_seconds")
                          .Help("Time from handing a save to the store to its answer (stored, known or failed)")
                          .Register(*registry_)
                          .Add({}, prometheus::Histogram::BucketBoundaries{0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1,
                                                                           0.25, 0.5, 1, 2.5, 5, 10});
}

Metrics::~Metrics() = default;

void Metrics::count_save(SaveOutcome outcome)
{
    saves_[static_cast<std::size_t>(outcome)]->Increment();
}

void Metrics::count_request(int status)
{
    if (status < 100 || status >= static_cast<int>(by_status_.size()))
        return;
    // The family's lookup takes a lock; each status's counter is found once.
    auto& slot = by_status_[static_cast<std::size_t>(status)];
    prometheus::Counter* counter = slot.load(std::memory_order_acquire);
    if (!counter) {
        counter = &requests_->Add({{"status", std::to_string(status)}});
        slot.store(counter, std::memory_order_release);
    }
    counter->Increment();
}

void Metrics::connection_opened()
{
    connections_->Increment();
}

void Metrics::connection_closed()
{
    connections_->Decrement();
}

void Metrics::observe_store(double seconds)
{
    store_seconds_->Observe(seconds);
}

std::string Metrics::exposition(const std::function<bool()>& healthy) const
{
    healthy_->Set(healthy && healthy() ? 1 : 0);
    return prometheus::TextSerializer().Serialize(registry_->Collect());
}

MetricsHttp::MetricsHttp(const Metrics& metrics, std::function<bool()> healthy)
    : metrics_(metrics), healthy_(std::move(healthy))
{}

MetricsHttp::~MetricsHttp()
{
    stop();
}

bool MetricsHttp::start(int listen_fd, std::string& error)
{
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    getsockname(listen_fd, reinterpret_cast<sockaddr*>(&bound), &length);
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL;
    if (bound.ss_family == AF_INET6)
        flags |= MHD_USE_IPv6;
    // A scraper or two: a few connections, each cut after 10 s of silence.
    daemon_ = MHD_start_daemon(flags, 0, nullptr, nullptr, &MetricsHttp::handle, this, MHD_OPTION_LISTEN_SOCKET,
                               listen_fd, MHD_OPTION_CONNECTION_LIMIT, 16u, MHD_OPTION_CONNECTION_TIMEOUT, 10u,
                               MHD_OPTION_SIGPIPE_HANDLED_BY_APP, 1, MHD_OPTION_END);
    if (!daemon_) {
        error = "the metrics listener did not start";
        return false;
    }
    return true;
}

void MetricsHttp::stop()
{
    if (daemon_)
        MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
}

MHD_Result MetricsHttp::handle(void* self_ptr, MHD_Connection* connection, const char* url, const char* method,
                               const char*, const char*, std::size_t* upload_size, void** request)
{
    auto* self = static_cast<MetricsHttp*>(self_ptr);
    if (!*request) { // the headers; answer once it is known whether a body follows
        *request = self;
        return MHD_YES;
    }
    *upload_size = 0; // a body is never wanted here
    const bool read = std::strcmp(method, "GET") == 0 || std::strcmp(method, "HEAD") == 0;
    std::string body;
    unsigned status = MHD_HTTP_OK;
    if (std::strcmp(url, "/metrics") != 0) {
        status = MHD_HTTP_NOT_FOUND;
        body = "not found\n";
    } else if (!read) {
        status = MHD_HTTP_METHOD_NOT_ALLOWED;
        body = "method not allowed\n";
    } else {
        body = self->metrics_.exposition(self->healthy_);
    }
    MHD_Response* r = MHD_create_response_from_buffer(body.size(), body.data(), MHD_RESPMEM_MUST_COPY);
    if (!r)
        return MHD_NO;
    MHD_add_response_header(r, MHD_HTTP_HEADER_CONTENT_TYPE,
                            status == MHD_HTTP_OK ? "text/plain; version=0.0.4; charset=utf-8"
                                                  : "text/plain; charset=utf-8");
    MHD_add_response_header(r, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
    if (status == MHD_HTTP_METHOD_NOT_ALLOWED)
        MHD_add_response_header(r, MHD_HTTP_HEADER_ALLOW, "GET, HEAD");
    MHD_Result queued = MHD_queue_response(connection, status, r);
    MHD_destroy_response(r);
    return queued;
}

} // namespace fortaklya::records
