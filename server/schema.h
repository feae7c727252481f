#pragma once
// The database's tables. They change only through the numbered migrations in
// schema.cpp; schema_migrations records which ones a database has had.
#include <string>

struct sqlite3;

namespace fortaklya::records {

// Brings the database up to the newest schema this program knows, in one transaction,
// and gives the connection the SQL function name_key(name) the migrations and the
// moderator's commands use. False and a reason when a migration fails or the database
// was made by a newer server (whose tables this one could misread).
bool migrate_schema(sqlite3* db, std::string& error);

// The newest migration this program knows.
int newest_schema_version();

} // namespace fortaklya::records
