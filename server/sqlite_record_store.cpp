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

bool exec(sqlite3* db, const char* sql, std::string* error = nullptr)
{
    char* message = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK && error)
        *error = message ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    return rc == SQLITE_OK;
}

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
    if (!exec(store->db_, "PRAGMA synchronous=FULL", &error) || !migrate_schema(store->db_, error))
        return nullptr;
    for (auto [statement, sql] :
         {std::pair{&store->insert_, "INSERT INTO records (name, score, accepted_at, game, shown) "
                                     "VALUES (?1, ?2, ?3, ?4, ?5)"},
          // The line the id was stored with; NULLs when its record was removed since.
          std::pair{&store->id_known_, "SELECT r.name, r.score FROM record_ids i LEFT JOIN records r "
                                       "ON r.id = i.record_id WHERE i.id = ?1"},
          std::pair{&store->keep_id_, "INSERT INTO record_ids (id, record_id, stored_at) VALUES (?1, ?2, ?3)"},
          std::pair{&store->game_row_, "SELECT id, score FROM records WHERE game = ?1 AND name = ?2 AND shown"},
          std::pair{&store->hide_row_, "UPDATE records SET shown = 0 WHERE id = ?1"}}) {
        if (sqlite3_prepare_v2(store->db_, sql, -1, statement, nullptr) != SQLITE_OK) {
            error = sqlite3_errmsg(store->db_);
            return nullptr;
        }
    }
    if (!store->load_top(error) || !store->load_banned(error))
        return nullptr;
    if (sqlite3_open_v2(path.c_str(), &store->checkpoint_db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr)
        == SQLITE_OK) {
        sqlite3_busy_timeout(store->checkpoint_db_, 5000);
        exec(store->checkpoint_db_, "PRAGMA synchronous=FULL");
        exec(store->checkpoint_db_, "PRAGMA wal_autocheckpoint=0");
        exec(store->db_, "PRAGMA wal_autocheckpoint=0");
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

void SqliteRecordStore::submit(RecordEntry entry, std::string id, std::string game, std::string, Done done)
{
    {
        std::lock_guard lock(mutex_);
        if (!closing_) {
            queue_.push_back(Pending{std::move(entry), std::move(id), std::move(game), std::move(done)});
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
    for (sqlite3_stmt** statement : {&insert_, &id_known_, &keep_id_, &game_row_, &hide_row_}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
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
    if (!exec(db_, "BEGIN IMMEDIATE"))
        return false;
    const std::string same = "PRAGMA user_version = " + std::to_string(version);
    if (!exec(db_, same.c_str()) || !exec(db_, "COMMIT")) {
        if (!sqlite3_get_autocommit(db_))
            exec(db_, "ROLLBACK");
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
                if (p.reused && p.row >= 0)
                    log_line("record id " + p.id + " was stored before with another line; this save is #"
                             + std::to_string(p.row) + ", kept under a key of its own");
        if (ok != !writes_failing_)
            log_line(ok ? "the database takes writes again"
                        : "the database refuses writes: " + std::string(sqlite3_errmsg(db_)));
        writes_failing_ = !ok;
        next_write_try = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        if (ok && merge_into_top(batch) && on_change_)
            on_change_(top_entries());
        for (Pending& p : batch)
            if (p.done)
                p.done(!ok           ? Outcome::Failed
                       : p.outranked ? Outcome::Outranked
                       : p.row >= 0  ? Outcome::Stored
                                     : Outcome::AlreadyHeld);
        batch.clear();
    }
}

bool SqliteRecordStore::commit(std::vector<Pending>& batch)
{
    auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    auto forget_outcomes = [&batch] {
        for (Pending& p : batch) {
            p.row = -1;
            p.replaced = -1;
            p.outranked = false;
        }
    };
    forget_outcomes();
    if (!exec(db_, "BEGIN IMMEDIATE"))
        return false;
    for (Pending& p : batch) {
        if (!store_one(p, now)) {
            exec(db_, "ROLLBACK");
            forget_outcomes();
            return false;
        }
    }
    if (!exec(db_, "COMMIT")) {
        // A failed COMMIT may leave the transaction open; make sure nothing half-done stays.
        if (!sqlite3_get_autocommit(db_))
            exec(db_, "ROLLBACK");
        forget_outcomes();
        return false;
    }
    return true;
}

// Inside the batch's transaction, so an id or a game's row stored earlier in the same
// batch counts, and the id and its record are committed together or not at all. One
// server writes the file (BEGIN IMMEDIATE), so nothing races these reads; the unique index
// on the rows in sight of a game and name is the last guard against a second one.
bool SqliteRecordStore::store_one(Pending& p, std::int64_t now)
{
    // An empty id or game is NULL.
    auto bind_text = [](sqlite3_stmt* st, int at, const std::string& text) {
        if (text.empty())
            sqlite3_bind_null(st, at);
        else
            sqlite3_bind_text(st, at, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    };
    const std::string name = encode_utf8(p.entry.name);
    p.key = p.id;
    p.reused = false;
    // Known by its id, with the same line or one since removed: stored before. Known with
    // another line: someone else sent the id first, and this line is kept under a key of
    // its own (looked up the same way, so its resends are known too).
    while (!p.key.empty()) {
        bind_text(id_known_, 1, p.key);
        int rc = sqlite3_step(id_known_);
        bool known = false;
        if (rc == SQLITE_ROW) {
            const auto* held = reinterpret_cast<const char*>(sqlite3_column_text(id_known_, 0));
            known = !held || p.reused
                    || (std::string_view(held, static_cast<std::size_t>(sqlite3_column_bytes(id_known_, 0))) == name
                        && sqlite3_column_int64(id_known_, 1) == p.entry.score);
        }
        sqlite3_reset(id_known_);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            return false;
        if (known)
            return true;
        if (rc == SQLITE_DONE)
            break;
        p.key = reused_id_key(p.id, name, p.entry.score);
        p.reused = true;
    }
    // The game's row belongs to the name it was won under: a save of the game under another
    // name is a row of its own and never touches it.
    std::int64_t game_row = -1;
    if (!p.game.empty()) {
        bind_text(game_row_, 1, p.game);
        bind_text(game_row_, 2, name);
        int rc = sqlite3_step(game_row_);
        std::int64_t held_score = 0;
        if (rc == SQLITE_ROW) {
            game_row = sqlite3_column_int64(game_row_, 0);
            held_score = sqlite3_column_int64(game_row_, 1);
        }
        sqlite3_reset(game_row_);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            return false;
        if (game_row >= 0 && held_score >= p.entry.score) {
            p.outranked = true;
            game_row = -1;
        } else if (game_row >= 0) {
            // Kept out of sight, never deleted: a moderator removing the better row brings
            // it back. The new bank is a row of now, so among equal scores it ranks later.
            sqlite3_bind_int64(hide_row_, 1, game_row);
            rc = sqlite3_step(hide_row_);
            sqlite3_reset(hide_row_);
            if (rc != SQLITE_DONE)
                return false;
        }
    }
    sqlite3_bind_text(insert_, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(insert_, 2, p.entry.score);
    sqlite3_bind_int64(insert_, 3, now);
    bind_text(insert_, 4, p.game);
    sqlite3_bind_int(insert_, 5, p.outranked ? 0 : 1);
    int rc = sqlite3_step(insert_);
    sqlite3_reset(insert_);
    if (rc != SQLITE_DONE)
        return false;
    const std::int64_t row = sqlite3_last_insert_rowid(db_);
    if (!p.key.empty()) {
        bind_text(keep_id_, 1, p.key);
        sqlite3_bind_int64(keep_id_, 2, row);
        sqlite3_bind_int64(keep_id_, 3, now);
        rc = sqlite3_step(keep_id_);
        sqlite3_reset(keep_id_);
        if (rc != SQLITE_DONE)
            return false;
    }
    p.row = row;
    p.replaced = game_row;
    return true;
}

// The batch's ids are larger than any in the top ten, so a newcomer only enters by
// beating the tenth score, never by tying it.
bool SqliteRecordStore::merge_into_top(const std::vector<Pending>& batch)
{
    bool changed = false;
    for (const Pending& p : batch) {
        if (p.row < 0 || p.outranked)
            continue;
        // The game's old row leaves the ten; its new one beats it, so it takes the
        // freed place or a better one, and the ten stays full.
        if (p.replaced >= 0) {
            auto old = std::find_if(top_.begin(), top_.end(), [&](const Ranked& r) { return r.id == p.replaced; });
            if (old != top_.end()) {
                top_.erase(old);
                changed = true;
            }
        }
        std::int64_t score = p.entry.score;
        if (top_.size() >= kTopCount && !ranks_before(score, p.row, top_.back().entry.score, top_.back().id))
            continue;
        auto at = std::find_if(top_.begin(), top_.end(),
                               [&](const Ranked& r) { return ranks_before(score, p.row, r.entry.score, r.id); });
        top_.insert(at, Ranked{p.entry, p.row});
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
