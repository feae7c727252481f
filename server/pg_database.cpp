#include "pg_database.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "migrations.h"
#include "sql_connection.h"

namespace fortaklya::records {

namespace {

// Append only, as for SQLite: a migration that has shipped never changes. The tables are
// those of the SQLite store at its newest, plus recent_lines: what the duplicate window of
// saves without an id remembers, shared by every server on the database.
constexpr Migration kMigrations[] = {
    {1, R"sql(
CREATE TABLE records (
  id          BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  name        TEXT   NOT NULL,
  score       BIGINT NOT NULL CHECK (score > 0),
  accepted_at BIGINT NOT NULL,
  game        TEXT
);
CREATE INDEX records_rank ON records (score DESC, id);
CREATE UNIQUE INDEX records_one_per_game ON records (game) WHERE game IS NOT NULL;
CREATE TABLE record_ids (
  id        TEXT   PRIMARY KEY,
  record_id BIGINT NOT NULL,
  stored_at BIGINT NOT NULL
);
CREATE TABLE banned_names (
  name_key  TEXT   PRIMARY KEY,
  name      TEXT   NOT NULL,
  banned_at BIGINT NOT NULL
);
CREATE TABLE recent_lines (
  line_key  TEXT   PRIMARY KEY,
  stored_at BIGINT NOT NULL
);
CREATE INDEX recent_lines_age ON recent_lines (stored_at);
)sql"},
    // Every server keeps the top ten and the bans in memory; a change by anyone (another
    // server, a moderator, psql) tells them all to read again.
    {2, R"sql(
CREATE FUNCTION fortaklya_records_changed() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  PERFORM pg_notify('fortaklya_records', TG_TABLE_NAME);
  RETURN NULL;
END
$$;
CREATE TRIGGER records_changed AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON records
  FOR EACH STATEMENT EXECUTE FUNCTION fortaklya_records_changed();
CREATE TRIGGER banned_names_changed AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON banned_names
  FOR EACH STATEMENT EXECUTE FUNCTION fortaklya_records_changed();
)sql"},
    // As SQLite's 6: a game shows one row per name it was won under, its best bank; the
    // others are kept out of sight, and deleting the row in sight brings the best back.
    {3, R"sql(
ALTER TABLE records ADD COLUMN shown BOOLEAN NOT NULL DEFAULT TRUE;
DROP INDEX records_one_per_game;
CREATE UNIQUE INDEX records_one_shown_per_game ON records (game, name) WHERE game IS NOT NULL AND shown;
DROP INDEX records_rank;
CREATE INDEX records_rank ON records (score DESC, id) WHERE shown;
CREATE INDEX records_by_game ON records (game, name) WHERE game IS NOT NULL;
CREATE FUNCTION fortaklya_records_show_next() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  UPDATE records SET shown = TRUE
   WHERE id = (SELECT id FROM records
                WHERE game = OLD.game AND name = OLD.name AND NOT shown
                ORDER BY score DESC, id LIMIT 1);
  RETURN NULL;
END
$$;
CREATE TRIGGER records_show_next AFTER DELETE ON records
  FOR EACH ROW WHEN (OLD.shown AND OLD.game IS NOT NULL) EXECUTE FUNCTION fortaklya_records_show_next();
)sql"},
    // As SQLite's 7: the tens of the day and of the week read the rows stored since their start.
    {4, R"sql(
CREATE INDEX records_by_time ON records (accepted_at);
)sql"},
};

static_assert(numbered_without_gaps(kMigrations), "migrations are numbered 1, 2, 3... in order");

// "relation already exists, skipping" and the like are not the log's business.
void ignore_notice(void*, const char*) {}

thread_local PgDeadlineScope* tl_scope = nullptr;

// Cancels still waiting for a database that does not answer; past a few, more would only
// pile up threads.
std::atomic<int> cancels_running{0};
constexpr int kMaxCancelsRunning = 4;

// Until the socket is ready or the thread's deadline passes (false then). In slices, so
// that a cutoff set meanwhile by another thread is seen soon.
bool wait_for_socket(int fd, short events)
{
    if (fd < 0)
        return true; // no socket: libpq reports why on the next call
    for (;;) {
        const auto until = PgDeadlineScope::current();
        const auto now = PgClock::now();
        if (now >= until)
            return false;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
        pollfd p{fd, events, 0};
        const int rc = ::poll(&p, 1, static_cast<int>(std::min<decltype(left)>(left, 50)));
        if (rc > 0 || (rc < 0 && errno != EINTR))
            return true; // libpq reads the error itself
    }
}

struct Lookup {
    std::mutex mutex;
    std::condition_variable done_signal;
    bool done = false;
    int status = 0;
    std::vector<std::string> addresses;
};

// A host name's addresses, looked up on a thread of its own so that a resolver that never
// answers holds nobody past the deadline: the thread is then left to finish on its own.
std::vector<std::string> resolve_host(const std::string& host, const std::string& port, std::string& error)
{
    auto lookup = std::make_shared<Lookup>();
    try {
        std::thread([lookup, host, port] {
            addrinfo hints{};
            hints.ai_family = AF_UNSPEC;
            hints.ai_socktype = SOCK_STREAM;
            addrinfo* found = nullptr;
            const int status = getaddrinfo(host.c_str(), port.empty() ? nullptr : port.c_str(), &hints, &found);
            std::vector<std::string> addresses;
            for (addrinfo* a = status == 0 ? found : nullptr; a; a = a->ai_next) {
                char text[NI_MAXHOST];
                if (getnameinfo(a->ai_addr, a->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST) == 0
                    && std::find(addresses.begin(), addresses.end(), text) == addresses.end())
                    addresses.emplace_back(text);
            }
            if (found)
                freeaddrinfo(found);
            std::lock_guard lock(lookup->mutex);
            lookup->status = status;
            lookup->addresses = std::move(addresses);
            lookup->done = true;
            lookup->done_signal.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        error = "could not start a thread to look up \"" + host + "\"";
        return {};
    }
    std::unique_lock lock(lookup->mutex);
    // In slices, so that a cutoff set meanwhile by another thread is seen soon.
    while (!lookup->done) {
        const auto until = std::min(PgDeadlineScope::current(), PgClock::now() + std::chrono::milliseconds(50));
        if (PgClock::now() >= PgDeadlineScope::current()) {
            error = "no address for \"" + host + "\" in time";
            return {};
        }
        lookup->done_signal.wait_until(lock, until);
    }
    if (lookup->status != 0)
        error = "could not translate host name \"" + host + "\" to address: " + gai_strerror(lookup->status);
    else if (lookup->addresses.empty())
        error = "no address for \"" + host + "\"";
    return lookup->addresses;
}

std::vector<std::string> split_list(const char* text)
{
    std::vector<std::string> items;
    if (!text || !*text)
        return items;
    std::string_view rest(text);
    for (;;) {
        const auto comma = rest.find(',');
        items.emplace_back(rest.substr(0, comma));
        if (comma == std::string_view::npos)
            return items;
        rest.remove_prefix(comma + 1);
    }
}

std::string joined(const std::vector<std::string>& items)
{
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : ",") + item;
    return text;
}

bool numeric_address(const std::string& host)
{
    in6_addr any{};
    return inet_pton(AF_INET, host.c_str(), &any) == 1 || inet_pton(AF_INET6, host.c_str(), &any) == 1;
}

// The URI's hosts with their addresses looked up here, within the thread's deadline, for
// libpq's host, hostaddr and port (libpq's own lookup blocks as long as the resolver
// likes). Empty lists when there is nothing to look up: sockets, addresses, a hostaddr
// given, or a URI libpq will refuse itself.
struct ResolvedHosts {
    std::string hosts, addresses, ports;
};
bool resolve_hosts(const std::string& uri, ResolvedHosts& resolved, std::string& error)
{
    PQconninfoOption* options = PQconninfoParse(uri.c_str(), nullptr);
    if (!options)
        return true;
    const char* host_text = nullptr;
    const char* port_text = nullptr;
    bool has_hostaddr = false;
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        if (!o->val)
            continue;
        if (std::strcmp(o->keyword, "host") == 0)
            host_text = o->val;
        else if (std::strcmp(o->keyword, "port") == 0)
            port_text = o->val;
        else if (std::strcmp(o->keyword, "hostaddr") == 0 && *o->val)
            has_hostaddr = true;
    }
    const std::vector<std::string> hosts = split_list(host_text);
    const std::vector<std::string> ports = split_list(port_text);
    PQconninfoFree(options);
    const bool to_look_up = std::any_of(hosts.begin(), hosts.end(), [](const std::string& h) {
        return !h.empty() && h.front() != '/' && h.front() != '@' && !numeric_address(h);
    });
    if (has_hostaddr || !to_look_up || (ports.size() > 1 && ports.size() != hosts.size()))
        return true;
    std::vector<std::string> out_hosts, out_addresses, out_ports;
    std::string last_error;
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        const std::string& host = hosts[i];
        const std::string port = ports.empty() ? "" : ports.size() == 1 ? ports[0] : ports[i];
        std::vector<std::string> addresses;
        if (host.empty() || host.front() == '/' || host.front() == '@' || numeric_address(host))
            addresses.push_back(""); // libpq's own way: a socket, or an address as it is
        else
            addresses = resolve_host(host, "", last_error);
        if (addresses.empty() && PgClock::now() >= PgDeadlineScope::current()) {
            error = last_error;
            return false;
        }
        for (const std::string& address : addresses) {
            out_hosts.push_back(host);
            out_addresses.push_back(address);
            out_ports.push_back(port);
        }
    }
    if (out_hosts.empty()) {
        error = last_error;
        return false;
    }
    resolved.hosts = joined(out_hosts);
    resolved.addresses = joined(out_addresses);
    if (!ports.empty())
        resolved.ports = joined(out_ports);
    return true;
}

bool succeeded(const PGresult* r)
{
    ExecStatusType s = PQresultStatus(r);
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
}

} // namespace

PgDeadlineScope::PgDeadlineScope(PgClock::time_point deadline, const std::atomic<PgClock::rep>* cutoff)
    : deadline_(deadline), cutoff_(cutoff), outer_(tl_scope)
{
    tl_scope = this;
}

PgDeadlineScope::~PgDeadlineScope()
{
    tl_scope = outer_;
}

PgClock::time_point PgDeadlineScope::current()
{
    auto until = PgClock::time_point::max();
    for (const PgDeadlineScope* s = tl_scope; s; s = s->outer_) {
        until = std::min(until, s->deadline_);
        if (s->cutoff_)
            if (const PgClock::rep cut = s->cutoff_->load(); cut != 0)
                until = std::min(until, PgClock::time_point(PgClock::duration(cut)));
    }
    return until;
}

namespace {

struct Watchdog {
    std::mutex mutex;
    std::condition_variable wake;
    PgClock::time_point heard = PgClock::now();
    PgClock::duration silence{};
    std::string database;
};
Watchdog* watchdog = nullptr; // armed once, for the rest of the process

} // namespace

void arm_pg_watchdog(std::chrono::seconds silence, std::string shown_database)
{
    if (watchdog)
        return;
    watchdog = new Watchdog;
    watchdog->silence = silence;
    watchdog->database = std::move(shown_database);
    std::thread([w = watchdog] {
        std::unique_lock lock(w->mutex);
        while (PgClock::now() < w->heard + w->silence)
            w->wake.wait_until(lock, w->heard + w->silence);
        const std::string line = "fortaklya-records: " + w->database + ": no answer from the database for "
                                 + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(w->silence).count())
                                 + " s; gave up. What was not committed is not stored; a commit under way when it "
                                   "stopped answering may still take effect\n";
        // Straight to the descriptor: the main thread may hold the stream's lock.
        if (::write(STDERR_FILENO, line.data(), line.size()) < 0) {
        }
        std::_Exit(1);
    }).detach();
}

void pg_still_going()
{
    if (!watchdog)
        return;
    std::lock_guard lock(watchdog->mutex);
    watchdog->heard = PgClock::now();
}

PgResult pg_query(PGconn* c, const char* sql, int count, const char* const* values, bool prepared)
{
    if (!tl_scope)
        return PgResult(prepared    ? PQexecPrepared(c, sql, count, values, nullptr, nullptr, 0)
                        : count > 0 ? PQexecParams(c, sql, count, nullptr, values, nullptr, nullptr, 0)
                                    : PQexec(c, sql));
    const int sent = prepared    ? PQsendQueryPrepared(c, sql, count, values, nullptr, nullptr, 0)
                     : count > 0 ? PQsendQueryParams(c, sql, count, nullptr, values, nullptr, nullptr, 0)
                                 : PQsendQuery(c, sql);
    if (!sent)
        return nullptr;
    const int fd = PQsocket(c);
    for (;;) {
        const int flushed = PQflush(c);
        if (flushed == 0)
            break;
        if (flushed < 0 || !wait_for_socket(fd, POLLIN | POLLOUT) || !PQconsumeInput(c))
            return nullptr;
    }
    PgResult kept;
    for (;;) {
        while (PQisBusy(c))
            if (!wait_for_socket(fd, POLLIN) || !PQconsumeInput(c))
                return nullptr;
        PgResult next(PQgetResult(c));
        if (!next)
            break;
        if (!kept || succeeded(kept.get()))
            kept = std::move(next);
    }
    return kept;
}

bool pg_usable(PGconn* c)
{
    return c && PQstatus(c) == CONNECTION_OK && PQtransactionStatus(c) != PQTRANS_ACTIVE;
}

void pg_abandon(PgConnection c)
{
    if (!c)
        return;
    if (PQstatus(c.get()) == CONNECTION_OK && PQtransactionStatus(c.get()) == PQTRANS_ACTIVE
        && cancels_running.load() < kMaxCancelsRunning) {
        // The backend may be busy for a while yet (a slow database rather than a frozen
        // one); without the cancel it would hold its locks until it next writes to us.
        if (PGcancel* cancel = PQgetCancel(c.get())) {
            ++cancels_running;
            try {
                std::thread([cancel] {
                    char reason[256];
                    PQcancel(cancel, reason, sizeof reason);
                    PQfreeCancel(cancel);
                    --cancels_running;
                }).detach();
            } catch (const std::system_error&) {
                PQfreeCancel(cancel);
                --cancels_running;
            }
        }
    }
    // Non-blocking: the goodbye is sent if the socket takes it, and it is closed either way.
    c.reset();
}

std::string pg_error(PGconn* connection, const PGresult* result)
{
    if (!result && connection && PQstatus(connection) == CONNECTION_OK
        && PQtransactionStatus(connection) == PQTRANS_ACTIVE)
        return "the database did not answer in time";
    const char* message = result ? PQresultErrorMessage(result) : nullptr;
    if (!message || !*message)
        message = connection ? PQerrorMessage(connection) : "out of memory";
    std::string line(message);
    for (char& ch : line)
        if (ch == '\n' || ch == '\r')
            ch = ' ';
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line.empty() ? "unknown database error" : line;
}

bool pg_exec(PGconn* connection, const char* sql, std::string* error)
{
    PgResult r = pg_query(connection, sql);
    bool ok = succeeded(r.get());
    if (!ok && error)
        *error = pg_error(connection, r.get());
    return ok;
}

bool pg_retryable(const PGresult* result)
{
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    return state && (std::strcmp(state, "40P01") == 0 || std::strcmp(state, "40001") == 0);
}

PgConnection connect_postgres(const std::string& uri, std::string& error)
{
    // Before dbname, so that whatever the URI says wins.
    const char* keys[] = {"connect_timeout",
                          "keepalives_idle",
                          "keepalives_interval",
                          "keepalives_count",
                          "application_name",
                          "options",
                          "dbname",
                          nullptr};
    const char* values[] = {"5",         "10",   "5", "3", "fortaklya-records", "-c statement_timeout=15000",
                            uri.c_str(), nullptr};
    PgConnection c(PQconnectdbParams(keys, values, 1));
    if (!c) {
        error = "out of memory";
        return nullptr;
    }
    if (PQstatus(c.get()) != CONNECTION_OK) {
        error = pg_error(c.get());
        return nullptr;
    }
    PQsetNoticeProcessor(c.get(), &ignore_notice, nullptr);
    if (PQsetClientEncoding(c.get(), "UTF8") != 0) {
        error = pg_error(c.get());
        return nullptr;
    }
    return c;
}

PgConnection connect_postgres_async(const std::string& uri, std::string& error, PgClock::duration lookup_time)
{
    // Before dbname, so that whatever the URI says wins; the encoding after it, since the
    // server reads and writes UTF-8 whatever the URI says. libpq leaves connect_timeout to
    // the caller of PQconnectPoll: the thread's deadline is the bound here.
    // Room for host, hostaddr and port at the end.
    const char* keys[] = {"connect_timeout",
                          "keepalives",
                          "keepalives_idle",
                          "keepalives_interval",
                          "keepalives_count",
                          "tcp_user_timeout",
                          "application_name",
                          "options",
                          "dbname",
                          "client_encoding",
                          nullptr,
                          nullptr,
                          nullptr,
                          nullptr};
    const char* values[] = {
        "5",         "1",    "10",    "5",     "3",     "10000", "fortaklya-records", "-c statement_timeout=15000",
        uri.c_str(), "UTF8", nullptr, nullptr, nullptr, nullptr};
    ResolvedHosts resolved;
    {
        PgDeadlineScope lookup(lookup_time == PgClock::duration::max() ? PgClock::time_point::max()
                                                                       : PgClock::now() + lookup_time);
        if (!resolve_hosts(uri, resolved, error))
            return nullptr;
    }
    if (!resolved.hosts.empty()) {
        // After dbname, so that they take the place of the URI's hosts.
        keys[10] = "host";
        values[10] = resolved.hosts.c_str();
        keys[11] = "hostaddr";
        values[11] = resolved.addresses.c_str();
        if (!resolved.ports.empty()) {
            keys[12] = "port";
            values[12] = resolved.ports.c_str();
        }
    }
    PgConnection c(PQconnectStartParams(keys, values, 1));
    if (!c) {
        error = "out of memory";
        return nullptr;
    }
    PostgresPollingStatusType state = PGRES_POLLING_WRITING;
    while (state != PGRES_POLLING_OK) {
        if (state == PGRES_POLLING_FAILED || PQstatus(c.get()) == CONNECTION_BAD) {
            error = pg_error(c.get());
            return nullptr;
        }
        if (state != PGRES_POLLING_ACTIVE
            && !wait_for_socket(PQsocket(c.get()), state == PGRES_POLLING_READING ? POLLIN : POLLOUT)) {
            error = "no answer from the database in time";
            return nullptr;
        }
        state = PQconnectPoll(c.get());
    }
    PQsetNoticeProcessor(c.get(), &ignore_notice, nullptr);
    if (PQsetnonblocking(c.get(), 1) != 0) {
        error = pg_error(c.get());
        return nullptr;
    }
    return c;
}

bool migrate_postgres(PGconn* c, std::string& error)
{
    return run_migrations(*postgres_sql(c, false), kMigrations, error);
}

} // namespace fortaklya::records
