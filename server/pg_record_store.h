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
// commands.
//
// Nothing waits for the database without a deadline: a save waits at most five seconds for
// a connection that works and its commit, whatever the database does (stopped, frozen,
// slow, out of connection slots); a statement that runs past its time is cancelled and its
// connection dropped. A connection that could not be opened, or was dropped, is opened again
// with growing pauses, and saves go meanwhile to those that work. Idle connections are tried
// every second; healthy() reports whether a writer's connection has lately answered.
#include <memory>
#include <string>

#include "record_store.h"

namespace fortaklya::records {

// nullptr and a reason when the database cannot be reached or set up.
std::unique_ptr<RecordStore> open_postgres_store(const std::string& uri, const ServerClock& clock,
                                                 RecordStore::TopChanged on_change, std::string& error);

} // namespace fortaklya::records
