#include "moderation.h"

#include <sqlite3.h>

#include <cstdio>
#include <ctime>
#include <iostream>

#include "core/cp1251.h"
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
    if (sqlite3_prepare_v2(db, "SELECT id, score, accepted_at, name FROM records ORDER BY score DESC, id LIMIT ?1",
                           -1, &st, nullptr)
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

int ban(sqlite3* db, const std::string& given)
{
    auto name = decode_utf8(given);
    if (!name) {
        std::cerr << "fortaklya-records: --ban-name wants UTF-8 text\n";
        return 2;
    }
    std::string key = name_key(*name);
    if (key.empty()) {
        std::cerr << "fortaklya-records: --ban-name wants a name that is not blank\n";
        return 2;
    }
    // name_key() in SQL comes with the schema (migrate_schema).
    if (!exec(db, "BEGIN IMMEDIATE"))
        return fail(db, "cannot ban");
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* erase = nullptr;
    bool ok = sqlite3_prepare_v2(db,
                                 "INSERT OR IGNORE INTO banned_names (name_key, name, banned_at) "
                                 "VALUES (?1, ?2, strftime('%s','now'))",
                                 -1, &insert, nullptr)
                  == SQLITE_OK
              && sqlite3_prepare_v2(db, "DELETE FROM records WHERE name_key(name) = ?1", -1, &erase, nullptr)
                     == SQLITE_OK;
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
    std::printf("banned \"%s\"; removed %d result%s\n", printable(given).c_str(), removed,
                removed == 1 ? "" : "s");
    return 0;
}

} // namespace

int run_moderation(const Options& options, const std::string& db_path)
{
    Database d;
    if (sqlite3_open_v2(db_path.c_str(), &d.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::cerr << "fortaklya-records: " << db_path << ": "
                  << (d.db ? sqlite3_errmsg(d.db) : "cannot open") << "\n";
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
