#pragma once
// The rules that decide how a save is stored, written once for SQLite and PostgreSQL
// (sql_connection.h names what differs between them).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/record.h"
#include "recent_submissions.h"
#include "tens.h"

namespace fortaklya::records {

class SqlConnection;

// What storing one save did.
struct SaveResult {
    std::int64_t row = -1;      // in records once committed; -1 when nothing was stored
    std::int64_t replaced = -1; // the game's row it took the place of, if any
    bool outranked = false;     // its game showed an equal or higher bank: stored out of sight
    bool reused = false;        // its id was stored before with another line: kept under reused_id_key
    void forget() { *this = SaveResult{}; }
};

enum class SaveStep {
    Ok,    // done (result says what was stored, if anything)
    Retry, // lost a race with another server: run the transaction again
    Failed
};

// Stores one save inside the caller's write transaction (dialect().begin_write), at now
// (seconds since the epoch):
// - a save whose repeat_key (saves without an id, on a store several servers share) was
//   claimed within kRepeatWindow stores nothing, nor does one whose id was ever stored
//   with its line (or with a record removed since); an id stored with another line was
//   sent first by someone else, and this line is kept under reused_id_key(), so that its
//   resends are known by it too;
// - a save with a game is judged against the row that game shows under its name: an
//   equal or higher bank there keeps the save out of sight, a lower one is kept out of
//   sight in its favour. Another name's row of the game is never touched.
// Every check takes its answer and its lock at once, so a race with another server waits
// for it and then reads what it committed. error holds the database's reason on Failed.
SaveStep store_save(SqlConnection& db, const Record& record, const std::string& repeat_key, std::int64_t now,
                    SaveResult& result, std::string& error);

// The id a save is kept under when its id was stored before with another line (the id
// travels in the clear, so someone else may have sent it first): the id and this save's
// line, so that its resends are known by it and every other line gets one of its own.
std::string reused_id_key(std::string_view id, std::string_view name_utf8, std::int64_t score);

// Logs a committed save that was kept under reused_id_key.
void log_if_reused(const Record& record, const SaveResult& result);

// Reads the three tens as they stand at now. Within a period a game keeps one row per
// name, its best there (the earliest among equals), whether or not that row is in sight
// of all time: a game whose best bank was won yesterday shows today's best today.
bool read_tens(SqlConnection& db, std::int64_t now, Tens& tens, std::string& error);

// Whether a stored save could change any of the tens (then they are read again).
bool may_change(const Tens& tens, const SaveResult& result, std::int64_t score);

// Forgets claimed lines older than the window (PostgreSQL's shared memory of them).
bool forget_old_lines(SqlConnection& db, std::int64_t now, std::string& error);

} // namespace fortaklya::records
