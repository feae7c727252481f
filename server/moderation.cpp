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
#include "store_copy.h"

namespace fortaklya::records {

namespace {

std::u16string stored_name(sqlite3_value* value)
{
    auto text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    std::string_view bytes(text ? text : "", static_cast<std::size_t>(sqlite3_value_bytes(value)));
    return decode_utf8(bytes).value_or(decode_cp1251(bytes));
}

std::u16string stored_name_of(std::string_view bytes)
{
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

// One line of --list: results kept out of sight (a better bank of their game and name is
// shown) are marked, and the game's first digits tell which rows belong together.
void print_list_heading()
{
    std::printf("%8s %10s  %-20s  %-6s  %-8s  %s\n", "id", "score", "accepted (UTC)", "shown", "game", "name");
}

void print_list_row(std::int64_t id, std::int64_t score, std::int64_t accepted_at, bool shown, std::string_view game,
                    std::string_view name)
{
    std::time_t at = accepted_at;
    std::tm tm{};
    gmtime_r(&at, &tm);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &tm);
    const std::string game_start = game.empty() ? "-" : printable(game.substr(0, 8));
    std::printf("%8lld %10lld  %-20s  %-6s  %-8s  %s\n", static_cast<long long>(id), static_cast<long long>(score),
                when, shown ? "yes" : "hidden", game_start.c_str(), printable(name).c_str());
}

// After a row in sight is removed, the best kept out of sight of its game and name (if
// any) is shown in its place, by the tables' trigger.
void print_brought_back(std::int64_t id, std::string_view name, std::int64_t score)
{
    std::printf("shown again #%lld: %s, %lld\n", static_cast<long long>(id), printable(name).c_str(),
                static_cast<long long>(score));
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
    if (sqlite3_prepare_v2(db,
                           "SELECT id, score, accepted_at, name, shown, game FROM records "
                           "ORDER BY score DESC, id LIMIT ?1",
                           -1, &st, nullptr)
        != SQLITE_OK)
        return fail(db, "cannot list");
    sqlite3_bind_int(st, 1, count);
    print_list_heading();
    while (sqlite3_step(st) == SQLITE_ROW) {
        auto game = reinterpret_cast<const char*>(sqlite3_column_text(st, 5));
        print_list_row(sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1), sqlite3_column_int64(st, 2),
                       sqlite3_column_int(st, 4) != 0, game ? game : "",
                       encode_utf8(stored_name(sqlite3_column_value(st, 3))));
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
    if (!exec(db, "BEGIN IMMEDIATE"))
        return fail(db, "cannot remove");
    if (sqlite3_prepare_v2(db, "DELETE FROM records WHERE id = ?1 RETURNING name, score, game", -1, &st, nullptr)
        != SQLITE_OK) {
        int code = fail(db, "cannot remove");
        exec(db, "ROLLBACK");
        return code;
    }
    sqlite3_bind_int64(st, 1, id);
    int rc = sqlite3_step(st);
    std::string removed_line;
    std::string raw_name;
    std::string game;
    if (rc == SQLITE_ROW) {
        std::string name = encode_utf8(stored_name(sqlite3_column_value(st, 0)));
        auto raw = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        raw_name.assign(raw ? raw : "", static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
        auto g = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
        game = g ? g : "";
        removed_line = "removed #" + std::to_string(id) + ": " + printable(name) + ", "
                       + std::to_string(sqlite3_column_int64(st, 1)) + "\n";
        rc = sqlite3_step(st);
    } else if (rc == SQLITE_DONE) {
        sqlite3_finalize(st);
        exec(db, "ROLLBACK");
        std::cerr << "fortaklya-records: no record with id " << id << "\n";
        return 1;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
        int code = fail(db, "cannot remove");
        exec(db, "ROLLBACK");
        return code;
    }
    std::int64_t shown_id = -1;
    std::int64_t shown_score = 0;
    if (!game.empty()
        && sqlite3_prepare_v2(db, "SELECT id, score FROM records WHERE game = ?1 AND name = ?2 AND shown", -1, &st,
                              nullptr)
               == SQLITE_OK) {
        sqlite3_bind_text(st, 1, game.data(), static_cast<int>(game.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, raw_name.data(), static_cast<int>(raw_name.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW) {
            shown_id = sqlite3_column_int64(st, 0);
            shown_score = sqlite3_column_int64(st, 1);
        }
        sqlite3_finalize(st);
    }
    if (!exec(db, "COMMIT")) {
        int code = fail(db, "cannot remove");
        exec(db, "ROLLBACK");
        return code;
    }
    std::fputs(removed_line.c_str(), stdout);
    if (shown_id >= 0)
        print_brought_back(shown_id, encode_utf8(stored_name_of(raw_name)), shown_score);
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
    PgResult rows(PQexecParams(c,
                               "SELECT id, score, accepted_at, name, shown, game FROM records "
                               "ORDER BY score DESC, id LIMIT $1",
                               1, nullptr, values, nullptr, nullptr, 0));
    if (PQresultStatus(rows.get()) != PGRES_TUPLES_OK)
        return pg_fail(c, rows.get(), "cannot list");
    print_list_heading();
    for (int i = 0; i < PQntuples(rows.get()); ++i)
        print_list_row(std::strtoll(PQgetvalue(rows.get(), i, 0), nullptr, 10),
                       std::strtoll(PQgetvalue(rows.get(), i, 1), nullptr, 10),
                       std::strtoll(PQgetvalue(rows.get(), i, 2), nullptr, 10), PQgetvalue(rows.get(), i, 4)[0] == 't',
                       PQgetvalue(rows.get(), i, 5), PQgetvalue(rows.get(), i, 3));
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
    // The table's trigger shows the best row kept out of sight of the removed row's game and
    // name; which one is read in the same transaction.
    std::string error;
    if (!pg_exec(c, "BEGIN", &error)) {
        std::cerr << "fortaklya-records: cannot remove: " << error << "\n";
        return 1;
    }
    PgResult removed(PQexecParams(c, "DELETE FROM records WHERE id = $1 RETURNING name, score, game", 1, nullptr,
                                  values, nullptr, nullptr, 0));
    if (PQresultStatus(removed.get()) != PGRES_TUPLES_OK) {
        int code = pg_fail(c, removed.get(), "cannot remove");
        pg_exec(c, "ROLLBACK");
        return code;
    }
    if (PQntuples(removed.get()) == 0) {
        pg_exec(c, "ROLLBACK");
        std::cerr << "fortaklya-records: no record with id " << id << "\n";
        return 1;
    }
    PgResult shown;
    if (!PQgetisnull(removed.get(), 0, 2)) {
        const char* slot[] = {PQgetvalue(removed.get(), 0, 2), PQgetvalue(removed.get(), 0, 0)};
        shown.reset(PQexecParams(c, "SELECT id, score FROM records WHERE game = $1 AND name = $2 AND shown", 2, nullptr,
                                 slot, nullptr, nullptr, 0));
    }
    if (!pg_exec(c, "COMMIT", &error)) {
        std::cerr << "fortaklya-records: cannot remove: " << error << "\n";
        pg_exec(c, "ROLLBACK");
        return 1;
    }
    std::printf("removed #%lld: %s, %s\n", static_cast<long long>(id),
                printable(PQgetvalue(removed.get(), 0, 0)).c_str(), PQgetvalue(removed.get(), 0, 1));
    if (shown && PQresultStatus(shown.get()) == PGRES_TUPLES_OK && PQntuples(shown.get()) > 0)
        print_brought_back(std::strtoll(PQgetvalue(shown.get(), 0, 0), nullptr, 10), PQgetvalue(removed.get(), 0, 0),
                           std::strtoll(PQgetvalue(shown.get(), 0, 1), nullptr, 10));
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
    // Each statement is bounded by the database's statement time-out, which a frozen
    // database does not keep: the whole command gets this long.
    arm_pg_watchdog(std::chrono::seconds(20), shown_database(uri));
    PgConnection c = connect_postgres(uri, error);
    if (!c || !migrate_postgres(c.get(), error)) {
        std::cerr << "fortaklya-records: " << shown_database(uri) << ": " << error << "\n";
        return 1;
    }
    switch (options.command) {
    case Options::Command::List: return pg_list(c.get(), options.list_count);
    case Options::Command::Remove: return pg_remove(c.get(), options.remove_id);
    case Options::Command::BanName: return pg_ban(c.get(), options.ban_name);
    case Options::Command::CopyTo:
    case Options::Command::Serve: break;
    }
    return 2;
}

} // namespace

int run_moderation(const Options& options, const std::string& db_path)
{
    if (options.command == Options::Command::CopyTo)
        return copy_store(db_path, options.copy_target);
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
    case Options::Command::CopyTo:
    case Options::Command::Serve: break;
    }
    return 2;
}

} // namespace fortaklya::records
