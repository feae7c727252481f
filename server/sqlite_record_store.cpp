#include "sqlite_record_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>

#include "core/cp1251.h"
#include "core/records_file.h"
#include "publish.h"
#include "request_log.h"
#include "schema.h"

namespace fortaklya::records {

std::unique_ptr<SqliteRecordStore> SqliteRecordStore::open(const std::string& path, const ServerClock& clock,
                                                           TopChanged on_change, std::string& error)
{
    std::unique_ptr<SqliteRecordStore> store(new SqliteRecordStore(clock));
    store->on_change_ = std::move(on_change);
    int rc = sqlite3_open_v2(path.c_str(), &store->db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        error = store->db_ ? sqlite3_errmsg(store->db_) : sqlite3_errstr(rc);
        return nullptr;
    }
    // Someone may be reading or editing the file with the sqlite3 shell.
    sqlite3_busy_timeout(store->db_, 5000);

    sqlite3_stmt* mode = nullptr;
    std::string journal;
    if (sqlite3_prepare_v2(store->db_, "PRAGMA journal_mode=WAL", -1, &mode, nullptr) == SQLITE_OK
        && sqlite3_step(mode) == SQLITE_ROW)
        journal = reinterpret_cast<const char*>(sqlite3_column_text(mode, 0));
    sqlite3_finalize(mode);
    if (journal != "wal") {
        error = "cannot switch the database to WAL mode: " + std::string(sqlite3_errmsg(store->db_));
        return nullptr;
    }
    if (!sqlite_exec(store->db_, "PRAGMA synchronous=FULL", &error) || !migrate_schema(store->db_, error))
        return nullptr;
    store->sql_ = sqlite_sql(store->db_);
    if (!read_tens(*store->sql_, clock.now(), store->tens_, error) || !store->load_banned(error))
        return nullptr;
    if (sqlite3_open_v2(path.c_str(), &store->checkpoint_db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr)
        == SQLITE_OK) {
        sqlite3_busy_timeout(store->checkpoint_db_, 5000);
        sqlite_exec(store->checkpoint_db_, "PRAGMA synchronous=FULL");
        sqlite_exec(store->checkpoint_db_, "PRAGMA wal_autocheckpoint=0");
        sqlite_exec(store->db_, "PRAGMA wal_autocheckpoint=0");
        sqlite3_wal_hook(store->db_, &SqliteRecordStore::wal_grew, store.get());
        store->checkpointer_ = std::thread([s = store.get()] { s->run_checkpointer(); });
    } else {
        // Without a second connection the writer checkpoints as SQLite does by default.
        sqlite3_close(store->checkpoint_db_);
        store->checkpoint_db_ = nullptr;
    }
    store->seen_data_version_ = store->data_version();
    if (store->on_change_)
        store->on_change_(store->tens_);
    store->writer_alive_at_ = std::chrono::steady_clock::now().time_since_epoch().count();
    store->writer_ = std::thread([s = store.get()] { s->run_writer(); });
    return store;
}

SqliteRecordStore::~SqliteRecordStore()
{
    close();
}

bool SqliteRecordStore::reread_tens(std::string& error)
{
    Tens fresh;
    if (!read_tens(*sql_, clock_.now(), fresh, error))
        return false;
    if (fresh == tens_)
        return true;
    tens_ = std::move(fresh);
    if (on_change_)
        on_change_(tens_);
    return true;
}

bool SqliteRecordStore::load_banned(std::string& error)
{
    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT name_key FROM banned_names", -1, &select, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db_);
        return false;
    }
    std::unordered_set<std::string> banned;
    int rc;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        auto text = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        banned.emplace(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(select, 0)));
    }
    sqlite3_finalize(select);
    if (rc != SQLITE_DONE) {
        error = sqlite3_errmsg(db_);
        return false;
    }
    replace_banned(std::move(banned));
    return true;
}

// Changes only when another connection commits, so our own writes never trigger a reread.
std::int64_t SqliteRecordStore::data_version()
{
    sqlite3_stmt* st = nullptr;
    std::int64_t version = -1;
    if (sqlite3_prepare_v2(db_, "PRAGMA data_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        version = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return version;
}

void SqliteRecordStore::reread_after_outside_change()
{
    std::int64_t version = data_version();
    // A new day (and so perhaps a new week) empties a period's ten without a change.
    if (version == seen_data_version_ && day_start(clock_.now()) == tens_.day)
        return;
    seen_data_version_ = version;
    std::string error;
    reread_tens(error);
    load_banned(error);
}

void SqliteRecordStore::submit(Record record, std::string, Done done)
{
    {
        std::lock_guard lock(mutex_);
        if (!closing_) {
            queue_.push_back(Pending{std::move(record), std::move(done), {}});
            done = nullptr;
        }
    }
    if (done) {
        done(Outcome::Failed);
        return;
    }
    wake_.notify_one();
}

int SqliteRecordStore::wal_grew(void* self_ptr, sqlite3*, const char*, int pages)
{
    auto* self = static_cast<SqliteRecordStore*>(self_ptr);
    if (pages >= 1000) {
        std::lock_guard lock(self->checkpoint_mutex_);
        self->checkpoint_due_ = true;
        self->checkpoint_wake_.notify_one();
    }
    return SQLITE_OK;
}

void SqliteRecordStore::run_checkpointer()
{
    for (;;) {
        {
            std::unique_lock lock(checkpoint_mutex_);
            checkpoint_wake_.wait(lock, [&] { return checkpoint_due_ || checkpoint_stop_; });
            if (checkpoint_stop_)
                return;
            checkpoint_due_ = false;
        }
        // PASSIVE never blocks the writer; the next commit after a complete one starts
        // the log over from its beginning, so it stays small.
        sqlite3_wal_checkpoint_v2(checkpoint_db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
}

void SqliteRecordStore::close()
{
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    wake_.notify_one();
    if (writer_.joinable())
        writer_.join();
    {
        std::lock_guard lock(checkpoint_mutex_);
        checkpoint_stop_ = true;
    }
    checkpoint_wake_.notify_one();
    if (checkpointer_.joinable())
        checkpointer_.join();
    if (checkpoint_db_) {
        sqlite3_close(checkpoint_db_);
        checkpoint_db_ = nullptr;
    }
    sql_.reset();
    if (db_) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

bool SqliteRecordStore::healthy() const
{
    // Answering within a second, give or take the quarter second the writer may sleep, and
    // able to store: a full disk fails every commit while the writer goes round briskly.
    const auto alive_at = std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(writer_alive_at_));
    return !writes_failing_ && std::chrono::steady_clock::now() - alive_at < std::chrono::milliseconds(1250);
}

// After a failed commit, whether the database takes a write again: a commit that writes
// the header page and changes nothing, so space freed on the disk shows without a save.
bool SqliteRecordStore::write_works()
{
    sqlite3_stmt* read = nullptr;
    std::int64_t version = 0;
    if (sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &read, nullptr) == SQLITE_OK
        && sqlite3_step(read) == SQLITE_ROW)
        version = sqlite3_column_int64(read, 0);
    sqlite3_finalize(read);
    if (!sqlite_exec(db_, "BEGIN IMMEDIATE"))
        return false;
    const std::string same = "PRAGMA user_version = " + std::to_string(version);
    if (!sqlite_exec(db_, same.c_str()) || !sqlite_exec(db_, "COMMIT")) {
        if (!sqlite3_get_autocommit(db_))
            sqlite_exec(db_, "ROLLBACK");
        return false;
    }
    return true;
}

void SqliteRecordStore::run_writer()
{
    std::vector<Pending> batch;
    auto next_write_try = std::chrono::steady_clock::now();
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            // A moderator's change shows within a second: look at least four times a second.
            wake_.wait_for(lock, std::chrono::milliseconds(250), [&] { return !queue_.empty() || closing_; });
            if (queue_.empty() && closing_)
                return;
            batch.swap(queue_);
        }
        reread_after_outside_change();
        writer_alive_at_ = std::chrono::steady_clock::now().time_since_epoch().count();
        if (batch.empty()) {
            const auto now = std::chrono::steady_clock::now();
            if (writes_failing_ && now >= next_write_try) {
                writes_failing_ = !write_works();
                next_write_try = now + std::chrono::seconds(1);
            }
            continue;
        }
        bool ok = commit(batch);
        if (ok)
            for (const Pending& p : batch)
                log_if_reused(p.record, p.result);
        if (ok != !writes_failing_)
            log_line(ok ? "the database takes writes again"
                        : "the database refuses writes: " + std::string(sqlite3_errmsg(db_)));
        writes_failing_ = !ok;
        next_write_try = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        std::string error;
        if (ok && std::any_of(batch.begin(), batch.end(), [&](const Pending& p) {
                return may_change(tens_, p.result, p.record.score);
            }))
            reread_tens(error);
        for (Pending& p : batch)
            if (p.done)
                p.done(outcome(ok, p.result));
        batch.clear();
    }
}

// One server writes the file (BEGIN IMMEDIATE), so nothing races the rules' reads; the
// unique index on the rows in sight of a game and name is the last guard against a second.
// An id or a game's row stored earlier in the same batch counts.
bool SqliteRecordStore::commit(std::vector<Pending>& batch)
{
    const std::int64_t now = clock_.now();
    auto forget_outcomes = [&batch] {
        for (Pending& p : batch)
            p.result.forget();
    };
    forget_outcomes();
    if (!sqlite_exec(db_, sql_->dialect().begin_write))
        return false;
    for (Pending& p : batch) {
        std::string error;
        if (store_save(*sql_, p.record, {}, now, p.result, error) != SaveStep::Ok) {
            sqlite_exec(db_, "ROLLBACK");
            forget_outcomes();
            return false;
        }
    }
    if (!sqlite_exec(db_, "COMMIT")) {
        // A failed COMMIT may leave the transaction open; make sure nothing half-done stays.
        if (!sqlite3_get_autocommit(db_))
            sqlite_exec(db_, "ROLLBACK");
        forget_outcomes();
        return false;
    }
    return true;
}

} // namespace fortaklya::records
