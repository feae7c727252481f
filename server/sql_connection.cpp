/*
 * Puts SQLite and PostgreSQL behind one SqlConnection interface. Each back end supplies its
 * dialect strings, runs a statement with positional parameters, returns every cell as optional
 * text in SqlRows, and caches prepared statements keyed by their SQL text. open_sql picks the back
 * end from the database string, opens and owns the connection, runs the optional before_migrating
 * hook and then migrates the schema. sqlite_sql and postgres_sql wrap a handle that stays the
 * caller's to close.
 */
#include "sql_connection.h"

#include <sqlite3.h>

#include <atomic>
#include <cstdlib>
#include <unordered_map>

#include "database_uri.h"
#include "pg_database.h"
#include "schema.h"

namespace fortaklya::records {

std::int64_t SqlRows::number(std::size_t row, std::size_t column) const
{
    const auto& cell = rows[row][column];
    // A NULL cell reads as 0, and strtoll stops at the first non-digit, so "12abc" gives 12 and
    // text with no leading digits gives 0.
    return cell ? std::strtoll(cell->c_str(), nullptr, 10) : 0;
}

bool SqlRows::flag(std::size_t row, std::size_t column) const
{
    const auto& cell = rows[row][column];
    // SQLite returns a true integer as "1" and PostgreSQL a true boolean as "t"; anything else,
    // NULL included, is false.
    return cell && (*cell == "1" || *cell == "t");
}

void SqlConnection::roll_back()
{
    // The ROLLBACK's own result is ignored, so calling this with no transaction open does no harm.
    if (usable())
        exec("ROLLBACK");
}

bool sqlite_exec(sqlite3* db, const char* sql, std::string* error)
{
    char* message = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    // SQLite's message is preferred, with the generic text for the return code as the fallback;
    // the message is freed on every path.
    if (rc != SQLITE_OK && error)
        *error = message ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    return rc == SQLITE_OK;
}

namespace {

// SQLite reads $1 as a parameter named "$1", numbered by where it first appears; ?1 is
// the first parameter wherever it stands.
std::string sqlite_placeholders(const std::string& sql)
{
    std::string out = sql;
    for (std::size_t i = 0; i + 1 < out.size(); ++i)
        if (out[i] == '$' && out[i + 1] >= '0' && out[i + 1] <= '9')
            out[i] = '?';
    return out;
}

class SqliteSql final : public SqlConnection {
public:
    SqliteSql(sqlite3* db, bool owned) : db_(db), owned_(owned) {}
    ~SqliteSql() override
    {
        // Every cached statement is finalized before the handle is closed, and the handle is
        // closed only when this object opened it.
        for (auto& [sql, statement] : statements_)
            sqlite3_finalize(statement);
        if (owned_)
            sqlite3_close(db_);
    }

    const SqlDialect& dialect() const override
    {
        // BEGIN IMMEDIATE takes SQLite's write lock when the transaction starts, so the row, table
        // and migration locks are left empty.
        static constexpr SqlDialect kSqlite{
            .begin_write = "BEGIN IMMEDIATE",
            .lock_rows = "",
            .lock_records = "",
            .lock_migrations = "",
            // A deferred transaction reads one snapshot from its first read on (WAL).
            .begin_snapshot = "BEGIN",
            .unbounded_statements = "",
            .table_exists = "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = $1",
            // AUTOINCREMENT remembers ids of removed rows too.
            .last_record_id = "SELECT seq FROM sqlite_sequence WHERE name = 'records'",
            .integrity_check = "PRAGMA quick_check(1)",
        };
        return kSqlite;
    }

    SqlRows run(const std::string& sql, std::initializer_list<SqlParam> params) override
    {
        SqlRows out;
        // A reference into the cache: the first use creates a null entry that is prepared in
        // place. A failed prepare erases the entry, so the next call tries again instead of
        // finding a null statement.
        sqlite3_stmt*& st = statements_[sql];
        if (!st && sqlite3_prepare_v2(db_, sqlite_placeholders(sql).c_str(), -1, &st, nullptr) != SQLITE_OK) {
            out.error = sqlite3_errmsg(db_);
            statements_.erase(sql);
            return out;
        }
        // Parameters are bound from 1 in list order, which matches ?1, ?2... after the rewrite.
        int at = 0;
        for (const SqlParam& p : params) {
            ++at;
            if (p.is_null())
                sqlite3_bind_null(st, at);
            else if (p.is_number())
                sqlite3_bind_int64(st, at, p.number());
            else
                sqlite3_bind_text(st, at, p.text().data(), static_cast<int>(p.text().size()), SQLITE_TRANSIENT);
        }
        int rc;
        // Every column is read back as text, and a NULL column becomes an empty cell.
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            auto& row = out.rows.emplace_back();
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                if (sqlite3_column_type(st, c) == SQLITE_NULL) {
                    row.emplace_back();
                    continue;
                }
                auto text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                row.emplace_back(std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(st, c))));
            }
        }
        // Only reaching SQLITE_DONE counts as success; an error partway through keeps the rows
        // fetched so far, and SQLITE_BUSY is marked retryable.
        out.ok = rc == SQLITE_DONE;
        out.retryable = rc == SQLITE_BUSY;
        if (!out.ok)
            out.error = sqlite3_errmsg(db_);
        // Counts the rows changed by the most recent INSERT, UPDATE or DELETE on this connection.
        out.changed = sqlite3_changes64(db_);
        // Resetting and clearing the bindings lets the cached statement start fresh on its next
        // call with no leftover parameters.
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        return out;
    }

    bool exec(const char* sql, std::string* error) override { return sqlite_exec(db_, sql, error); }

    // A failed statement leaves SQLite ready for the next; only a transaction may be left open.
    bool usable() const override { return true; }

private:
    sqlite3* db_;
    bool owned_;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

class PostgresSql final : public SqlConnection {
public:
    PostgresSql(PGconn* c, bool prepare, PgConnection owned = nullptr)
        : c_(c), prepare_(prepare), owned_(std::move(owned))
    {}

    const SqlDialect& dialect() const override
    {
        // Here row locks, a table lock and a transaction-scoped advisory lock stand in for
        // SQLite's single write lock, and no integrity check is run.
        static constexpr SqlDialect kPostgres{
            .begin_write = "BEGIN",
            .lock_rows = " FOR UPDATE",
            .lock_records = "LOCK TABLE records IN SHARE ROW EXCLUSIVE MODE",
            // The number is any; every server and command of this program takes it.
            .lock_migrations = "SELECT pg_advisory_xact_lock(7340152518)",
            .begin_snapshot = "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY",
            .unbounded_statements = "SET statement_timeout = 0",
            .table_exists = "SELECT 1 WHERE to_regclass($1) IS NOT NULL",
            .last_record_id = "SELECT coalesce(pg_sequence_last_value("
                              "pg_get_serial_sequence('records', 'id')::regclass), 0)",
            .integrity_check = "",
        };
        return kPostgres;
    }

    SqlRows run(const std::string& sql, std::initializer_list<SqlParam> params) override
    {
        SqlRows out;
        auto known = statements_.find(sql);
        // A statement is prepared only when prepare_ is set and its SQL is not cached yet. The
        // counter is shared by every PostgresSql in the process, so each name is used once.
        if (prepare_ && known == statements_.end()) {
            // Named apart from the statements a store prepares itself, and from those of
            // another view of the same connection.
            static std::atomic<std::uint64_t> named{0};
            std::string name = "rule_" + std::to_string(++named);
            PgResult prepared = pg_query(c_, ("PREPARE " + name + " AS " + sql).c_str());
            // A failed PREPARE caches nothing, so the next call tries again under a new name.
            if (PQresultStatus(prepared.get()) != PGRES_COMMAND_OK) {
                out.error = pg_error(c_, prepared.get());
                out.retryable = pg_retryable(prepared.get());
                return out;
            }
            known = statements_.emplace(sql, std::move(name)).first;
        }
        // The texts are all built before any pointer into them is taken, so the c_str pointers
        // stay valid. Numbers go as decimal text, and a null parameter goes as a null pointer,
        // which libpq reads as SQL NULL.
        std::vector<std::string> texts;
        texts.reserve(params.size());
        for (const SqlParam& p : params)
            texts.push_back(p.is_number() ? std::to_string(p.number()) : std::string(p.text()));
        std::vector<const char*> values;
        std::size_t at = 0;
        for (const SqlParam& p : params) {
            values.push_back(p.is_null() ? nullptr : texts[at].c_str());
            ++at;
        }
        // With preparation on, the named statement runs; otherwise the SQL text is sent as it is.
        PgResult r = prepare_
                         ? pg_query(c_, known->second.c_str(), static_cast<int>(values.size()), values.data(), true)
                         : pg_query(c_, sql.c_str(), static_cast<int>(values.size()), values.data());
        const ExecStatusType status = PQresultStatus(r.get());
        // A missing result, or any status other than command or tuples OK, returns no rows.
        out.ok = r && (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK);
        if (!out.ok) {
            out.error = pg_error(c_, r.get());
            out.retryable = pg_retryable(r.get());
            return out;
        }
        for (int i = 0; i < PQntuples(r.get()); ++i) {
            auto& row = out.rows.emplace_back();
            for (int c = 0; c < PQnfields(r.get()); ++c)
                if (PQgetisnull(r.get(), i, c))
                    row.emplace_back();
                else
                    row.emplace_back(
                        std::string(PQgetvalue(r.get(), i, c), static_cast<std::size_t>(PQgetlength(r.get(), i, c))));
        }
        // PQcmdTuples gives an empty string for commands that report no row count, and strtoll
        // reads that as 0.
        out.changed = std::strtoll(PQcmdTuples(r.get()), nullptr, 10);
        return out;
    }

    bool exec(const char* sql, std::string* error) override { return pg_exec(c_, sql, error); }
    bool usable() const override { return pg_usable(c_); }

private:
    PGconn* c_;
    bool prepare_;
    PgConnection owned_;
    std::unordered_map<std::string, std::string> statements_;
};

} // namespace

// Not owned: the wrapper never closes db.
std::unique_ptr<SqlConnection> sqlite_sql(sqlite3* db)
{
    return std::make_unique<SqliteSql>(db, false);
}

// No PgConnection is handed over, so the caller keeps ownership of the connection.
std::unique_ptr<SqlConnection> postgres_sql(PGconn* connection, bool prepare)
{
    return std::make_unique<PostgresSql>(connection, prepare);
}

std::unique_ptr<SqlConnection> open_sql(const std::string& database, std::string& error,
                                        const std::function<bool(SqlConnection&, std::string&)>& before_migrating)
{
    // The PostgreSQL path owns the connection with preparation on. When the hook or the migration
    // fails, returning nullptr destroys the wrapper and, with it, the connection.
    if (is_postgres_uri(database)) {
        PgConnection c = connect_postgres(database, error);
        if (!c)
            return nullptr;
        PGconn* raw = c.get();
        auto sql = std::make_unique<PostgresSql>(raw, true, std::move(c));
        if ((before_migrating && !before_migrating(*sql, error)) || !migrate_postgres(raw, error))
            return nullptr;
        return sql;
    }
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE, a missing file fails instead of becoming an empty database. The
    // handle SQLite may return even on failure is closed here.
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        error = db ? sqlite3_errmsg(db) : "cannot open";
        sqlite3_close(db);
        return nullptr;
    }
    // Wrapped before the later steps, so any early return closes the database.
    auto sql = std::make_unique<SqliteSql>(db, true);
    // The server may be committing; wait for it rather than fail.
    sqlite3_busy_timeout(db, 10000);
    sqlite_exec(db, "PRAGMA synchronous=FULL");
    // A command may be the first this version runs on an older database.
    if ((before_migrating && !before_migrating(*sql, error)) || !migrate_schema(db, error))
        return nullptr;
    return sql;
}

} // namespace fortaklya::records
