#pragma once
// Accepted results in SQLite, and the top ten kept beside them in memory.
//
// One writer thread owns the connection. Request threads queue their entries; the writer
// commits everything queued in one transaction (WAL, synchronous=FULL) and only then
// reports back, so an acknowledged result is on disk and a burst of players costs one
// fsync rather than one each. The writer also notices when someone else (a moderator)
// changed the database and reads the top ten and the banned names again.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/record_line.h"
#include "record_store.h"
#include "sql_connection.h"
#include "store_rules.h"

struct sqlite3;
struct sqlite3_stmt;

namespace fortaklya::records {

class SqliteRecordStore final : public RecordStore {
public:
    // nullptr and a reason when the database cannot be opened or set up.
    static std::unique_ptr<SqliteRecordStore> open(const std::string& path, const ServerClock& clock,
                                                   TopChanged on_change, std::string& error);
    ~SqliteRecordStore() override;
    SqliteRecordStore(const SqliteRecordStore&) = delete;
    SqliteRecordStore& operator=(const SqliteRecordStore&) = delete;

    // One server owns the file, so its own memory of recent lines is the whole truth:
    // repeat_key is not kept here.
    void submit(Record record, std::string repeat_key, Done done) override;
    bool healthy() const override;
    void close() override;

private:
    struct Pending {
        Record record;
        Done done;
        SaveResult result;
    };

    explicit SqliteRecordStore(const ServerClock& clock) : clock_(clock) {}
    void run_checkpointer();
    static int wal_grew(void* self, sqlite3* db, const char* name, int pages);
    // Reads the tens again; tells on_change_ when they changed.
    bool reread_tens(std::string& error);
    bool load_banned(std::string& error);
    std::int64_t data_version();
    void reread_after_outside_change();
    void run_writer();
    bool commit(std::vector<Pending>& batch);
    bool write_works();

    sqlite3* db_ = nullptr;
    std::unique_ptr<SqlConnection> sql_; // on db_, for the storing rules
    const ServerClock& clock_;
    TopChanged on_change_;
    Tens tens_; // writer thread only, after open

    std::int64_t seen_data_version_ = -1;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Pending> queue_;
    bool closing_ = false;
    std::thread writer_;
    // When the writer last came round its loop (it does at least four times a second
    // unless a commit or a read hangs).
    std::atomic<std::int64_t> writer_alive_at_{0};
    // The last commit failed (a full disk, a read-only file) and no write has worked since.
    std::atomic<bool> writes_failing_{false};

    // Checkpoints run on a connection of their own, so no commit waits for one.
    sqlite3* checkpoint_db_ = nullptr;
    std::mutex checkpoint_mutex_;
    std::condition_variable checkpoint_wake_;
    bool checkpoint_due_ = false;
    bool checkpoint_stop_ = false;
    std::thread checkpointer_;
};

} // namespace fortaklya::records
