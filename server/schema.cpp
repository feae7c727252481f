#include "schema.h"

#include <sqlite3.h>

#include <string_view>

#include "core/cp1251.h"
#include "migrations.h"
#include "publish.h"
#include "sql_connection.h"

namespace fortaklya::records {

namespace {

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
    // The tens of the day and of the week read the rows stored since their start (by the
    // server's clock, which has stamped every result since the first version).
    {7, R"sql(
CREATE INDEX records_by_time ON records (accepted_at);
)sql"},
};

static_assert(numbered_without_gaps(kMigrations), "migrations are numbered 1, 2, 3... in order");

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
    // In one write transaction: a moderator's command and the server starting at once
    // must not both run the same migration.
    return run_migrations(*sqlite_sql(db), kMigrations, error);
}

} // namespace fortaklya::records
