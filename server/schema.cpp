#include "schema.h"

#include <sqlite3.h>

#include <string_view>

#include "core/cp1251.h"
#include "publish.h"

namespace fortaklya::records {

namespace {

struct Migration {
    int version;
    const char* sql;
};

// Append only: a migration that has shipped never changes, since databases out there
// have run it. Each runs once, in order, inside the transaction that records it.
constexpr Migration kMigrations[] = {
    // The tables as the first servers made them (a database from one of them adopts
    // this as it is). AUTOINCREMENT keeps ids growing even after a moderator deletes
    // the newest rows, and the id is what breaks ties: the earlier result ranks first.
    {1, R"sql(
CREATE TABLE IF NOT EXISTS records (
  id          INTEGER PRIMARY KEY AUTOINCREMENT,
  name        TEXT    NOT NULL,
  score       INTEGER NOT NULL CHECK (score > 0),
  accepted_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS records_rank ON records (score DESC, id);
CREATE TABLE IF NOT EXISTS banned_names (
  name_key  TEXT    PRIMARY KEY,
  name      TEXT    NOT NULL,
  banned_at INTEGER NOT NULL
);
)sql"},
    // The id the game gave each stored record, kept when the record is removed, so a
    // resend of a removed record stays out.
    {2, R"sql(
CREATE TABLE record_ids (
  id        TEXT    PRIMARY KEY,
  record_id INTEGER NOT NULL,
  stored_at INTEGER NOT NULL
) WITHOUT ROWID;
)sql"},
    // The game a record was won in, when the client says.
    {3, R"sql(
ALTER TABLE records ADD COLUMN game TEXT;
)sql"},
    // Bans compare look-alike Latin letters as the Cyrillic ones now; two bans that
    // became one key keep one row.
    {4, R"sql(
UPDATE OR REPLACE banned_names SET name_key = name_key(name);
)sql"},
    // One row per game: its best bank (the earliest among equals). The index makes a
    // second row of a game fail its transaction, whichever server writes it.
    {5, R"sql(
DELETE FROM records
 WHERE game IS NOT NULL
   AND EXISTS (SELECT 1 FROM records AS better
                WHERE better.game = records.game
                  AND (better.score > records.score
                       OR (better.score = records.score AND better.id < records.id)));
CREATE UNIQUE INDEX records_one_per_game ON records (game) WHERE game IS NOT NULL;
)sql"},
    // A game's row belongs to the name it was won under, and a save deletes nothing: a
    // game shows one row per name (its best bank), the others are kept out of sight, and
    // deleting the row in sight (--remove, or by hand) brings the best of them back.
    {6, R"sql(
ALTER TABLE records ADD COLUMN shown INTEGER NOT NULL DEFAULT 1;
DROP INDEX records_one_per_game;
CREATE UNIQUE INDEX records_one_shown_per_game ON records (game, name) WHERE game IS NOT NULL AND shown;
DROP INDEX IF EXISTS records_rank;
CREATE INDEX records_rank ON records (score DESC, id) WHERE shown;
CREATE INDEX records_by_game ON records (game, name) WHERE game IS NOT NULL;
CREATE TRIGGER records_show_next AFTER DELETE ON records
  WHEN OLD.shown AND OLD.game IS NOT NULL
BEGIN
  UPDATE records SET shown = 1
   WHERE id = (SELECT id FROM records
                WHERE game = OLD.game AND name = OLD.name AND NOT shown
                ORDER BY score DESC, id LIMIT 1);
END;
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

std::u16string stored_name(sqlite3_value* value)
{
    auto text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    std::string_view bytes(text ? text : "", static_cast<std::size_t>(sqlite3_value_bytes(value)));
    return decode_utf8(bytes).value_or(decode_cp1251(bytes));
}

void sql_name_key(sqlite3_context* context, int, sqlite3_value** args)
{
    std::string key = name_key(stored_name(args[0]));
    sqlite3_result_text(context, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

bool exec(sqlite3* db, const char* sql, std::string& error)
{
    char* message = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK)
        error = message ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    return rc == SQLITE_OK;
}

bool applied_version(sqlite3* db, int& version, std::string& error)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT coalesce(max(version), 0) FROM schema_migrations", -1, &st, nullptr) != SQLITE_OK
        || sqlite3_step(st) != SQLITE_ROW) {
        error = sqlite3_errmsg(db);
        sqlite3_finalize(st);
        return false;
    }
    version = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return true;
}

bool record_applied(sqlite3* db, int version, std::string& error)
{
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_prepare_v2(db,
                                 "INSERT INTO schema_migrations (version, applied_at) "
                                 "VALUES (?1, strftime('%s','now'))",
                                 -1, &st, nullptr)
                  == SQLITE_OK
              && sqlite3_bind_int(st, 1, version) == SQLITE_OK && sqlite3_step(st) == SQLITE_DONE;
    if (!ok)
        error = sqlite3_errmsg(db);
    sqlite3_finalize(st);
    return ok;
}

bool run_pending(sqlite3* db, std::string& error)
{
    if (!exec(db,
              "CREATE TABLE IF NOT EXISTS schema_migrations ("
              "version INTEGER PRIMARY KEY, applied_at INTEGER NOT NULL)",
              error))
        return false;
    int version = 0;
    if (!applied_version(db, version, error))
        return false;
    if (version > newest_schema_version()) {
        error = "the database has schema version " + std::to_string(version)
                + ", made by a newer fortaklya-records; this one knows up to "
                + std::to_string(newest_schema_version());
        return false;
    }
    for (const Migration& m : kMigrations) {
        if (m.version <= version)
            continue;
        if (!exec(db, m.sql, error)) {
            error = "migration " + std::to_string(m.version) + ": " + error;
            return false;
        }
        if (!record_applied(db, m.version, error))
            return false;
    }
    return true;
}

} // namespace

int newest_schema_version()
{
    return std::end(kMigrations)[-1].version;
}

bool migrate_schema(sqlite3* db, std::string& error)
{
    if (sqlite3_create_function(db, "name_key", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, &sql_name_key, nullptr,
                                nullptr)
        != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        return false;
    }
    // IMMEDIATE: a moderator's command and the server starting at once must not both
    // run the same migration.
    if (!exec(db, "BEGIN IMMEDIATE", error))
        return false;
    if (!run_pending(db, error) || !exec(db, "COMMIT", error)) {
        if (!sqlite3_get_autocommit(db)) {
            std::string ignored;
            exec(db, "ROLLBACK", ignored);
        }
        return false;
    }
    return true;
}

} // namespace fortaklya::records
