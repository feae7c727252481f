#pragma once
// Where accepted results are kept, and the top ten kept beside them in memory: SQLite in
// a file (one server per database) or PostgreSQL (several servers on one database).
//
// A game keeps one row in sight per name it was won under: its best bank. Every save is
// stored; one of a game that already shows an equal or higher bank under that name is kept
// out of sight, and a higher one takes the game's place, keeping the earlier out of sight.
// A save is reported back only once its transaction has committed.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/record.h"
#include "core/record_line.h"
#include "server_clock.h"
#include "store_rules.h"

namespace fortaklya::records {

class RecordStore {
public:
    // Called with the new tens (store_rules.h): once while opening, then from the store's
    // own threads whenever one changes (also when another server or a moderator changed
    // it, or a day or a week began).
    using TopChanged = std::function<void(const Tens&)>;

    enum class Outcome {
        Stored,      // committed now
        AlreadyHeld, // its id (or, without an id, its line lately) was stored before: nothing stored
        Outranked,   // its game holds an equal or higher bank under its name: stored out of sight
        Failed,      // the transaction failed, the database is away, or the store is closed
    };
    // Called on one of the store's threads once the entry's transaction has ended.
    using Done = std::function<void(Outcome)>;
    // What a save's transaction tells its sender.
    static Outcome outcome(bool committed, const SaveResult& result)
    {
        return !committed         ? Outcome::Failed
               : result.outranked ? Outcome::Outranked
               : result.row >= 0  ? Outcome::Stored
                                  : Outcome::AlreadyHeld;
    }

    virtual ~RecordStore() = default;

    // The record's ids: 32 lower-case hex digits each, or empty. A record with an id is
    // stored only when no record with that id and its line ever was, also within one batch
    // (an id stored with another line keeps this one under reused_id_key); one with a game
    // id is shown only when it beats the bank that game shows under the same name, whose row
    // it then keeps out of sight. Another name's row of the game is never touched.
    // repeat_key (saves without an id): names the sender and the line; a store shared by
    // several servers remembers it for the repeat window, so a resend handed to another
    // server is stored once. A store with one server (SQLite) leaves that to the server.
    virtual void submit(Record record, std::string repeat_key, Done done) = 0;

    // Whether a name was banned by a moderator; any thread.
    bool is_banned(std::u16string_view name) const;

    // Whether the bans and the top ten have been read once: until then saves are refused
    // (a banned name would pass) and there is no records file to serve. Any thread.
    virtual bool ready() const { return true; }

    // Whether the database has lately answered within a second (what /health reports);
    // any thread.
    virtual bool healthy() const = 0;

    // Commits what is queued, refuses what comes later, and closes the database.
    virtual void close() = 0;

protected:
    // The bans as the store last read them: name_key()s.
    void replace_banned(std::unordered_set<std::string> name_keys);

private:
    mutable std::mutex banned_mutex_;
    std::shared_ptr<const std::unordered_set<std::string>> banned_;
};

// A PostgreSQL connection URI (postgresql://, postgres://) opens PostgreSQL; anything
// else is a SQLite file. nullptr and a reason (never holding a password) on failure.
// Results are stamped with the clock's time, and the periods counted by it.
std::unique_ptr<RecordStore> open_record_store(const std::string& database, const ServerClock& clock,
                                               RecordStore::TopChanged on_change, std::string& error);

} // namespace fortaklya::records
