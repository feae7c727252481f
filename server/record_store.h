#pragma once
// Accepted results in SQLite, and the top ten kept beside them in memory.
//
// A game keeps one row: its best bank. A save of a game that already holds an equal or
// higher bank stores nothing (but its id); a higher one takes the place of the game's row.
//
// One writer thread owns the connection. Request threads queue their entries; the writer
// commits everything queued in one transaction (WAL, synchronous=FULL) and only then
// reports back, so an acknowledged result is on disk and a burst of players costs one
// fsync rather than one each. The writer also notices when someone else (a moderator)
// changed the database and reads the top ten and the banned names again.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

#include "core/record_line.h"

struct sqlite3;
struct sqlite3_stmt;

namespace fortaklya::records {

class RecordStore {
public:
    // Called on the writer thread (and once from open) with the new top ten, best first.
    using TopChanged = std::function<void(const std::vector<RecordEntry>&)>;

    // nullptr and a reason when the database cannot be opened or set up.
    static std::unique_ptr<RecordStore> open(const std::string& path, TopChanged on_change,
                                             std::string& error);
    ~RecordStore();
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    enum class Outcome {
        Stored,      // committed now
        AlreadyHeld, // its id was stored before (perhaps removed since): nothing stored
        Outranked,   // its game holds an equal or higher bank: only its id was stored
        Failed,      // the transaction failed, or the store is closed
    };
    // Called on the writer thread once the entry's transaction has ended.
    using Done = std::function<void(Outcome)>;
    // id and game: 32 lower-case hex digits, or empty. An entry with an id is stored only
    // when no entry with that id ever was, also within one batch; an entry with a game
    // only when it beats the bank that game holds, whose row it then replaces.
    void submit(RecordEntry entry, std::string id, std::string game, Done done);

    // Whether a name was banned by a moderator; any thread.
    bool is_banned(std::u16string_view name) const;

    // Commits what is queued, refuses what comes later, and closes the database.
    void close();

private:
    struct Ranked {
        RecordEntry entry;
        std::int64_t id;
    };
    struct Pending {
        RecordEntry entry;
        std::string id;
        std::string game;
        Done done;
        std::int64_t row = -1;      // in records once committed; -1 when nothing was stored
        std::int64_t replaced = -1; // the game's row it took the place of, if any
        bool outranked = false;     // its game's row held an equal or higher bank
    };

    RecordStore() = default;
    void run_checkpointer();
    static int wal_grew(void* self, sqlite3* db, const char* name, int pages);
    bool load_top(std::string& error);
    bool load_banned(std::string& error);
    std::int64_t data_version();
    void reread_after_outside_change();
    void run_writer();
    bool commit(std::vector<Pending>& batch);
    bool store_one(Pending& p, std::int64_t now);
    bool merge_into_top(const std::vector<Pending>& batch);
    std::vector<RecordEntry> top_entries() const;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    sqlite3_stmt* id_known_ = nullptr;
    sqlite3_stmt* keep_id_ = nullptr;
    sqlite3_stmt* game_row_ = nullptr;
    sqlite3_stmt* drop_row_ = nullptr;
    TopChanged on_change_;
    std::vector<Ranked> top_; // writer thread only, after open

    std::int64_t seen_data_version_ = -1;

    mutable std::mutex banned_mutex_;
    std::shared_ptr<const std::unordered_set<std::string>> banned_; // name_key()s

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Pending> queue_;
    bool closing_ = false;
    std::thread writer_;

    // Checkpoints run on a connection of their own, so no commit waits for one.
    sqlite3* checkpoint_db_ = nullptr;
    std::mutex checkpoint_mutex_;
    std::condition_variable checkpoint_wake_;
    bool checkpoint_due_ = false;
    bool checkpoint_stop_ = false;
    std::thread checkpointer_;
};

} // namespace fortaklya::records
