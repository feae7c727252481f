#pragma once
// PostgreSQL through libpq: connecting with the server's defaults, and the schema.
#include <libpq-fe.h>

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

// libpq's last message for the connection or result, on one line.
std::string pg_error(PGconn* connection, const PGresult* result = nullptr);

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
