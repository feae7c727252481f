/*
 * Brings a database's schema up to the last of a list of numbered migrations, all inside one write
 * transaction. run_migrations opens the transaction. run_pending takes the dialect's migration
 * lock if it has one, reads the highest version in schema_migrations, then runs and records each
 * later migration in list order. Any failure rolls the whole transaction back.
 */
#include "migrations.h"

#include <chrono>

#include "sql_connection.h"

namespace fortaklya::records {

namespace {

bool run_pending(SqlConnection& db, std::span<const Migration> migrations, std::string& error)
{
    // An empty lock statement, whose first character is zero, means the dialect takes no lock
    // here.
    if ((*db.dialect().lock_migrations && !db.exec(db.dialect().lock_migrations, &error))
        || !db.exec("CREATE TABLE IF NOT EXISTS schema_migrations ("
                    "version INTEGER PRIMARY KEY, applied_at BIGINT NOT NULL)",
                    &error))
        return false;
    // coalesce gives 0 on a fresh, empty table, so every migration runs.
    SqlRows applied = db.run("SELECT coalesce(max(version), 0) FROM schema_migrations");
    if (!applied.ok || applied.empty()) {
        error = applied.error;
        return false;
    }
    const std::int64_t version = applied.number(0, 0);
    // The last entry is taken as the newest, so the list must be in ascending order.
    const int newest = migrations.empty() ? 0 : migrations.back().version;
    if (version > newest) {
        error = "the database has schema version " + std::to_string(version)
                + ", made by a newer fortaklya-records; this one knows up to " + std::to_string(newest);
        return false;
    }
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    for (const Migration& m : migrations) {
        // With version 3 recorded and a list numbered 1 to 5, only 4 and 5 run.
        if (m.version <= version)
            continue;
        if (!db.exec(m.sql, &error)) {
            error = "migration " + std::to_string(m.version) + ": " + error;
            return false;
        }
        SqlRows recorded =
            db.run("INSERT INTO schema_migrations (version, applied_at) VALUES ($1, $2)", {m.version, now});
        if (!recorded.ok) {
            error = recorded.error;
            return false;
        }
    }
    return true;
}

} // namespace

bool run_migrations(SqlConnection& db, std::span<const Migration> migrations, std::string& error)
{
    if (!db.exec(db.dialect().begin_write, &error))
        return false;
    if (!run_pending(db, migrations, error) || !db.exec("COMMIT", &error)) {
        db.roll_back();
        return false;
    }
    return true;
}

} // namespace fortaklya::records
