#pragma once
// --copy-to: a whole store (SQLite or PostgreSQL) copied into an empty one of either kind,
// so an operator can move to PostgreSQL and back without losing a result, an id or a ban.
#include <string>

namespace fortaklya::records {

// Copies every result (its id, game and whether it is in sight), every kept record id and
// every banned name from source into target, in one transaction on the target, and
// prints what it copied. A target that holds anything already is refused and left as it
// was. source: what --db named (resolved); target: a SQLite path or folder, or a URI.
// Returns the exit code: 0, or 1 with a reason on standard error.
int copy_store(const std::string& source, const std::string& target);

} // namespace fortaklya::records
