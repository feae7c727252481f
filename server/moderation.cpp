#include "moderation.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>

#include "core/cp1251.h"
#include "database_uri.h"
#include "pg_database.h"
#include "publish.h"
#include "schema.h"

namespace fortaklya::records {

namespace {

std::u16string stored_name(sqlite3_value* value)
{
    auto text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    std::string_view bytes(text ? text : "", static_cast<std::size_t>(sqlite3_value_bytes(value)));
    return decode_utf8(bytes).value_or(decode_cp1251(bytes));
}

// What a terminal can show: control bytes would let a name rewrite the listing.
std::string printable(std::string_view utf8)
{
    std::string out;
    for (char ch : utf8)
        out += static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F ? '?' : ch;
    return out;
}

struct Database {
    sqlite3* db = nullptr;
    ~Database() { sqlite3_close(db); }
};

bool exec(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

int fail(sqlite3* db, const std::string& what)
{
    std::cerr << "fortaklya-records: " << what << ": " << sqlite3_errmsg(db) << "\n";
    return 1;
}

int list(sqlite3* db, int count)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT id, score, accepted_at, name FROM records ORDER BY score DESC, id LIMIT ?1", -1,
                           &st, nullptr)
        != SQLITE_OK)
        return fail(db, "cannot list");
    sqlite3_bind_int(st, 1, count);
    std::printf("%8s %10s  %-20s  %s\n", "id", "score", "accepted (UTC)", "name");
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::time_t at = sqlite3_column_int64(st, 2);
        std::tm tm{};
        gmtime_r(&at, &tm);
        char when[32];
        std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &tm);
        std::string name = encode_utf8(stored_name(sqlite3_column_value(st, 3)));
        std::printf("%8lld %10lld  %-20s  %s\n", static_cast<long long>(sqlite3_column_int64(st, 0)),
                    static_cast<long long>(sqlite3_column_int64(st, 1)), when, printable(name).c_str());
    }
    sqlite3_finalize(st);
    if (sqlite3_prepare_v2(db, "SELECT name FROM banned_names ORDER BY banned_at", -1, &st, nullptr) == SQLITE_OK) {
        bool first = true;
        while (sqlite3_step(st) == SQLITE_ROW) {
            auto text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            std::printf("%s%s", first ? "banned names: " : ", ", printable(text ? text : "").c_str());
            first = false;
        }
        if (!first)
            std::printf("\n");
    }
    sqlite3_finalize(st);
    return 0;
}

int remove(sqlite3* db, std::int64_t id)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "DELETE FROM records WHERE id = ?1 RETURNING name, score", -1, &st, nullptr)
        != SQLITE_OK)
        return fail(db, "cannot remove");
    sqlite3_bind_int64(st, 1, id);
    int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        std::string name = encode_utf8(stored_name(sqlite3_column_value(st, 0)));
        std::printf("removed #%lld: %s, %lld\n", static_cast<long long>(id), printable(name).c_str(),
                    static_cast<long long>(sqlite3_column_int64(st, 1)));
        rc = sqlite3_step(st);
    } else if (rc == SQLITE_DONE) {
        sqlite3_finalize(st);
        std::cerr << "fortaklya-records: no record with id " << id << "\n";
        return 1;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        return fail(db, "cannot remove");
    return 0;
}

// The key a banned name is compared by; empty, with the reason told, when the name given
// on the command line cannot be one.
std::string ban_key(const std::string& given)
{
    auto name = decode_utf8(given);
    if (!name) {
        std::cerr << "fortaklya-records: --ban-name wants UTF-8 text\n";
        return {};
    }
    std::string key = name_key(*name);
    if (key.empty())
        std::cerr << "fortaklya-records: --ban-name wants a name that is not blank\n";
    return key;
}

int ban(sqlite3* db, const std::string& given)
{
    const std::string key = ban_key(given);
    if (key.empty())
        return 2;
    // name_key() in SQL comes with the schema (migrate_schema).
    if (!exec(db, "BEGIN IMMEDIATE"))
        return fail(db, "cannot ban");
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* erase = nullptr;
    bool ok =
        sqlite3_prepare_v2(db,
                           "INSERT OR IGNORE INTO banned_names (name_key, name, banned_at) "
                           "VALUES (?1, ?2, strftime('%s','now'))",
                           -1, &insert, nullptr)
            == SQLITE_OK
        && sqlite3_prepare_v2(db, "DELETE FROM records WHERE name_key(name) = ?1", -1, &erase, nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_bind_text(insert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, given.data(), static_cast<int>(given.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(erase, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        ok = sqlite3_step(insert) == SQLITE_DONE && sqlite3_step(erase) == SQLITE_DONE;
    }
    int removed = ok ? sqlite3_changes(db) : 0;
    sqlite3_finalize(insert);
    sqlite3_finalize(erase);
    if (!ok || !exec(db, "COMMIT")) {
        int code = fail(db, "cannot ban");
        exec(db, "ROLLBACK");
        return code;
    }
    std::printf("banned \"%s\"; removed %d result%s\n", printable(given).c_str(), removed, removed == 1 ? "" : "s");
    return 0;
}

// The same commands on PostgreSQL. Every change fires the tables' triggers, so each
// server on the database reads the ten and the bans again at once.
int pg_fail(PGconn* c, const PGresult* r, const std::string& what)
{
    std::cerr << "fortaklya-records: " << what << ": " << pg_error(c, r) << "\n";
    return 1;
}

int pg_list(PGconn* c, int count)
{
    const std::string limit = std::to_string(count);
    const char* values[] = {limit.c_str()};
    PgResult rows(PQexecParams(c, "SELECT id, score, accepted_at, name FROM records ORDER BY score DESC, id LIMIT $1",
                               1, nullptr, values, nullptr, nullptr, 0));
    if (PQresultStatus(rows.get()) != PGRES_TUPLES_OK)
        return pg_fail(c, rows.get(), "cannot list");
    std::printf("%8s %10s  %-20s  %s\n", "id", "score", "accepted (UTC)", "name");
    for (int i = 0; i < PQntuples(rows.get()); ++i) {
        std::time_t at = std::strtoll(PQgetvalue(rows.get(), i, 2), nullptr, 10);
        std::tm tm{};
        gmtime_r(&at, &tm);
        char when[32];
        std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &tm);
        std::printf("%8s %10s  %-20s  %s\n", PQgetvalue(rows.get(), i, 0), PQgetvalue(rows.get(), i, 1), when,
                    printable(PQgetvalue(rows.get(), i, 3)).c_str());
    }
    PgResult banned(PQexec(c, "SELECT name FROM banned_names ORDER BY banned_at"));
    if (PQresultStatus(banned.get()) == PGRES_TUPLES_OK && PQntuples(banned.get()) > 0) {
        for (int i = 0; i < PQntuples(banned.get()); ++i)
            std::printf("%s%s", i == 0 ? "banned names: " : ", ", printable(PQgetvalue(banned.get(), i, 0)).c_str());
        std::printf("\n");
    }
    return 0;
}

int pg_remove(PGconn* c, std::int64_t id)
{
    const std::string text = std::to_string(id);
    const char* values[] = {text.c_str()};
    PgResult removed(PQexecParams(c, "DELETE FROM records WHERE id = $1 RETURNING name, score", 1, nullptr, values,
                                  nullptr, nullptr, 0));
    if (PQresultStatus(removed.get()) != PGRES_TUPLES_OK)
        return pg_fail(c, removed.get(), "cannot remove");
    if (PQntuples(removed.get()) == 0) {
        std::cerr << "fortaklya-records: no record with id " << id << "\n";
        return 1;
    }
    std::printf("removed #%lld: %s, %s\n", static_cast<long long>(id),
                printable(PQgetvalue(removed.get(), 0, 0)).c_str(), PQgetvalue(removed.get(), 0, 1));
    return 0;
}

int pg_ban(PGconn* c, const std::string& given)
{
    const std::string key = ban_key(given);
    if (key.empty())
        return 2;
    std::string error;
    // The name key is this program's own; the rows are matched here, not in SQL. The lock
    // keeps servers from storing a row under the name between the look and the delete.
    if (!pg_exec(c, "BEGIN", &error) || !pg_exec(c, "LOCK TABLE records IN SHARE ROW EXCLUSIVE MODE", &error)) {
        std::cerr << "fortaklya-records: cannot ban: " << error << "\n";
        return 1;
    }
    const char* ban_values[] = {key.c_str(), given.c_str()};
    PgResult banned(PQexecParams(c,
                                 "INSERT INTO banned_names (name_key, name, banned_at) "
                                 "VALUES ($1, $2, extract(epoch FROM now())::bigint) ON CONFLICT DO NOTHING",
                                 2, nullptr, ban_values, nullptr, nullptr, 0));
    PgResult rows(PQexec(c, "SELECT id, name FROM records"));
    if (PQresultStatus(banned.get()) != PGRES_COMMAND_OK || PQresultStatus(rows.get()) != PGRES_TUPLES_OK) {
        int code =
            pg_fail(c, PQresultStatus(banned.get()) != PGRES_COMMAND_OK ? banned.get() : rows.get(), "cannot ban");
        pg_exec(c, "ROLLBACK");
        return code;
    }
    std::string ids = "{";
    int matched = 0;
    for (int i = 0; i < PQntuples(rows.get()); ++i) {
        std::string_view bytes(PQgetvalue(rows.get(), i, 1), static_cast<std::size_t>(PQgetlength(rows.get(), i, 1)));
        if (name_key(decode_utf8(bytes).value_or(decode_cp1251(bytes))) != key)
            continue;
        ids += (matched++ ? "," : "") + std::string(PQgetvalue(rows.get(), i, 0));
    }
    ids += "}";
    const char* delete_values[] = {ids.c_str()};
    PgResult erased(PQexecParams(c, "DELETE FROM records WHERE id = ANY($1::bigint[])", 1, nullptr, delete_values,
                                 nullptr, nullptr, 0));
    if (PQresultStatus(erased.get()) != PGRES_COMMAND_OK || !pg_exec(c, "COMMIT", &error)) {
        int code = pg_fail(c, erased.get(), "cannot ban");
        pg_exec(c, "ROLLBACK");
        return code;
    }
    const int removed = std::atoi(PQcmdTuples(erased.get()));
    std::printf("banned \"%s\"; removed %d result%s\n", printable(given).c_str(), removed, removed == 1 ? "" : "s");
    return 0;
}

int run_pg_moderation(const Options& options, const std::string& uri)
{
    std::string error;
    PgConnection c = connect_postgres(uri, error);
    if (!c || !migrate_postgres(c.get(), error)) {
        std::cerr << "fortaklya-records: " << shown_database(uri) << ": " << error << "\n";
        return 1;
    }
    switch (options.command) {
    case Options::Command::List: return pg_list(c.get(), options.list_count);
    case Options::Command::Remove: return pg_remove(c.get(), options.remove_id);
    case Options::Command::BanName: return pg_ban(c.get(), options.ban_name);
    case Options::Command::Serve: break;
    }
    return 2;
}

} // namespace

int run_moderation(const Options& options, const std::string& db_path)
{
    if (is_postgres_uri(db_path))
        return run_pg_moderation(options, db_path);
    Database d;
    if (sqlite3_open_v2(db_path.c_str(), &d.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::cerr << "fortaklya-records: " << db_path << ": " << (d.db ? sqlite3_errmsg(d.db) : "cannot open") << "\n";
        return 1;
    }
    // The server may be committing; wait for it rather than fail.
    sqlite3_busy_timeout(d.db, 10000);
    exec(d.db, "PRAGMA synchronous=FULL");
    // A command may be the first this version runs on an older database.
    std::string error;
    if (!migrate_schema(d.db, error)) {
        std::cerr << "fortaklya-records: " << db_path << ": " << error << "\n";
        return 1;
    }
    switch (options.command) {
    case Options::Command::List: return list(d.db, options.list_count);
    case Options::Command::Remove: return remove(d.db, options.remove_id);
    case Options::Command::BanName: return ban(d.db, options.ban_name);
    case Options::Command::Serve: break;
    }
    return 2;
}

} // namespace fortaklya::records
