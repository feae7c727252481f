#pragma once
// What --db names: a PostgreSQL connection URI or a SQLite file, and how to show it.
#include <string>
#include <string_view>

namespace fortaklya::records {

// postgresql://... or postgres://... (any case of the scheme, as libpq takes it).
bool is_postgres_uri(std::string_view database);

// Whether the URI carries a password (user:password@ or a password= parameter).
bool uri_has_password(std::string_view uri);

// The database as it may appear in a log line: a URI's password replaced by ***.
std::string shown_database(std::string_view database);

} // namespace fortaklya::records
