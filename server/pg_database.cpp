#include "pg_database.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

namespace fortaklya::records {

namespace {

struct Migration {
    int version;
    const char* sql;
};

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
};

constexpr bool numbered_without_gaps()
{
    int expected = 0;
    for (const Migration& m : kMigrations)
        if (m.version != ++expected)
            return false;
    return true;
}
static_assert(numbered_without_gaps(), "migrations are numbered 1, 2, 3... in order");

constexpr int kNewest = std::end(kMigrations)[-1].version;

// Any number; servers and moderators' commands of this program take it before migrating.
constexpr const char* kMigrationLock = "SELECT pg_advisory_xact_lock(7340152518)";

// "relation already exists, skipping" and the like are not the log's business.
void ignore_notice(void*, const char*) {}

bool run_pending(PGconn* c, std::string& error)
{
    if (!pg_exec(c, kMigrationLock, &error)
        || !pg_exec(c,
                    "CREATE TABLE IF NOT EXISTS schema_migrations ("
                    "version INTEGER PRIMARY KEY, applied_at BIGINT NOT NULL)",
                    &error))
        return false;
    PgResult applied(PQexec(c, "SELECT coalesce(max(version), 0) FROM schema_migrations"));
    if (PQresultStatus(applied.get()) != PGRES_TUPLES_OK) {
        error = pg_error(c, applied.get());
        return false;
    }
    const int version = std::atoi(PQgetvalue(applied.get(), 0, 0));
    if (version > kNewest) {
        error = "the database has schema version " + std::to_string(version)
                + ", made by a newer fortaklya-records; this one knows up to " + std::to_string(kNewest);
        return false;
    }
    for (const Migration& m : kMigrations) {
        if (m.version <= version)
            continue;
        if (!pg_exec(c, m.sql, &error)) {
            error = "migration " + std::to_string(m.version) + ": " + error;
            return false;
        }
        std::string number = std::to_string(m.version);
        const char* values[] = {number.c_str()};
        PgResult recorded(PQexecParams(c,
                                       "INSERT INTO schema_migrations (version, applied_at) "
                                       "VALUES ($1, extract(epoch FROM now())::bigint)",
                                       1, nullptr, values, nullptr, nullptr, 0));
        if (PQresultStatus(recorded.get()) != PGRES_COMMAND_OK) {
            error = pg_error(c, recorded.get());
            return false;
        }
    }
    return true;
}

} // namespace

std::string pg_error(PGconn* connection, const PGresult* result)
{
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
    PgResult r(PQexec(connection, sql));
    ExecStatusType status = PQresultStatus(r.get());
    bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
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

bool migrate_postgres(PGconn* c, std::string& error)
{
    if (!pg_exec(c, "BEGIN", &error))
        return false;
    if (!run_pending(c, error) || !pg_exec(c, "COMMIT", &error)) {
        pg_exec(c, "ROLLBACK");
        return false;
    }
    return true;
}

} // namespace fortaklya::records
