#include "moderation.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>

#include "core/cp1251.h"
#include "database_uri.h"
#include "pg_database.h"
#include "publish.h"
#include "sql_connection.h"
#include "store_copy.h"

namespace fortaklya::records {

namespace {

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

int fail(const std::string& what, const std::string& error)
{
    std::cerr << "fortaklya-records: " << what << ": " << error << "\n";
    return 1;
}

int list(SqlConnection& db, int count)
{
    SqlRows rows = db.run("SELECT id, score, accepted_at, name, shown, game FROM records "
                          "ORDER BY score DESC, id LIMIT $1",
                          {count});
    if (!rows.ok)
        return fail("cannot list", rows.error);
    print_list_heading();
    for (std::size_t i = 0; i < rows.rows.size(); ++i)
        print_list_row(rows.number(i, 0), rows.number(i, 1), rows.number(i, 2), rows.flag(i, 4), rows.text(i, 5),
                       encode_utf8(stored_name_of(rows.text(i, 3))));
    SqlRows banned = db.run("SELECT name FROM banned_names ORDER BY banned_at");
    for (std::size_t i = 0; i < banned.rows.size(); ++i)
        std::printf("%s%s", i == 0 ? "banned names: " : ", ", printable(banned.text(i, 0)).c_str());
    if (!banned.empty())
        std::printf("\n");
    return 0;
}

int remove(SqlConnection& db, std::int64_t id)
{
    // The tables' trigger shows the best row kept out of sight of the removed row's game
    // and name; which one is read in the same transaction.
    std::string error;
    if (!db.exec(db.dialect().begin_write, &error))
        return fail("cannot remove", error);
    SqlRows removed = db.run("DELETE FROM records WHERE id = $1 RETURNING name, score, game", {id});
    if (!removed.ok) {
        db.roll_back();
        return fail("cannot remove", removed.error);
    }
    if (removed.empty()) {
        db.roll_back();
        std::cerr << "fortaklya-records: no record with id " << id << "\n";
        return 1;
    }
    const std::string name = removed.text(0, 0);
    SqlRows shown;
    if (!removed.is_null(0, 2))
        shown =
            db.run("SELECT id, score FROM records WHERE game = $1 AND name = $2 AND shown", {removed.text(0, 2), name});
    if (!db.exec("COMMIT", &error)) {
        db.roll_back();
        return fail("cannot remove", error);
    }
    std::printf("removed #%lld: %s, %lld\n", static_cast<long long>(id),
                printable(encode_utf8(stored_name_of(name))).c_str(), static_cast<long long>(removed.number(0, 1)));
    if (shown.ok && !shown.empty())
        print_brought_back(shown.number(0, 0), encode_utf8(stored_name_of(name)), shown.number(0, 1));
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

int ban(SqlConnection& db, const std::string& given)
{
    const std::string key = ban_key(given);
    if (key.empty())
        return 2;
    // The name key is this program's own, so the rows are matched here, not in SQL. The
    // lock keeps servers from storing a row under the name between the look and the delete.
    std::string error;
    if (!db.exec(db.dialect().begin_write, &error)
        || (*db.dialect().lock_records && !db.exec(db.dialect().lock_records, &error)))
        return fail("cannot ban", error);
    auto give_up = [&](const std::string& reason) {
        db.roll_back();
        return fail("cannot ban", reason);
    };
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    SqlRows banned = db.run("INSERT INTO banned_names (name_key, name, banned_at) VALUES ($1, $2, $3) "
                            "ON CONFLICT DO NOTHING",
                            {key, given, now});
    if (!banned.ok)
        return give_up(banned.error);
    SqlRows rows = db.run("SELECT id, name FROM records");
    if (!rows.ok)
        return give_up(rows.error);
    std::int64_t removed = 0;
    for (std::size_t i = 0; i < rows.rows.size(); ++i) {
        if (name_key(stored_name_of(rows.text(i, 1))) != key)
            continue;
        SqlRows erased = db.run("DELETE FROM records WHERE id = $1", {rows.number(i, 0)});
        if (!erased.ok)
            return give_up(erased.error);
        removed += erased.changed;
    }
    if (!db.exec("COMMIT", &error))
        return give_up(error);
    std::printf("banned \"%s\"; removed %lld result%s\n", printable(given).c_str(), static_cast<long long>(removed),
                removed == 1 ? "" : "s");
    return 0;
}

} // namespace

int run_moderation(const Options& options, const std::string& db_path)
{
    if (options.command == Options::Command::CopyTo)
        return copy_store(db_path, options.copy_target);
    std::string error;
    // On PostgreSQL each statement is bounded by the database's statement time-out, which a
    // frozen database does not keep: the whole command gets this long.
    if (is_postgres_uri(db_path))
        arm_pg_watchdog(std::chrono::seconds(20), shown_database(db_path));
    std::unique_ptr<SqlConnection> db = open_sql(db_path, error);
    if (!db) {
        std::cerr << "fortaklya-records: " << shown_database(db_path) << ": " << error << "\n";
        return 1;
    }
    switch (options.command) {
    case Options::Command::List: return list(*db, options.list_count);
    case Options::Command::Remove: return remove(*db, options.remove_id);
    case Options::Command::BanName: return ban(*db, options.ban_name);
    case Options::Command::CopyTo:
    case Options::Command::Serve: break;
    }
    return 2;
}

} // namespace fortaklya::records
