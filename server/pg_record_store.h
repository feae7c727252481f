#pragma once
// Accepted results in PostgreSQL, shared by several servers, and the top ten kept beside
// them in memory.
//
// A few writer threads, each with its own connection (the pool), take what request threads
// queue and commit it in one transaction each, then report back. Every rule that decides
// whether a save is stored (its id, its game's row, the duplicate window of saves without
// an id) is decided by the database, entry by entry, so a resend handed to another server
// is still stored once and a race with another server never fails the rest of a batch.
// A listener connection hears every change (triggers NOTIFY) and reads the top ten and the
// bans again, so each server's records.dat follows the others' saves and a moderator's
// commands. A connection that breaks is dropped; the next batch connects anew, and until
// the database answers again saves fail (503) at once rather than wait.
#include <memory>
#include <string>

#include "record_store.h"

namespace fortaklya::records {

// nullptr and a reason when the database cannot be reached or set up.
std::unique_ptr<RecordStore> open_postgres_store(const std::string& uri, RecordStore::TopChanged on_change,
                                                 std::string& error);

} // namespace fortaklya::records
