#include "records_http.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <thread>

#include "core/cp1251.h"
#include "core/record_dates.h"
#include "publish.h"
#include "record_store.h"
#include "request_log.h"
#include "submission.h"

namespace fortaklya::records {

namespace {

using Clock = std::chrono::steady_clock;

// For load balancers: whether the store answers.
constexpr std::string_view kHealthPath = "/health";
constexpr const char* kNoSniff = "nosniff";
// Says the reply comes from this server, not from a proxy, a portal or another site on
// the address: the game settles a record only on a reply that carries it.
constexpr const char* kMarkHeader = "X-Fortaklya-Records";
constexpr const char* kMarkValue = "1";
// Per connection: the request line and headers (at most 16 KiB of them fit in what
// is left once the pool keeps its own bookkeeping) and the reply's headers.
constexpr std::size_t kConnectionMemory = 20 * 1024;
constexpr std::size_t kMaxHeaderBytes = 16 * 1024;

std::int64_t ticks(Clock::time_point t)
{
    return t.time_since_epoch().count();
}

std::string raw_query(std::string_view target)
{
    std::size_t q = target.find('?');
    if (q == std::string_view::npos)
        return {};
    std::size_t hash = target.find('#', q);
    return std::string(target.substr(q + 1, hash == std::string_view::npos ? std::string_view::npos : hash - q - 1));
}

// The headers every reply of ours carries. nullptr stays nullptr (out of memory).
MHD_Response* marked(MHD_Response* r)
{
    if (r) {
        MHD_add_response_header(r, "X-Content-Type-Options", kNoSniff);
        MHD_add_response_header(r, kMarkHeader, kMarkValue);
    }
    return r;
}

// The library's own complaints (a socket that failed, a connection it had to drop) go to
// the server's log, one line each, instead of its default of standard error.
void log_library_error(void*, const char* format, va_list arguments)
{
    char text[512];
    const int length = std::vsnprintf(text, sizeof text, format, arguments);
    if (length <= 0)
        return;
    std::string_view line(text, std::min<std::size_t>(static_cast<std::size_t>(length), sizeof text - 1));
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    log_line("libmicrohttpd: " + std::string(line));
}

MHD_Response* text_response(std::string_view text, const char* content_type, bool copy)
{
    MHD_Response* r = marked(MHD_create_response_from_buffer(text.size(), const_cast<char*>(text.data()),
                                                             copy ? MHD_RESPMEM_MUST_COPY : MHD_RESPMEM_PERSISTENT));
    if (r)
        MHD_add_response_header(r, MHD_HTTP_HEADER_CONTENT_TYPE, content_type);
    return r;
}

const char* status_reason(int status)
{
    switch (status) {
    case 403: return "this name is not accepted";
    case 404: return "not found";
    case 405: return "method not allowed";
    case 413: return "request bodies are not accepted";
    case 429: return "too many submissions, try again later";
    case 431: return "request headers too large";
    case 503: return "could not store the record, try again later";
    default: return status >= 500 ? "server error" : "request refused";
    }
}

MHD_Result sum_header_bytes(void* total, MHD_ValueKind, const char* key, const char* value)
{
    *static_cast<std::size_t*>(total) += std::strlen(key) + (value ? std::strlen(value) : 0) + 4;
    return MHD_YES;
}

} // namespace

// One version of the tens with the replies that serve them, built once per change.
struct RecordsHttp::Published {
    struct File {
        std::string bytes;
        std::string dates; // the X-Fortaklya-Dates header's value
        Validators validators;
        MHD_Response* reply = nullptr;
        MHD_Response* not_modified = nullptr;
    };
    std::array<File, kPeriods.size()> files; // by Period
    std::string page;
    MHD_Response* page_reply = nullptr;

    ~Published()
    {
        // Replies still being sent hold references of their own.
        for (File& f : files)
            for (MHD_Response* r : {f.reply, f.not_modified})
                if (r)
                    MHD_destroy_response(r);
        if (page_reply)
            MHD_destroy_response(page_reply);
    }
};

struct RecordsHttp::ConnectionState {
    int fd = -1;
    IpAddress peer;
    std::string limit_key;
    bool counted = false; // against its address's connection cap
    bool cut = false;     // shut down for overdue headers
    std::atomic<bool> in_request{false};
    std::atomic<std::int64_t> waiting_since{0}; // for the next request's headers
};

struct RecordsHttp::RequestState {
    enum Phase {
        Running,
        Suspended,
        Done
    };

    Clock::time_point start = Clock::now();
    std::string raw_target;
    std::string method;
    std::string path;
    IpAddress client;
    bool client_known = false;
    bool started = false;
    bool answered = false;
    int status = 0;
    std::string reason;
    // A submission waiting for its commit.
    std::string repeat_key;
    std::string id; // the record's id, answered back in "OK <id>"
    std::atomic<int> phase{Running};
    std::atomic<bool> stored{false};
    // Set before phase turns Done: its id was stored before, or its game holds as much.
    bool already_held = false;
    bool outranked = false;
    bool repeated = false; // a line without an id, stored lately (here or through another server)
    bool waiting = false;
};

RecordsHttp::RecordsHttp(RateLimiter& limiter, HttpSettings settings)
    : limiter_(limiter), settings_(std::move(settings))
{
    static constexpr std::string_view ok = "OK\n";
    ok_ = text_response(ok, "text/plain; charset=utf-8", false);
    if (ok_)
        MHD_add_response_header(ok_, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
    static constexpr std::string_view healthy = "ok\n";
    healthy_ = text_response(healthy, "text/plain; charset=utf-8", false);
    if (healthy_)
        MHD_add_response_header(healthy_, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
}

RecordsHttp::~RecordsHttp()
{
    stop();
    for (MHD_Response* r : {ok_, healthy_})
        if (r)
            MHD_destroy_response(r);
}

bool RecordsHttp::start(int listen_fd, RecordStore& store, std::string& error)
{
    store_ = &store;
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    getsockname(listen_fd, reinterpret_cast<sockaddr*>(&bound), &length);
    unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ITC | MHD_USE_ERROR_LOG;
    if (bound.ss_family == AF_INET6)
        flags |= MHD_USE_IPv6;
    daemon_ = MHD_start_daemon(
        flags, 0, &RecordsHttp::accept_policy, this, &RecordsHttp::handle, this,
        // First, so that every message of the library reaches it.
        MHD_OPTION_EXTERNAL_LOGGER, &log_library_error, nullptr, MHD_OPTION_LISTEN_SOCKET, listen_fd,
        MHD_OPTION_THREAD_POOL_SIZE, settings_.threads,
        // The library stops accepting at its own limit and leaves the rest waiting in the
        // backlog; ours, a little lower, is enforced on accept with an immediate close.
        MHD_OPTION_CONNECTION_LIMIT, settings_.max_connections + 16 * settings_.threads, MHD_OPTION_CONNECTION_TIMEOUT,
        settings_.idle_timeout_seconds, MHD_OPTION_CONNECTION_MEMORY_LIMIT, kConnectionMemory,
        MHD_OPTION_URI_LOG_CALLBACK, &RecordsHttp::request_begins, this, MHD_OPTION_NOTIFY_COMPLETED,
        &RecordsHttp::request_ends, this, MHD_OPTION_NOTIFY_CONNECTION, &RecordsHttp::connection_event, this,
        MHD_OPTION_SIGPIPE_HANDLED_BY_APP, 1, MHD_OPTION_END);
    if (!daemon_) {
        error = "the HTTP layer did not start";
        return false;
    }
    return true;
}

void RecordsHttp::publish(const Tens& tens)
{
    auto fresh = std::make_shared<Published>();
    fresh->page = records_page(tens);

    std::lock_guard lock(published_mutex_);
    const std::time_t now = std::time(nullptr);
    for (Period period : kPeriods) {
        const auto at = static_cast<std::size_t>(period);
        Published::File& file = fresh->files[at];
        std::vector<Record> best;
        std::vector<std::int64_t> stored_at;
        for (const TenRow& row : tens.of(period)) {
            best.push_back(row.entry);
            stored_at.push_back(row.stored_at);
        }
        file.bytes = records_file_bytes(best);
        file.dates = write_record_dates(stored_at);
        // The dates are part of what a cache keeps.
        file.validators.etag = entity_tag(file.bytes + '\n' + file.dates);
        const Published::File* before = published_ ? &published_->files[at] : nullptr;
        if (before && before->validators.etag == file.validators.etag) {
            file.validators.last_modified = before->validators.last_modified;
            file.validators.date_ambiguous = before->validators.date_ambiguous;
        } else {
            file.validators.last_modified = now;
            file.validators.date_ambiguous = before && last_change_[at] == now;
            last_change_[at] = now;
        }
        auto add_headers = [&](MHD_Response* r) {
            if (!r)
                return;
            MHD_add_response_header(r, MHD_HTTP_HEADER_ETAG, file.validators.etag.c_str());
            MHD_add_response_header(r, MHD_HTTP_HEADER_LAST_MODIFIED, http_date(file.validators.last_modified).c_str());
            // Short enough that a new record shows soon, long enough for a cache in front
            // to answer a crowd with one request a second.
            MHD_add_response_header(r, MHD_HTTP_HEADER_CACHE_CONTROL, "public, max-age=1");
            MHD_add_response_header(r, std::string(kRecordDatesHeader).c_str(), file.dates.c_str());
        };
        // The replies keep copies of their bytes: one still being sent outlives this version.
        file.reply = text_response(file.bytes, "text/plain; charset=windows-1251", true);
        add_headers(file.reply);
        file.not_modified = marked(MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT));
        add_headers(file.not_modified);
    }
    fresh->page_reply = text_response(fresh->page, "text/html; charset=utf-8", true);
    if (fresh->page_reply) {
        MHD_add_response_header(fresh->page_reply, MHD_HTTP_HEADER_CACHE_CONTROL, "no-cache");
        MHD_add_response_header(fresh->page_reply, "Content-Security-Policy",
                                "default-src 'none'; style-src 'unsafe-inline'");
    }
    published_ = std::move(fresh);
}

std::shared_ptr<const RecordsHttp::Published> RecordsHttp::current() const
{
    std::lock_guard lock(published_mutex_);
    return published_;
}

void RecordsHttp::sweep()
{
    const auto now = Clock::now();
    const std::int64_t overdue = ticks(now - settings_.header_deadline);
    // A request still in the library's buffer starts within microseconds of the last one.
    const std::int64_t settled = ticks(now - std::chrono::milliseconds(100));
    {
        std::lock_guard lock(connections_mutex_);
        for (ConnectionState* c : connections_) {
            if (c->cut || c->in_request.load(std::memory_order_relaxed))
                continue;
            const std::int64_t since = c->waiting_since.load(std::memory_order_relaxed);
            if (since > settled)
                continue;
            if (since > overdue) {
                // A client that half-closed after its answer has nothing more to say; the
                // library would only notice at the idle time-out.
                char byte;
                if (::recv(c->fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) != 0)
                    continue;
            }
            // The connection's own thread sees the end of the stream and closes it; the
            // descriptor stays ours until it reports the close, which takes this lock.
            ::shutdown(c->fd, SHUT_RDWR);
            c->cut = true;
        }
    }
    refusals_.flush(now);
}

void RecordsHttp::stop_accepting()
{
    if (!daemon_)
        return;
    int fd = MHD_quiesce_daemon(daemon_);
    if (fd >= 0)
        ::close(fd);
}

void RecordsHttp::wait_for_answers(Clock::time_point deadline)
{
    while (waiting_on_commit_.load() > 0 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void RecordsHttp::stop()
{
    if (!daemon_)
        return;
    MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
    refusals_.flush(Clock::now(), true);
}

MHD_Result RecordsHttp::accept_policy(void* self_ptr, const sockaddr* address, socklen_t)
{
    auto* self = static_cast<RecordsHttp*>(self_ptr);
    auto ip = ip_from_sockaddr(address);
    if (!ip)
        return MHD_YES;
    const auto& proxies = self->settings_.trusted_proxies;
    const bool proxy = std::find(proxies.begin(), proxies.end(), *ip) != proxies.end();
    std::string key = ip->limit_key();
    const char* why = nullptr;
    {
        std::lock_guard lock(self->connections_mutex_);
        if (self->connections_.size() >= self->settings_.max_connections) {
            why = " connection refused: the server is full";
        } else if (!proxy && self->settings_.max_per_address > 0) {
            auto it = self->per_address_.find(key);
            if (it != self->per_address_.end() && it->second >= self->settings_.max_per_address)
                why = " connection refused: too many open from this address";
        }
    }
    if (!why)
        return MHD_YES;
    if (self->refusals_.count(key, 0))
        log_line(ip->text() + why);
    return MHD_NO;
}

void RecordsHttp::connection_event(void* self_ptr, MHD_Connection* connection, void** socket_context,
                                   MHD_ConnectionNotificationCode event)
{
    auto* self = static_cast<RecordsHttp*>(self_ptr);
    if (event == MHD_CONNECTION_NOTIFY_STARTED) {
        auto* c = new ConnectionState;
        if (auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD))
            c->fd = info->connect_fd;
        if (auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS))
            if (auto ip = ip_from_sockaddr(info->client_addr))
                c->peer = *ip;
        c->limit_key = c->peer.limit_key();
        c->waiting_since = ticks(Clock::now());
        const auto& proxies = self->settings_.trusted_proxies;
        c->counted = std::find(proxies.begin(), proxies.end(), c->peer) == proxies.end();
        self->metrics_.connection_opened();
        std::lock_guard lock(self->connections_mutex_);
        self->connections_.insert(c);
        if (c->counted)
            ++self->per_address_[c->limit_key];
        *socket_context = c;
        return;
    }
    auto* c = static_cast<ConnectionState*>(*socket_context);
    if (!c)
        return;
    self->metrics_.connection_closed();
    {
        std::lock_guard lock(self->connections_mutex_);
        self->connections_.erase(c);
        if (c->counted) {
            auto it = self->per_address_.find(c->limit_key);
            if (it != self->per_address_.end() && --it->second == 0)
                self->per_address_.erase(it);
        }
    }
    delete c;
    *socket_context = nullptr;
}

void* RecordsHttp::request_begins(void*, const char* uri, MHD_Connection*)
{
    auto* request = new RequestState;
    request->raw_target = uri ? uri : "";
    return request;
}

void RecordsHttp::request_ends(void* self_ptr, MHD_Connection* connection, void** request_ptr,
                               MHD_RequestTerminationCode how)
{
    auto* self = static_cast<RecordsHttp*>(self_ptr);
    auto* request = static_cast<RequestState*>(*request_ptr);
    *request_ptr = nullptr;
    if (auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT)) {
        if (auto* c = static_cast<ConnectionState*>(info->socket_context)) {
            c->waiting_since.store(ticks(Clock::now()), std::memory_order_relaxed);
            c->in_request.store(false, std::memory_order_relaxed);
        }
    }
    if (!request)
        return;
    std::unique_ptr<RequestState> owned(request);
    if (request->waiting) // its connection failed before the answer could go out
        --self->waiting_on_commit_;
    if (!request->client_known) {
        if (auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS))
            if (auto ip = ip_from_sockaddr(info->client_addr))
                request->client = *ip;
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - request->start).count();
    int status = request->status;
    std::string_view reason = request->reason;
    if (!request->started) {
        // Refused by the HTTP layer itself: a broken request line or headers too large.
        status = how == MHD_REQUEST_TERMINATED_COMPLETED_OK ? 400 : 0;
        if (auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_HTTP_STATUS))
            status = static_cast<int>(info->http_status);
        reason = status ? "malformed or oversized request" : "client gave up before its request was complete";
    } else if (how != MHD_REQUEST_TERMINATED_COMPLETED_OK && status == 0) {
        reason = "client gone before the answer";
    }
    if (status != 0)
        self->metrics_.count_request(status);
    // A balancer asks every few seconds; its answers are in the metrics, not the log.
    if (request->started && request->path == kHealthPath)
        return;
    if (status >= 400 && status < 500 && !self->refusals_.count(request->client.limit_key(), status))
        return;
    if (!request->started && status == 0)
        return; // a connection closed between requests is no request at all
    log_request(request->client.text(), request->method, request->path, status, ms, reason);
}

MHD_Result RecordsHttp::handle(void* self_ptr, MHD_Connection* connection, const char* url, const char* method,
                               const char*, const char*, std::size_t* upload_size, void** request_ptr)
{
    auto* self = static_cast<RecordsHttp*>(self_ptr);
    auto* request = static_cast<RequestState*>(*request_ptr);
    if (!request) { // never without the URI callback, but stay safe
        request = new RequestState;
        *request_ptr = request;
    }
    if (request->answered) {
        // A body we refused may still be offered; it is dropped, never read as a request.
        *upload_size = 0;
        if (request->waiting && request->phase.load() == RequestState::Done) {
            request->waiting = false;
            --self->waiting_on_commit_;
            if (request->stored)
                return self->acknowledge(connection, *request);
            return self->refuse(connection, *request, 503, status_reason(503));
        }
        return MHD_YES;
    }
    if (request->started) {
        // The second call, once the request is known to have no body: answering in the
        // first call would make the library close the connection after the reply.
        request->answered = true;
        return self->answer(connection, *request, request->method.c_str());
    }
    request->started = true;
    request->method = method ? method : "";
    request->path = url ? url : "";
    if (auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT)) {
        if (auto* c = static_cast<ConnectionState*>(info->socket_context)) {
            c->in_request.store(true, std::memory_order_relaxed);
            request->client = client_of(c->peer, self->settings_.trusted_proxies,
                                        self->settings_.trusted_proxies.empty()
                                            ? nullptr
                                            : MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "X-Real-IP"));
            request->client_known = true;
        }
    }
    // A body would be read as the next request by anyone who skips it; refuse it now,
    // before a byte of it is read, and close.
    const char* length = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
    if (MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_TRANSFER_ENCODING)
        || (length && std::strcmp(length, "0") != 0)) {
        request->answered = true;
        return self->refuse(connection, *request, 413, status_reason(413), true);
    }
    // The library takes blanks inside the target; HTTP does not, and neither do proxies.
    for (char ch : request->raw_target) {
        if (static_cast<unsigned char>(ch) <= 0x20 || ch == 0x7F) {
            request->answered = true;
            return self->refuse(connection, *request, 400,
                                "blanks and control bytes in the request target must be escaped", true);
        }
    }
    std::size_t header_bytes = request->raw_target.size() + request->method.size() + 12;
    MHD_get_connection_values(connection, MHD_HEADER_KIND, &sum_header_bytes, &header_bytes);
    if (header_bytes > kMaxHeaderBytes) {
        request->answered = true;
        return self->refuse(connection, *request, 431, status_reason(431), true);
    }
    return MHD_YES;
}

MHD_Result RecordsHttp::answer(MHD_Connection* connection, RequestState& request, const char* method)
{
    const bool read = std::strcmp(method, "GET") == 0 || std::strcmp(method, "HEAD") == 0;
    const std::string_view path = request.path;
    if (path == kHealthPath) {
        if (!read)
            return refuse(connection, request, 405, status_reason(405), false, "GET, HEAD");
        return answer_health(connection, request);
    }
    const auto period = std::find_if(kPeriods.begin(), kPeriods.end(), [&](Period p) { return path == path_of(p); });
    if (period != kPeriods.end() || path == "/") {
        if (!read)
            return refuse(connection, request, 405, status_reason(405), false, "GET, HEAD");
        auto published = current();
        // PostgreSQL away since the start: nothing has been read yet to serve.
        if (!published)
            return refuse(connection, request, 503, "the records are not loaded yet, try again later");
        if (path == "/")
            return respond(connection, request, 200, published->page_reply);
        const Published::File& file = published->files[static_cast<std::size_t>(*period)];
        if (not_modified(file.validators,
                         MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_IF_NONE_MATCH),
                         MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_IF_MODIFIED_SINCE)))
            return respond(connection, request, 304, file.not_modified);
        return respond(connection, request, 200, file.reply);
    }
    if (path == kSavePath) {
        if (std::strcmp(method, "GET") != 0)
            return refuse(connection, request, 405, status_reason(405), false, "GET");
        return answer_submission(connection, request);
    }
    return refuse(connection, request, 404, status_reason(404));
}

MHD_Result RecordsHttp::answer_submission(MHD_Connection* connection, RequestState& request)
{
    auto read = read_submission(raw_query(request.raw_target));
    if (auto* refused = std::get_if<Rejection>(&read))
        return refuse(connection, request, refused->status, refused->reason);
    Submission submission = std::get<Submission>(std::move(read));
    // Until the bans are known a banned name would pass.
    if (!store_->ready())
        return refuse(connection, request, 503, status_reason(503));
    if (store_->is_banned(submission.entry.name))
        return refuse(connection, request, 403, status_reason(403));

    const std::string address_key = request.client.limit_key();
    request.id = submission.id;
    auto finished = [&request, connection](bool stored) {
        request.stored = stored;
        if (request.phase.exchange(RequestState::Done) == RequestState::Suspended)
            MHD_resume_connection(connection);
    };
    if (!submission.id.empty()) {
        // Judged by its id alone, and only by the store: whether the id is held and
        // storing it are one transaction, so racing resends store it once.
        if (!limiter_.allow(address_key))
            return refuse(connection, request, 429, status_reason(429));
        ++waiting_on_commit_;
        request.waiting = true;
        store_->submit(Record{std::move(submission.entry.name), submission.entry.score, std::move(submission.game),
                              std::move(submission.id)},
                       {}, [this, &request, finished, submitted = Clock::now()](RecordStore::Outcome outcome) {
                           observe_store(submitted);
                           request.already_held = outcome == RecordStore::Outcome::AlreadyHeld;
                           request.outranked = outcome == RecordStore::Outcome::Outranked;
                           finished(outcome != RecordStore::Outcome::Failed);
                       });
    } else {
        // Without an id, the same line from the same address within the window is taken
        // for a resend.
        request.repeat_key =
            address_key + '\n' + std::to_string(submission.entry.score) + '\n' + name_key(submission.entry.name);
        auto verdict = recent_.admit(
            request.repeat_key, Clock::now(), [&] { return limiter_.allow(address_key); }, finished);
        switch (verdict) {
        case RecentSubmissions::Verdict::Stored:
            request.repeated = true; // a resend of a line stored lately
            return acknowledge(connection, request);
        case RecentSubmissions::Verdict::Refused: return refuse(connection, request, 429, status_reason(429));
        case RecentSubmissions::Verdict::Fresh:
            ++waiting_on_commit_;
            request.waiting = true;
            // The store is given the key too: another server may have stored this line.
            store_->submit(
                Record{std::move(submission.entry.name), submission.entry.score, std::move(submission.game), {}},
                request.repeat_key,
                [this, &request, key = request.repeat_key, finished,
                 submitted = Clock::now()](RecordStore::Outcome outcome) {
                    observe_store(submitted);
                    const bool stored = outcome != RecordStore::Outcome::Failed;
                    request.outranked = outcome == RecordStore::Outcome::Outranked;
                    request.repeated = outcome == RecordStore::Outcome::AlreadyHeld;
                    finished(stored);
                    recent_.finish(key, stored, Clock::now());
                });
            break;
        case RecentSubmissions::Verdict::Waiting:
            // A copy of a line whose first copy is being committed: answered as that one.
            request.repeated = true;
            ++waiting_on_commit_;
            request.waiting = true;
            break;
        }
    }
    // The thread goes on serving others while the commit runs; whoever comes second of
    // this thread and the commit's callback resumes the connection.
    if (request.phase.load() != RequestState::Done) {
        MHD_suspend_connection(connection);
        int expected = RequestState::Running;
        if (!request.phase.compare_exchange_strong(expected, RequestState::Suspended))
            MHD_resume_connection(connection);
        return MHD_YES;
    }
    request.waiting = false;
    --waiting_on_commit_;
    if (request.stored)
        return acknowledge(connection, request);
    return refuse(connection, request, 503, status_reason(503));
}

// "OK" for a line without an id (what servers always said), "OK <id>" for a record
// with one, so the game knows which record this server holds.
MHD_Result RecordsHttp::acknowledge(MHD_Connection* connection, RequestState& request)
{
    const std::string_view note = request.already_held ? "id already stored"
                                  : request.outranked  ? "its game holds an equal or higher bank"
                                  : request.repeated   ? "line already stored"
                                                       : "";
    if (request.id.empty())
        return respond(connection, request, 200, ok_, note);
    MHD_Response* r = text_response("OK " + request.id + "\n", "text/plain; charset=utf-8", true);
    if (!r)
        return MHD_NO;
    MHD_add_response_header(r, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
    MHD_Result queued = respond(connection, request, 200, r, note);
    MHD_destroy_response(r);
    return queued;
}

void RecordsHttp::observe_store(Clock::time_point submitted)
{
    metrics_.observe_store(std::chrono::duration<double>(Clock::now() - submitted).count());
}

MHD_Result RecordsHttp::answer_health(MHD_Connection* connection, RequestState& request)
{
    if (store_->healthy())
        return respond(connection, request, 200, healthy_);
    return refuse(connection, request, 503, "the database does not answer");
}

MHD_Result RecordsHttp::respond(MHD_Connection* connection, RequestState& request, int status, MHD_Response* response,
                                std::string_view reason)
{
    if (!response)
        return MHD_NO; // no memory for a reply: the library closes the connection
    if (request.path == kSavePath) {
        SaveOutcome outcome = SaveOutcome::Refused;
        if (status == 200)
            outcome = request.already_held || request.repeated ? SaveOutcome::Duplicate : SaveOutcome::Stored;
        else if (status == 403)
            outcome = SaveOutcome::Banned;
        else if (status == 429)
            outcome = SaveOutcome::Limited;
        else if (status >= 500)
            outcome = SaveOutcome::Unavailable;
        metrics_.count_save(outcome);
    }
    request.status = status;
    request.reason = reason;
    return MHD_queue_response(connection, static_cast<unsigned>(status), response);
}

MHD_Result RecordsHttp::refuse(MHD_Connection* connection, RequestState& request, int status, const std::string& reason,
                               bool close, const char* allow)
{
    MHD_Response* r = text_response(reason + "\n", "text/plain; charset=utf-8", true);
    if (!r)
        return MHD_NO;
    if (close)
        MHD_add_response_header(r, MHD_HTTP_HEADER_CONNECTION, "close");
    if (allow)
        MHD_add_response_header(r, MHD_HTTP_HEADER_ALLOW, allow);
    MHD_Result queued = respond(connection, request, status, r, reason);
    MHD_destroy_response(r);
    return queued;
}

} // namespace fortaklya::records
