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

namespace {

bool ranks_before(std::int64_t score_a, std::int64_t id_a, std::int64_t score_b, std::int64_t id_b)
{
    return score_a != score_b ? score_a > score_b : id_a < id_b;
}

} // namespace

std::unique_ptr<SqliteRecordStore> SqliteRecordStore::open(const std::string& path, TopChanged on_change,
                                                           std::string& error)
{
    std::unique_ptr<SqliteRecordStore> store(new SqliteRecordStore);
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
    if (!store->load_top(error) || !store->load_banned(error))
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
        store->on_change_(store->top_entries());
    store->writer_alive_at_ = std::chrono::steady_clock::now().time_since_epoch().count();
    store->writer_ = std::thread([s = store.get()] { s->run_writer(); });
    return store;
}

SqliteRecordStore::~SqliteRecordStore()
{
    close();
}

bool SqliteRecordStore::load_top(std::string& error)
{
    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT id, name, score FROM records WHERE shown ORDER BY score DESC, id LIMIT ?1", -1,
                           &select, nullptr)
        != SQLITE_OK) {
        error = sqlite3_errmsg(db_);
        return false;
    }
    sqlite3_bind_int64(select, 1, static_cast<sqlite3_int64>(kTopCount));
    top_.clear();
    int rc;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        auto text = reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
        int bytes = sqlite3_column_bytes(select, 1);
        std::string_view utf8(text ? text : "", static_cast<std::size_t>(bytes));
        // A name typed into the shell in another encoding is shown as windows-1251
        // rather than dropped.
        std::u16string name = decode_utf8(utf8).value_or(decode_cp1251(utf8));
        top_.push_back(
            Ranked{RecordEntry{std::move(name), sqlite3_column_int64(select, 2)}, sqlite3_column_int64(select, 0)});
    }
    sqlite3_finalize(select);
    if (rc != SQLITE_DONE) {
        error = sqlite3_errmsg(db_);
        return false;
    }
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
    if (version == seen_data_version_)
        return;
    seen_data_version_ = version;
    std::string error;
    std::vector<Ranked> before = top_;
    if (!load_top(error) || !load_banned(error)) {
        top_ = std::move(before);
        return;
    }
    if (on_change_)
        on_change_(top_entries());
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
        if (ok && merge_into_top(batch) && on_change_)
            on_change_(top_entries());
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
    auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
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

// The batch's ids are larger than any in the top ten, so a newcomer only enters by
// beating the tenth score, never by tying it.
bool SqliteRecordStore::merge_into_top(const std::vector<Pending>& batch)
{
    bool changed = false;
    for (const Pending& p : batch) {
        if (p.result.row < 0 || p.result.outranked)
            continue;
        // The game's old row leaves the ten; its new one beats it, so it takes the
        // freed place or a better one, and the ten stays full.
        if (p.result.replaced >= 0) {
            auto old =
                std::find_if(top_.begin(), top_.end(), [&](const Ranked& r) { return r.id == p.result.replaced; });
            if (old != top_.end()) {
                top_.erase(old);
                changed = true;
            }
        }
        const std::int64_t score = p.record.score;
        const std::int64_t row = p.result.row;
        if (top_.size() >= kTopCount && !ranks_before(score, row, top_.back().entry.score, top_.back().id))
            continue;
        auto at = std::find_if(top_.begin(), top_.end(),
                               [&](const Ranked& r) { return ranks_before(score, row, r.entry.score, r.id); });
        top_.insert(at, Ranked{RecordEntry{p.record.name, score}, row});
        if (top_.size() > kTopCount)
            top_.pop_back();
        changed = true;
    }
    return changed;
}

std::vector<RecordEntry> SqliteRecordStore::top_entries() const
{
    std::vector<RecordEntry> out;
    out.reserve(top_.size());
    for (const Ranked& r : top_)
        out.push_back(r.entry);
    return out;
}

} // namespace fortaklya::records
