/*
 * Keeps Prometheus counters, a connection gauge, a health gauge and a store latency histogram in
 * one registry, and serves them on /metrics through a small libmicrohttpd listener. MetricsHttp
 * tracks each connection in a Connection object, created when libmicrohttpd reports the start and
 * freed when it reports the close. Connections are counted per limit_key, so accept_policy can
 * refuse an address at its cap. handle marks a connection busy once its headers arrive,
 * request_ends marks it idle again, and sweep, called repeatedly from another thread, shuts down
 * idle connections that waited past header_deadline. The connection set, the per-address counts
 * and each Connection's flags are shared between the listener thread and sweep under mutex_.
 */
#include "metrics.h"

#include <sys/socket.h>

#include <cstring>

#include "client_address.h"

#include <prometheus/counter.h>
#include <prometheus/family.h>
#include <prometheus/gauge.h>
#include <prometheus/histogram.h>
#include <prometheus/registry.h>
#include <prometheus/text_serializer.h>

namespace fortaklya::records {

namespace {

// count_save indexes saves_ by the numeric value of SaveOutcome, so these names must stay in the
// order of that enum.
constexpr const char* kOutcomeNames[] = {"stored", "duplicate", "refused", "banned", "limited", "unavailable"};

} // namespace

// The families and metrics are owned by the registry; the raw pointers kept below stay valid as
// long as registry_ does.
Metrics::Metrics() : registry_(std::make_shared<prometheus::Registry>())
{
    auto& saves = prometheus::BuildCounter()
                      .Name("fortaklya_records_saves_total")
                      .Help("Answers to saves by outcome")
                      .Register(*registry_);
    // Every outcome from the start, so that a rate over a fresh server is not empty.
    for (std::size_t i = 0; i < saves_.size(); ++i)
        saves_[i] = &saves.Add({{"outcome", kOutcomeNames[i]}});
    // A family only: a labelled counter for each status is added on first use in count_request.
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
    // Statuses below 100, or past the end of by_status_, are dropped rather than counted.
    if (status < 100 || status >= static_cast<int>(by_status_.size()))
        return;
    // The family's lookup takes a lock; each status's counter is found once.
    auto& slot = by_status_[static_cast<std::size_t>(status)];
    // The acquire load pairs with the release store, so a thread that sees the pointer also sees
    // the counter it points to.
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
    // The gauge is refreshed on each scrape; with no callback it reads 0.
    healthy_->Set(healthy && healthy() ? 1 : 0);
    return prometheus::TextSerializer().Serialize(registry_->Collect());
}

MetricsHttp::MetricsHttp(const Metrics& metrics, std::function<bool()> healthy, unsigned max_per_address,
                         std::chrono::milliseconds header_deadline)
    : metrics_(metrics), healthy_(std::move(healthy)), max_per_address_(max_per_address),
      header_deadline_(header_deadline)
{}

MetricsHttp::~MetricsHttp()
{
    // stop clears daemon_, so a stop already made by the owner makes this one do nothing.
    stop();
}

bool MetricsHttp::start(int listen_fd, std::string& error)
{
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    // The socket's family decides whether libmicrohttpd must be told the listener is IPv6.
    getsockname(listen_fd, reinterpret_cast<sockaddr*>(&bound), &length);
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL;
    if (bound.ss_family == AF_INET6)
        flags |= MHD_USE_IPv6;
    // A scraper or two; room for more than one address's cap of slow clients, each cut once
    // its headers are late (sweep) or after 10 s of silence.
    daemon_ = MHD_start_daemon(flags, 0, &MetricsHttp::accept_policy, this, &MetricsHttp::handle, this,
                               MHD_OPTION_LISTEN_SOCKET, listen_fd, MHD_OPTION_CONNECTION_LIMIT, 256u,
                               MHD_OPTION_CONNECTION_TIMEOUT, 10u, MHD_OPTION_NOTIFY_CONNECTION,
                               &MetricsHttp::connection_event, this, MHD_OPTION_NOTIFY_COMPLETED,
                               &MetricsHttp::request_ends, this, MHD_OPTION_SIGPIPE_HANDLED_BY_APP, 1, MHD_OPTION_END);
    // The error string is all the caller gets; the listen descriptor is not closed here.
    if (!daemon_) {
        error = "the metrics listener did not start";
        return false;
    }
    return true;
}

MHD_Result MetricsHttp::accept_policy(void* self_ptr, const sockaddr* address, socklen_t)
{
    auto* self = static_cast<MetricsHttp*>(self_ptr);
    auto ip = ip_from_sockaddr(address);
    // A zero cap means no cap, and a peer whose address cannot be read is let in.
    if (!ip || self->max_per_address_ == 0)
        return MHD_YES;
    std::lock_guard lock(self->mutex_);
    auto it = self->per_address_.find(ip->limit_key());
    // Refused once this address already holds max_per_address connections; the count rises only
    // later, in connection_event.
    return it != self->per_address_.end() && it->second >= self->max_per_address_ ? MHD_NO : MHD_YES;
}

void MetricsHttp::connection_event(void* self_ptr, MHD_Connection* connection, void** socket_context,
                                   MHD_ConnectionNotificationCode event)
{
    auto* self = static_cast<MetricsHttp*>(self_ptr);
    if (event == MHD_CONNECTION_NOTIFY_STARTED) {
        // The Connection lives in the socket context until the close event deletes it. A peer
        // whose address cannot be read is counted under the empty key.
        auto* c = new Connection;
        if (auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD))
            c->fd = info->connect_fd;
        if (auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS))
            if (auto ip = ip_from_sockaddr(info->client_addr))
                c->limit_key = ip->limit_key();
        c->waiting_since = std::chrono::steady_clock::now();
        std::lock_guard lock(self->mutex_);
        self->connections_.insert(c);
        ++self->per_address_[c->limit_key];
        *socket_context = c;
        return;
    }
    // Every other event is treated as the close; a null context means the start was never
    // recorded.
    auto* c = static_cast<Connection*>(*socket_context);
    if (!c)
        return;
    {
        std::lock_guard lock(self->mutex_);
        self->connections_.erase(c);
        // The count is erased at zero, so per_address_ holds only addresses with open connections.
        if (auto it = self->per_address_.find(c->limit_key); it != self->per_address_.end() && --it->second == 0)
            self->per_address_.erase(it);
    }
    delete c;
    *socket_context = nullptr;
}

// Reads back the Connection that connection_event stored as the socket context.
MetricsHttp::Connection* MetricsHttp::state_of(MHD_Connection* connection)
{
    auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return info ? static_cast<Connection*>(info->socket_context) : nullptr;
}

void MetricsHttp::request_ends(void* self_ptr, MHD_Connection* connection, void**, MHD_RequestTerminationCode)
{
    auto* self = static_cast<MetricsHttp*>(self_ptr);
    if (Connection* c = self->state_of(connection)) {
        std::lock_guard lock(self->mutex_);
        c->in_request = false;
        // Restarting the wait here makes sweep measure the time since the last answer, so a
        // kept-alive connection that sends no next request is cut as well.
        c->waiting_since = std::chrono::steady_clock::now();
    }
}

void MetricsHttp::sweep()
{
    // A connection is overdue once its wait began at or before this point: with a 5 s deadline, a
    // connection opened at t=0 without headers is cut at the first sweep from t=5 on.
    const auto overdue = std::chrono::steady_clock::now() - header_deadline_;
    std::lock_guard lock(mutex_);
    for (Connection* c : connections_) {
        // cut keeps a connection from being shut down twice; busy connections and those without a
        // known descriptor are left alone.
        if (c->cut || c->in_request || c->waiting_since > overdue || c->fd < 0)
            continue;
        // The listener's thread sees the end of the stream and closes it; the descriptor
        // stays ours until it reports the close, which takes this lock.
        ::shutdown(c->fd, SHUT_RDWR);
        c->cut = true;
    }
}

void MetricsHttp::stop()
{
    if (daemon_)
        MHD_stop_daemon(daemon_);
    // Clearing the pointer makes a second stop do nothing.
    daemon_ = nullptr;
}

MHD_Result MetricsHttp::handle(void* self_ptr, MHD_Connection* connection, const char* url, const char* method,
                               const char*, const char*, std::size_t* upload_size, void** request)
{
    auto* self = static_cast<MetricsHttp*>(self_ptr);
    // The first call for a request carries only the headers; setting *request marks the later
    // calls.
    if (!*request) { // the headers; answer once it is known whether a body follows
        *request = self;
        if (Connection* c = self->state_of(connection)) {
            std::lock_guard lock(self->mutex_);
            c->in_request = true;
        }
        return MHD_YES;
    }
    *upload_size = 0; // a body is never wanted here
    // HEAD is answered like GET; everything else on /metrics gets 405 with an Allow header.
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
    // MUST_COPY lets libmicrohttpd keep its own copy of the local body string.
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
    // Dropping our reference after queueing leaves the response to libmicrohttpd until it is sent.
    MHD_destroy_response(r);
    return queued;
}

} // namespace fortaklya::records
