#pragma once
// Numbered migrations, run the same way on SQLite (schema.cpp) and PostgreSQL
// (pg_database.cpp): schema_migrations records which ones a database has had.
#include <span>
#include <string>

namespace fortaklya::records {

class SqlConnection;

struct Migration {
    int version;
    const char* sql;
};

// Whether a list is numbered 1, 2, 3... in order (for a static_assert beside it).
constexpr bool numbered_without_gaps(std::span<const Migration> migrations)
{
    int expected = 0;
    for (const Migration& m : migrations)
        if (m.version != ++expected)
            return false;
    return true;
}

// Runs the migrations the database has not had, in order, in one transaction: the first
// of several servers or commands starting at once does it and the others wait. False and
// a reason when a migration fails or the database was made by a newer server (whose
// tables this one could misread).
bool run_migrations(SqlConnection& db, std::span<const Migration> migrations, std::string& error);

} // namespace fortaklya::records
