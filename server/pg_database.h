#pragma once
// PostgreSQL through libpq: connecting with the server's defaults, and the schema.
#include <libpq-fe.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace fortaklya::records {

struct PgFinish {
    void operator()(PGconn* c) const { PQfinish(c); }
};
using PgConnection = std::unique_ptr<PGconn, PgFinish>;

struct PgClear {
    void operator()(PGresult* r) const { PQclear(r); }
};
using PgResult = std::unique_ptr<PGresult, PgClear>;

// The channel every change of records or bans is announced on (by triggers, so edits
// made with psql announce themselves too).
inline constexpr const char* kChangeChannel = "fortaklya_records";

// Connects to a libpq URI. Whatever the URI leaves out gets the server's defaults: a
// bounded connect, keepalives that notice a vanished host, UTF-8, a statement time-out.
// nullptr and a one-line reason (libpq never puts the password in it) on failure.
PgConnection connect_postgres(const std::string& uri, std::string& error);

using PgClock = std::chrono::steady_clock;

// How long database work on this thread may take. A database that is stopped, frozen or
// unreachable answers nothing at all, and neither statement_timeout nor TCP notices that
// (the kernel still acknowledges), so every wait for it ends at the deadline, or sooner
// once the server stops (cutoff, the time since the epoch of PgClock; 0 for none). While a
// scope is alive, pg_exec, pg_query and migrate_postgres on this thread keep to it; without
// one they block as libpq does (the moderator's commands).
class PgDeadlineScope {
public:
    PgDeadlineScope(PgClock::time_point deadline, const std::atomic<PgClock::rep>* cutoff = nullptr);
    ~PgDeadlineScope();
    PgDeadlineScope(const PgDeadlineScope&) = delete;
    PgDeadlineScope& operator=(const PgDeadlineScope&) = delete;

    // The earlier of the deadline and the cutoff; max() when no scope is alive.
    static PgClock::time_point current();

private:
    PgClock::time_point deadline_;
    const std::atomic<PgClock::rep>* cutoff_;
    PgDeadlineScope* outer_;
};

// Connects as connect_postgres does, without blocking past the thread's deadline; the
// connection comes back in non-blocking mode, for pg_query. Host names are looked up here
// on a thread of their own (libpq's lookup would block for as long as the resolver takes),
// within lookup_time too, and handed to libpq as hostaddr.
PgConnection connect_postgres_async(const std::string& uri, std::string& error,
                                    PgClock::duration lookup_time = PgClock::duration::max());

// Runs one command (several, without parameters), or with prepared a prepared statement by
// that name, and returns its result (of several commands the first that failed, else the
// last). Past the thread's deadline it gives up and returns nullptr: the connection then still
// has the command running and must be abandoned (pg_usable says so).
PgResult pg_query(PGconn* connection, const char* sql, int count = 0, const char* const* values = nullptr,
                  bool prepared = false);

// Whether the connection can take the next command: not broken, and not left with a command
// that ran past its deadline.
bool pg_usable(PGconn* connection);

// Drops a connection that may have a command running: asks the database to cancel it (on a
// thread of its own, since a frozen database would not answer that either) and closes the
// socket at once.
void pg_abandon(PgConnection connection);

// libpq's last message for the connection or result, on one line (for a command that ran
// past its deadline, that it did).
std::string pg_error(PGconn* connection, const PGresult* result = nullptr);

// The moderator's commands and --copy-to wait in libpq as it blocks, and a frozen database
// (its host paused) answers nothing, not even its own statement time-out. Once armed, the
// process ends with exit code 1 and a line saying so when nothing was heard from the
// database for `silence`; pg_still_going() says something was. For one-shot commands only:
// what was not committed is rolled back by the database (or SQLite's journal).
void arm_pg_watchdog(std::chrono::seconds silence, std::string shown_database);
void pg_still_going();

// Runs one command without parameters; false and a reason when it does not succeed.
bool pg_exec(PGconn* connection, const char* sql, std::string* error = nullptr);

// Brings the database up to the newest schema, in one transaction; the first of several
// servers starting at once does it and the others wait. False and a reason when a
// migration fails or the database was made by a newer server.
bool migrate_postgres(PGconn* connection, std::string& error);

// Whether a failed result is worth running the transaction again for: a deadlock with
// another server, or a serialization failure.
bool pg_retryable(const PGresult* result);

} // namespace fortaklya::records
