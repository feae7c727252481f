#pragma once
// Accepted results in SQLite, and the top ten kept beside them in memory.
//
// One writer thread owns the connection. Request threads queue their entries and wait;
// the writer commits everything queued in one transaction (WAL, synchronous=FULL) and
// only then wakes them, so an acknowledged result is on disk and a burst of players
// costs one fsync rather than one each.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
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

    // Blocks until the entry is committed (true) or its transaction failed (false).
    bool submit(RecordEntry entry);

    // Commits what is queued, refuses what comes later, and closes the database.
    void close();

private:
    struct Ranked {
        RecordEntry entry;
        std::int64_t id;
    };
    struct Pending {
        RecordEntry entry;
        std::promise<bool> done;
    };

    RecordStore() = default;
    bool load_top(std::string& error);
    void run_writer();
    bool commit(std::vector<Pending>& batch, std::vector<std::int64_t>& ids);
    bool merge_into_top(const std::vector<Pending>& batch, const std::vector<std::int64_t>& ids);
    std::vector<RecordEntry> top_entries() const;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    TopChanged on_change_;
    std::vector<Ranked> top_; // writer thread only, after open

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Pending> queue_;
    bool closing_ = false;
    std::thread writer_;
};

} // namespace fortaklya::records
