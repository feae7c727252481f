#include "store_copy.h"

#include <fcntl.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include "core/cp1251.h"
#include "database_uri.h"
#include "options.h"
#include "pg_database.h"
#include "schema.h"
#include "sql_connection.h"

namespace fortaklya::records {

namespace {

// One row of each table that travels. Text is valid UTF-8 without NUL bytes, which
// PostgreSQL needs; SQLite may hold other bytes typed in with its shell.
struct Result {
    std::int64_t id = 0;
    std::string name;
    std::int64_t score = 0;
    std::int64_t accepted_at = 0;
    std::optional<std::string> game;
    bool shown = true;
};
struct KeptId {
    std::string id;
    std::int64_t record_id = 0;
    std::int64_t stored_at = 0;
};
struct Ban {
    std::string name_key;
    std::string name;
    std::int64_t banned_at = 0;
};

struct Counts {
    std::int64_t results = 0;
    std::int64_t hidden = 0;
    std::int64_t ids = 0;
    std::int64_t bans = 0;
    bool empty() const { return results == 0 && ids == 0 && bans == 0; }
};

std::string plural(std::int64_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string portable_text(std::string_view bytes)
{
    // As the server reads a name: UTF-8 when it is, else windows-1251.
    std::u16string text = decode_utf8(bytes).value_or(decode_cp1251(bytes));
    for (char16_t& ch : text)
        if (ch == u'\0')
            ch = u'?';
    return encode_utf8(text);
}

// Where the rows go: a transaction on the target that fails as a whole.
class Target {
public:
    virtual ~Target() = default;
    // Brings the schema up to date and starts the transaction that will hold the copy,
    // unless the target holds anything; then what it holds is in *held and nothing changed.
    virtual bool begin(Counts& held, std::string& error) = 0;
    virtual bool put(const Result& r, std::string& error) = 0;
    virtual bool put(const KeptId& k, std::string& error) = 0;
    virtual bool put(const Ban& b, std::string& error) = 0;
    // Ids of new results continue after last_id, as they would have on the source.
    virtual bool commit(std::int64_t last_id, std::string& error) = 0;
};

// ---- SQLite ----------------------------------------------------------------------------

struct SqliteHandle {
    sqlite3* db = nullptr;
    ~SqliteHandle() { sqlite3_close(db); }
};

struct Statement {
    sqlite3_stmt* st = nullptr;
    ~Statement() { sqlite3_finalize(st); }
};

bool sqlite_open(const std::string& path, int flags, SqliteHandle& h, std::string& error)
{
    if (sqlite3_open_v2(path.c_str(), &h.db, flags, nullptr) != SQLITE_OK) {
        error = h.db ? sqlite3_errmsg(h.db) : "cannot open";
        return false;
    }
    // A server may be committing on it.
    sqlite3_busy_timeout(h.db, 10000);
    return true;
}

// Rows of the three tables, where they exist (a database that never had a migration may
// lack them).
bool count_rows(SqlConnection& db, Counts& counts, std::string& error)
{
    counts = {};
    for (auto [table, count] : {std::pair{"records", &counts.results}, std::pair{"record_ids", &counts.ids},
                                std::pair{"banned_names", &counts.bans}}) {
        SqlRows exists = db.run(db.dialect().table_exists, {table});
        if (!exists.ok) {
            error = exists.error;
            return false;
        }
        if (exists.empty())
            continue;
        SqlRows rows = db.run(std::string("SELECT count(*) FROM ") + table);
        if (!rows.ok) {
            error = rows.error;
            return false;
        }
        *count = rows.number(0, 0);
    }
    return true;
}

class SqliteTarget final : public Target {
public:
    bool open(const std::string& path, std::string& error)
    {
        if (!sqlite_open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, h_, error))
            return false;
        sql_ = sqlite_sql(h_.db);
        return true;
    }

    bool begin(Counts& held, std::string& error) override
    {
        // Looked at before the migrations, so a store that is refused is not even upgraded.
        if (!count_rows(*sql_, held, error) || !held.empty())
            return false;
        sqlite3_stmt* mode = nullptr;
        // As the server keeps it; the server would switch it at its first start anyway.
        if (sqlite3_prepare_v2(h_.db, "PRAGMA journal_mode=WAL", -1, &mode, nullptr) == SQLITE_OK)
            sqlite3_step(mode);
        sqlite3_finalize(mode);
        if (!sqlite_exec(h_.db, "PRAGMA synchronous=FULL", &error) || !migrate_schema(h_.db, error)
            || !sqlite_exec(h_.db, "BEGIN IMMEDIATE", &error))
            return false;
        // Whoever wrote between the look and the lock.
        if (!count_rows(*sql_, held, error) || !held.empty()) {
            sqlite_exec(h_.db, "ROLLBACK");
            return false;
        }
        for (auto [statement, sql] :
             {std::pair{&result_.st, "INSERT INTO records (id, name, score, accepted_at, game, shown) "
                                     "VALUES (?1, ?2, ?3, ?4, ?5, ?6)"},
              std::pair{&id_.st, "INSERT INTO record_ids (id, record_id, stored_at) VALUES (?1, ?2, ?3)"},
              std::pair{&ban_.st, "INSERT INTO banned_names (name_key, name, banned_at) VALUES (?1, ?2, ?3)"}}) {
            if (sqlite3_prepare_v2(h_.db, sql, -1, statement, nullptr) != SQLITE_OK)
                return failed(error);
        }
        return true;
    }

    bool put(const Result& r, std::string& error) override
    {
        sqlite3_bind_int64(result_.st, 1, r.id);
        sqlite3_bind_text(result_.st, 2, r.name.data(), static_cast<int>(r.name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(result_.st, 3, r.score);
        sqlite3_bind_int64(result_.st, 4, r.accepted_at);
        if (r.game)
            sqlite3_bind_text(result_.st, 5, r.game->data(), static_cast<int>(r.game->size()), SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(result_.st, 5);
        sqlite3_bind_int(result_.st, 6, r.shown ? 1 : 0);
        return step(result_.st, error);
    }

    bool put(const KeptId& k, std::string& error) override
    {
        sqlite3_bind_text(id_.st, 1, k.id.data(), static_cast<int>(k.id.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(id_.st, 2, k.record_id);
        sqlite3_bind_int64(id_.st, 3, k.stored_at);
        return step(id_.st, error);
    }

    bool put(const Ban& b, std::string& error) override
    {
        sqlite3_bind_text(ban_.st, 1, b.name_key.data(), static_cast<int>(b.name_key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(ban_.st, 2, b.name.data(), static_cast<int>(b.name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(ban_.st, 3, b.banned_at);
        return step(ban_.st, error);
    }

    bool commit(std::int64_t last_id, std::string& error) override
    {
        if (last_id > 0) {
            Statement raise;
            Statement add;
            bool ok = sqlite3_prepare_v2(h_.db, "UPDATE sqlite_sequence SET seq = max(seq, ?1) WHERE name = 'records'",
                                         -1, &raise.st, nullptr)
                          == SQLITE_OK
                      && sqlite3_bind_int64(raise.st, 1, last_id) == SQLITE_OK && sqlite3_step(raise.st) == SQLITE_DONE;
            if (ok && sqlite3_changes(h_.db) == 0)
                ok = sqlite3_prepare_v2(h_.db, "INSERT INTO sqlite_sequence (name, seq) VALUES ('records', ?1)", -1,
                                        &add.st, nullptr)
                         == SQLITE_OK
                     && sqlite3_bind_int64(add.st, 1, last_id) == SQLITE_OK && sqlite3_step(add.st) == SQLITE_DONE;
            if (!ok)
                return failed(error);
        }
        if (!sqlite_exec(h_.db, "COMMIT", &error)) {
            if (!sqlite3_get_autocommit(h_.db))
                sqlite_exec(h_.db, "ROLLBACK");
            return false;
        }
        return true;
    }

    ~SqliteTarget() override
    {
        if (h_.db && !sqlite3_get_autocommit(h_.db)) {
            sqlite_exec(h_.db, "ROLLBACK");
        }
    }

private:
    bool step(sqlite3_stmt* st, std::string& error)
    {
        int rc = sqlite3_step(st);
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        return rc == SQLITE_DONE || failed(error);
    }
    bool failed(std::string& error)
    {
        error = sqlite3_errmsg(h_.db);
        return false;
    }

    SqliteHandle h_;
    // Declared after the handle: finalized before it closes.
    std::unique_ptr<SqlConnection> sql_;
    Statement result_;
    Statement id_;
    Statement ban_;
};

// ---- PostgreSQL ------------------------------------------------------------------------

// The server's statement time-out would cut off the COPY of a large store, or a lock that
// waits for a server's commit; the operator watches the copy and may stop it.
PgConnection connect_for_copy(const std::string& uri, std::string& error)
{
    PgConnection c = connect_postgres(uri, error);
    if (c && !pg_exec(c.get(), "SET statement_timeout = 0", &error))
        c.reset();
    return c;
}

// COPY ... FROM STDIN in its text format: fast for a store of millions of rows.
class PgTarget final : public Target {
public:
    bool open(const std::string& uri, std::string& error)
    {
        c_ = connect_for_copy(uri, error);
        if (c_)
            sql_ = postgres_sql(c_.get());
        return c_ != nullptr;
    }

    bool begin(Counts& held, std::string& error) override
    {
        if (!count_rows(*sql_, held, error) || !held.empty())
            return false;
        if (!migrate_postgres(c_.get(), error) || !pg_exec(c_.get(), "BEGIN", &error))
            return false;
        // Servers on the target wait for the copy; whoever wrote before the lock is seen.
        if (!pg_exec(c_.get(), "LOCK TABLE records, record_ids, banned_names IN EXCLUSIVE MODE", &error)
            || !count_rows(*sql_, held, error) || !held.empty()) {
            pg_exec(c_.get(), "ROLLBACK");
            return false;
        }
        return true;
    }

    bool put(const Result& r, std::string& error) override
    {
        if (!switch_to(Table::Results, error))
            return false;
        line_.clear();
        line_ += std::to_string(r.id) + '\t';
        escape(r.name);
        line_ += '\t' + std::to_string(r.score) + '\t' + std::to_string(r.accepted_at) + '\t';
        if (r.game)
            escape(*r.game);
        else
            line_ += "\\N";
        line_ += r.shown ? "\tt\n" : "\tf\n";
        return send(error);
    }

    bool put(const KeptId& k, std::string& error) override
    {
        if (!switch_to(Table::Ids, error))
            return false;
        line_.clear();
        escape(k.id);
        line_ += '\t' + std::to_string(k.record_id) + '\t' + std::to_string(k.stored_at) + '\n';
        return send(error);
    }

    bool put(const Ban& b, std::string& error) override
    {
        if (!switch_to(Table::Bans, error))
            return false;
        line_.clear();
        escape(b.name_key);
        line_ += '\t';
        escape(b.name);
        line_ += '\t' + std::to_string(b.banned_at) + '\n';
        return send(error);
    }

    bool commit(std::int64_t last_id, std::string& error) override
    {
        if (!switch_to(Table::None, error))
            return false;
        if (last_id > 0) {
            const std::string value = std::to_string(last_id);
            const char* values[] = {value.c_str()};
            PgResult r(PQexecParams(c_.get(), "SELECT setval(pg_get_serial_sequence('records', 'id'), $1)", 1, nullptr,
                                    values, nullptr, nullptr, 0));
            if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) {
                error = pg_error(c_.get(), r.get());
                return false;
            }
        }
        PgResult done(PQexec(c_.get(), "COMMIT"));
        if (PQresultStatus(done.get()) != PGRES_COMMAND_OK || std::string(PQcmdStatus(done.get())) != "COMMIT") {
            error = pg_error(c_.get(), done.get());
            return false;
        }
        return true;
    }

    ~PgTarget() override
    {
        if (c_ && PQtransactionStatus(c_.get()) != PQTRANS_IDLE) {
            if (table_ != Table::None)
                PQputCopyEnd(c_.get(), "abandoned");
            while (PGresult* r = PQgetResult(c_.get()))
                PQclear(r);
            pg_exec(c_.get(), "ROLLBACK");
        }
    }

private:
    enum class Table {
        None,
        Results,
        Ids,
        Bans
    };

    // Ends the COPY under way and starts the next table's.
    bool switch_to(Table table, std::string& error)
    {
        if (table == table_)
            return true;
        if (table_ != Table::None) {
            if (PQputCopyEnd(c_.get(), nullptr) != 1) {
                error = pg_error(c_.get());
                return false;
            }
            PgResult r(PQgetResult(c_.get()));
            const bool ok = PQresultStatus(r.get()) == PGRES_COMMAND_OK;
            if (!ok)
                error = pg_error(c_.get(), r.get());
            while (PGresult* rest = PQgetResult(c_.get()))
                PQclear(rest);
            table_ = Table::None;
            if (!ok)
                return false;
        }
        const char* sql = table == Table::Results
                              ? "COPY records (id, name, score, accepted_at, game, shown) FROM STDIN"
                          : table == Table::Ids  ? "COPY record_ids (id, record_id, stored_at) FROM STDIN"
                          : table == Table::Bans ? "COPY banned_names (name_key, name, banned_at) FROM STDIN"
                                                 : nullptr;
        if (!sql)
            return true;
        PgResult r(PQexec(c_.get(), sql));
        if (PQresultStatus(r.get()) != PGRES_COPY_IN) {
            error = pg_error(c_.get(), r.get());
            return false;
        }
        table_ = table;
        return true;
    }

    void escape(std::string_view text)
    {
        for (char ch : text) {
            switch (ch) {
            case '\\': line_ += "\\\\"; break;
            case '\t': line_ += "\\t"; break;
            case '\n': line_ += "\\n"; break;
            case '\r': line_ += "\\r"; break;
            default: line_ += ch;
            }
        }
    }

    bool send(std::string& error)
    {
        if (PQputCopyData(c_.get(), line_.data(), static_cast<int>(line_.size())) != 1) {
            error = pg_error(c_.get());
            return false;
        }
        return true;
    }

    PgConnection c_;
    std::unique_ptr<SqlConnection> sql_;
    Table table_ = Table::None;
    std::string line_;
};

// Reads every row of a store in one snapshot, a page at a time, so no table is held in
// memory and a server still writing cannot tear the copy.
class Source {
public:
    bool open(const std::string& database, std::string& error)
    {
        if (!is_postgres_uri(database)) {
            // A server on the file goes on storing saves after the copy's moment, and they
            // would stay behind: the copy takes the lock a server takes, and keeps it.
            lock_ = ::open(database.c_str(), O_RDONLY | O_CLOEXEC);
            if (lock_ >= 0 && flock(lock_, LOCK_EX | LOCK_NB) != 0) {
                error =
                    "a fortaklya-records is using it; stop it before copying, so that no save it takes stays behind";
                return false;
            }
        }
        db_ = open_sql(database, error, &intact);
        // The server's statement time-out would cut off the read of a large store; the
        // operator watches the copy and may stop it.
        return db_ && (!*db_->dialect().unbounded_statements || db_->exec(db_->dialect().unbounded_statements, &error));
    }
    ~Source()
    {
        db_.reset();
        if (lock_ >= 0)
            ::close(lock_);
    }

    // Hands every row to the target, in the order results, ids, bans.
    bool copy_into(Target& target, Counts& copied, std::int64_t& last_id, std::string& error)
    {
        if (!db_->exec(db_->dialect().begin_snapshot, &error))
            return false;
        const bool ok = copy_rows(target, copied, last_id, error);
        db_->roll_back();
        return ok;
    }

private:
    static constexpr int kPage = 5000;

    // Runs a page's query until it answers no more rows; each page starts after the last
    // row of the one before, which after() names.
    template <typename Put, typename After>
    bool pages(const std::string& sql, Put&& put, After&& after, std::string& error)
    {
        SqlRows page = db_->run(sql + " LIMIT " + std::to_string(kPage), {});
        for (;;) {
            if (!page.ok) {
                error = page.error;
                return false;
            }
            for (std::size_t i = 0; i < page.rows.size(); ++i)
                if (!put(page, i))
                    return false;
            if (page.rows.size() < static_cast<std::size_t>(kPage))
                return true;
            page = after(page, page.rows.size() - 1);
        }
    }

    bool copy_rows(Target& target, Counts& copied, std::int64_t& last_id, std::string& error)
    {
        const std::string limit = " LIMIT " + std::to_string(kPage);
        const std::string results = "SELECT id, name, score, accepted_at, game, shown FROM records";
        const bool ok =
            pages(
                results + " ORDER BY id",
                [&](const SqlRows& p, std::size_t i) {
                    Result r{p.number(i, 0), portable_text(p.text(i, 1)), p.number(i, 2), p.number(i, 3), std::nullopt,
                             p.flag(i, 5)};
                    if (!p.is_null(i, 4))
                        r.game = portable_text(p.text(i, 4));
                    ++copied.results;
                    copied.hidden += r.shown ? 0 : 1;
                    last_id = std::max(last_id, r.id);
                    return target.put(r, error);
                },
                [&](const SqlRows& p, std::size_t i) {
                    return db_->run(results + " WHERE id > $1 ORDER BY id" + limit, {p.number(i, 0)});
                },
                error)
            && pages(
                "SELECT id, record_id, stored_at FROM record_ids ORDER BY id",
                [&](const SqlRows& p, std::size_t i) {
                    ++copied.ids;
                    return target.put(KeptId{portable_text(p.text(i, 0)), p.number(i, 1), p.number(i, 2)}, error);
                },
                [&](const SqlRows& p, std::size_t i) {
                    return db_->run("SELECT id, record_id, stored_at FROM record_ids WHERE id > $1 ORDER BY id" + limit,
                                    {p.text(i, 0)});
                },
                error)
            && pages(
                "SELECT name_key, name, banned_at FROM banned_names ORDER BY banned_at, name_key",
                [&](const SqlRows& p, std::size_t i) {
                    ++copied.bans;
                    return target.put(Ban{portable_text(p.text(i, 0)), portable_text(p.text(i, 1)), p.number(i, 2)},
                                      error);
                },
                [&](const SqlRows& p, std::size_t i) {
                    return db_->run("SELECT name_key, name, banned_at FROM banned_names "
                                    "WHERE banned_at > $1 OR (banned_at = $1 AND name_key > $2) "
                                    "ORDER BY banned_at, name_key"
                                        + limit,
                                    {p.number(i, 2), p.text(i, 0)});
                },
                error);
        if (!ok)
            return false;
        // Ids of removed rows are never given out again.
        SqlRows last = db_->run(db_->dialect().last_record_id);
        if (!last.ok) {
            error = last.error;
            return false;
        }
        if (!last.empty())
            last_id = std::max(last_id, last.number(0, 0));
        return true;
    }

    // A damaged file reads as fewer rows without an error, and the ids of lost results would
    // be copied all the same (their resends then answered as stored): such a file is refused.
    static bool intact(SqlConnection& db, std::string& error)
    {
        if (!*db.dialect().integrity_check)
            return true;
        SqlRows check = db.run(db.dialect().integrity_check);
        std::string said = !check.ok ? check.error : check.empty() ? std::string() : check.text(0, 0);
        if (said == "ok")
            return true;
        std::replace(said.begin(), said.end(), '\n', ' ');
        error = "the file is damaged (" + said
                + "); nothing was copied. Copy from a backup, or recover what is left with sqlite3's .recover first";
        return false;
    }

    std::unique_ptr<SqlConnection> db_;
    int lock_ = -1;
};

std::unique_ptr<Source> open_source(const std::string& database, std::string& error)
{
    auto source = std::make_unique<Source>();
    return source->open(database, error) ? std::move(source) : nullptr;
}

std::unique_ptr<Target> open_target(const std::string& database, std::string& error)
{
    if (is_postgres_uri(database)) {
        auto target = std::make_unique<PgTarget>();
        return target->open(database, error) ? std::move(target) : nullptr;
    }
    auto target = std::make_unique<SqliteTarget>();
    return target->open(database, error) ? std::move(target) : nullptr;
}

// Every row handed on is a sign of life for the watchdog of a copy that involves PostgreSQL.
class Heartbeat final : public Target {
public:
    explicit Heartbeat(Target& target) : target_(target) {}
    bool begin(Counts& held, std::string& error) override { return beat(target_.begin(held, error)); }
    bool put(const Result& r, std::string& error) override { return beat(target_.put(r, error)); }
    bool put(const KeptId& k, std::string& error) override { return beat(target_.put(k, error)); }
    bool put(const Ban& b, std::string& error) override { return beat(target_.put(b, error)); }
    bool commit(std::int64_t last_id, std::string& error) override { return target_.commit(last_id, error); }

private:
    static bool beat(bool ok)
    {
        pg_still_going();
        return ok;
    }
    Target& target_;
};

bool same_file(const std::string& a, const std::string& b)
{
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec) && !ec;
}

} // namespace

int copy_store(const std::string& source_db, const std::string& target_given)
{
    std::string error;
    const std::string target_db = is_postgres_uri(target_given) ? target_given : resolve_db_path(target_given, error);
    if (target_db.empty()) {
        std::cerr << "fortaklya-records: --copy-to: " << error << "\n";
        return 1;
    }
    const std::string shown_source = shown_database(source_db);
    const std::string shown_target = shown_database(target_db);
    if (target_db == source_db || (!is_postgres_uri(target_db) && same_file(source_db, target_db))) {
        std::cerr << "fortaklya-records: --copy-to names the store it copies from\n";
        return 1;
    }
    // A copy may take long, but a database silent for this long is frozen or gone: libpq
    // would wait for it for as long as it stays so.
    if (is_postgres_uri(source_db) || is_postgres_uri(target_db))
        arm_pg_watchdog(std::chrono::seconds(20), is_postgres_uri(source_db) && is_postgres_uri(target_db)
                                                      ? shown_source + " or " + shown_target
                                                  : is_postgres_uri(target_db) ? shown_target
                                                                               : shown_source);
    auto source = open_source(source_db, error);
    if (!source) {
        std::cerr << "fortaklya-records: " << shown_source << ": " << error << "\n";
        return 1;
    }
    pg_still_going(); // a large SQLite source takes a while to check
    auto target = open_target(target_db, error);
    if (!target) {
        std::cerr << "fortaklya-records: " << shown_target << ": " << error << "\n";
        return 1;
    }
    Heartbeat beating(*target);
    Counts held;
    if (!beating.begin(held, error)) {
        if (error.empty())
            std::cerr << "fortaklya-records: " << shown_target << " already holds "
                      << plural(held.results, "result", "results") << ", "
                      << plural(held.ids, "record id", "record ids") << " and "
                      << plural(held.bans, "banned name", "banned names")
                      << "; --copy-to copies only into an empty store, and changed nothing\n";
        else
            std::cerr << "fortaklya-records: " << shown_target << ": " << error << "\n";
        return 1;
    }
    Counts copied;
    std::int64_t last_id = 0;
    if (!source->copy_into(beating, copied, last_id, error) || !beating.commit(last_id, error)) {
        std::cerr << "fortaklya-records: the copy failed, and no row was stored in " << shown_target << ": " << error
                  << "\n";
        return 1;
    }
    std::printf("copied %s (%lld kept out of sight), %s and %s from %s to %s\n",
                plural(copied.results, "result", "results").c_str(), static_cast<long long>(copied.hidden),
                plural(copied.ids, "record id", "record ids").c_str(),
                plural(copied.bans, "banned name", "banned names").c_str(), shown_source.c_str(), shown_target.c_str());
    return 0;
}

} // namespace fortaklya::records
