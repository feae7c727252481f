#pragma once
// The moderator's commands: list, remove and ban on the database (a SQLite file or
// PostgreSQL), while servers may be running on it (they notice the change and republish
// within a second).
#include <string>

#include "options.h"

namespace fortaklya::records {

// Runs options.command on db_path; prints to standard output, reasons to standard
// error. Returns the exit code.
int run_moderation(const Options& options, const std::string& db_path);

} // namespace fortaklya::records
