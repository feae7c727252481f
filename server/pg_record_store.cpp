#include "pg_record_store.h"

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

#include "core/cp1251.h"
#include "core/records_file.h"
#include "pg_database.h"
#include "publish.h"
#include "request_log.h"

namespace fortaklya::records {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWriters = 2;
// A save that found no free connection for this long is refused (503); the game sends it
// again later.
constexpr auto kQueueWait = std::chrono::seconds(5);
// After a failed connect, saves fail at once for this long instead of each trying again.
constexpr auto kReconnectPause = std::chrono::milliseconds(200);
constexpr std::size_t kMaxBatch = 512;
constexpr std::int64_t kRepeatWindowSeconds = 600;
// The listener reads the ten again at most this often, however many saves are announced.
constexpr auto kReloadSpacing = std::chrono::milliseconds(100);

std::int64_t unix_now()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

struct Statement {
    const char* name;
    const char* sql;
};

// Prepared on every connection of the pool.
constexpr Statement kStatements[] = {
    // Claims the id; nothing comes back when it was stored before (also by another server
    // committing at this moment: the insert waits for it).
    {"claim_id", "INSERT INTO record_ids (id, record_id, stored_at) VALUES ($1, 0, $2) "
                 "ON CONFLICT (id) DO NOTHING RETURNING 1"},
    {"point_id", "UPDATE record_ids SET record_id = $2 WHERE id = $1"},
    // Claims the line for the window; nothing comes back while it is held.
    {"claim_line", "INSERT INTO recent_lines AS r (line_key, stored_at) VALUES ($1, $2) "
                   "ON CONFLICT (line_key) DO UPDATE SET stored_at = EXCLUDED.stored_at "
                   "WHERE r.stored_at <= $2 - 600 RETURNING 1"},
    // Locks the game's row in sight under this name, so two servers judging it take turns.
    {"game_row", "SELECT id, score FROM records WHERE game = $1 AND name = $2 AND shown FOR UPDATE"},
    {"hide_row", "UPDATE records SET shown = FALSE WHERE id = $1"},
    // Nothing comes back when another server has just shown a row of this game and name.
    {"insert", "INSERT INTO records (name, score, accepted_at, game, shown) VALUES ($1, $2, $3, $4, $5) "
               "ON CONFLICT (game, name) WHERE game IS NOT NULL AND shown DO NOTHING RETURNING id"},
    {"top", "SELECT id, name, score FROM records WHERE shown ORDER BY score DESC, id LIMIT 10"},
    {"banned", "SELECT name_key FROM banned_names"},
    {"forget_lines", "DELETE FROM recent_lines WHERE stored_at <= $1"},
};

bool prepare_all(PGconn* c, std::string& error)
{
    for (const Statement& s : kStatements) {
        PgResult r(PQprepare(c, s.name, s.sql, 0, nullptr));
        if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
            error = pg_error(c, r.get());
            return false;
        }
    }
    return true;
}

// Runs a prepared statement with text parameters (nullptr is NULL).
PgResult run(PGconn* c, const char* name, std::initializer_list<const char*> params)
{
    std::vector<const char*> values(params);
    return PgResult(PQexecPrepared(c, name, static_cast<int>(values.size()), values.data(), nullptr, nullptr, 0));
}

bool succeeded(const PgResult& r)
{
    ExecStatusType s = PQresultStatus(r.get());
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
}

const char* or_null(const std::string& text)
{
    return text.empty() ? nullptr : text.c_str();
}

class PgRecordStore final : public RecordStore {
public:
    PgRecordStore(std::string uri, TopChanged on_change) : uri_(std::move(uri)), on_change_(std::move(on_change)) {}
    ~PgRecordStore() override { close(); }

    bool open(std::string& error);
    void submit(RecordEntry entry, std::string id, std::string game, std::string repeat_key, Done done) override;
    void close() override;

private:
    struct Pending {
        RecordEntry entry;
        std::string id;
        std::string game;
        std::string repeat_key;
        Done done;
        Clock::time_point queued;
        std::int64_t row = -1;      // in records once committed; -1 when nothing was stored
        std::int64_t replaced = -1; // the game's row it took the place of, if any
        bool outranked = false;     // stored out of sight
        void forget()
        {
            row = -1;
            replaced = -1;
            outranked = false;
        }
    };
    enum class Result {
        Ok,
        Retry,
        Failed
    };

    PgConnection connect(std::string& error);
    void run_writer();
    void run_listener();
    Result commit(PGconn* c, std::vector<Pending>& batch);
    Result store_one(PGconn* c, Pending& p, const std::string& now, PgResult& failure);
    bool may_change_top(const std::vector<Pending>& batch);
    bool reload(PGconn* c);
    bool wait_or_stop(std::chrono::milliseconds pause);

    const std::string uri_;
    TopChanged on_change_;

    std::mutex mutex_;
    std::condition_variable wake_;      // writers only: notify_one must reach a writer
    std::condition_variable stop_wake_; // the listener's pauses
    std::vector<Pending> queue_;
    bool closing_ = false;
    bool stop_listening_ = false;
    std::vector<std::thread> writers_;
    std::thread listener_;

    // Reads of the ten take turns, so a later read never publishes an older ten.
    std::mutex reload_mutex_;
    std::vector<RecordEntry> top_;
    bool top_known_ = false;

    std::mutex connect_mutex_;
    Clock::time_point connect_failed_at_{};
    bool connect_failed_ = false;
    std::atomic<std::int64_t> lines_forgotten_at_{0};
};

PgConnection PgRecordStore::connect(std::string& error)
{
    {
        std::lock_guard lock(connect_mutex_);
        if (connect_failed_ && Clock::now() - connect_failed_at_ < kReconnectPause) {
            error = "the database is unreachable";
            return nullptr;
        }
    }
    PgConnection c = connect_postgres(uri_, error);
    if (c && !prepare_all(c.get(), error))
        c.reset();
    std::lock_guard lock(connect_mutex_);
    const bool was_down = connect_failed_;
    connect_failed_ = !c;
    if (!c) {
        connect_failed_at_ = Clock::now();
        if (!was_down)
            log_line("database unreachable: " + error);
    } else if (was_down) {
        log_line("database reachable again");
    }
    return c;
}

bool PgRecordStore::open(std::string& error)
{
    PgConnection c = connect_postgres(uri_, error);
    if (!c || !migrate_postgres(c.get(), error) || !prepare_all(c.get(), error) || !reload(c.get())) {
        if (error.empty())
            error = c ? pg_error(c.get()) : "cannot connect";
        return false;
    }
    if (!top_known_ && on_change_)
        on_change_(top_);
    top_known_ = true;
    for (int i = 0; i < kWriters; ++i)
        writers_.emplace_back([this] { run_writer(); });
    listener_ = std::thread([this] { run_listener(); });
    return true;
}

bool PgRecordStore::reload(PGconn* c)
{
    std::lock_guard lock(reload_mutex_);
    PgResult top = run(c, "top", {});
    PgResult banned = run(c, "banned", {});
    if (!succeeded(top) || !succeeded(banned))
        return false;
    std::vector<RecordEntry> fresh;
    for (int i = 0; i < PQntuples(top.get()); ++i) {
        std::string_view utf8(PQgetvalue(top.get(), i, 1), static_cast<std::size_t>(PQgetlength(top.get(), i, 1)));
        fresh.push_back(RecordEntry{decode_utf8(utf8).value_or(decode_cp1251(utf8)),
                                    std::strtoll(PQgetvalue(top.get(), i, 2), nullptr, 10)});
    }
    std::unordered_set<std::string> keys;
    for (int i = 0; i < PQntuples(banned.get()); ++i)
        keys.emplace(PQgetvalue(banned.get(), i, 0), static_cast<std::size_t>(PQgetlength(banned.get(), i, 0)));
    replace_banned(std::move(keys));
    const bool changed =
        !top_known_ || fresh.size() != top_.size()
        || !std::equal(fresh.begin(), fresh.end(), top_.begin(), [](const RecordEntry& a, const RecordEntry& b) {
               return a.score == b.score && a.name == b.name;
           });
    if (changed) {
        top_ = std::move(fresh);
        if (top_known_ && on_change_)
            on_change_(top_);
    }
    return true;
}

void PgRecordStore::submit(RecordEntry entry, std::string id, std::string game, std::string repeat_key, Done done)
{
    {
        std::lock_guard lock(mutex_);
        if (!closing_) {
            queue_.push_back(Pending{std::move(entry), std::move(id), std::move(game), std::move(repeat_key),
                                     std::move(done), Clock::now()});
            done = nullptr;
        }
    }
    if (done) {
        done(Outcome::Failed);
        return;
    }
    wake_.notify_one();
}

void PgRecordStore::close()
{
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
        stop_listening_ = true;
    }
    wake_.notify_all();
    stop_wake_.notify_all();
    for (std::thread& t : writers_)
        if (t.joinable())
            t.join();
    writers_.clear();
    if (listener_.joinable())
        listener_.join();
}

bool PgRecordStore::wait_or_stop(std::chrono::milliseconds pause)
{
    std::unique_lock lock(mutex_);
    stop_wake_.wait_for(lock, pause, [&] { return stop_listening_; });
    return stop_listening_;
}

void PgRecordStore::run_writer()
{
    PgConnection c;
    std::vector<Pending> batch;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return !queue_.empty() || closing_; });
            if (queue_.empty())
                return; // closing, and nothing left to commit
            if (queue_.size() <= kMaxBatch) {
                batch.swap(queue_);
            } else {
                batch.assign(std::make_move_iterator(queue_.begin()),
                             std::make_move_iterator(queue_.begin() + kMaxBatch));
                queue_.erase(queue_.begin(), queue_.begin() + kMaxBatch);
                wake_.notify_one(); // the rest for another writer
            }
        }
        // Whoever waited too long for a connection is answered now (503), not later.
        const auto too_old = Clock::now() - kQueueWait;
        auto stale =
            std::stable_partition(batch.begin(), batch.end(), [&](const Pending& p) { return p.queued >= too_old; });
        for (auto it = stale; it != batch.end(); ++it)
            if (it->done)
                it->done(Outcome::Failed);
        batch.erase(stale, batch.end());

        Result result = Result::Failed;
        std::string error;
        // A connection found broken (the database restarted since it was last used) is
        // replaced once at once. Running the batch again is safe even if a COMMIT was cut
        // off after it took effect: its ids and lines are then known, and answered as such.
        for (int attempt = 0, reconnects = 0; attempt < 4; ++attempt) {
            if (!c)
                c = connect(error);
            if (!c)
                break;
            result = commit(c.get(), batch);
            if (PQstatus(c.get()) != CONNECTION_OK) {
                log_line("database connection lost: " + pg_error(c.get()));
                c.reset();
                if (reconnects++ == 0)
                    continue;
            }
            if (result != Result::Retry)
                break;
        }
        if (result == Result::Retry) {
            log_line("a batch gave way to other servers' commits four times; its saves are answered 503");
            result = Result::Failed;
        }
        const bool ok = result == Result::Ok;
        if (ok && may_change_top(batch) && !reload(c.get()) && PQstatus(c.get()) != CONNECTION_OK)
            c.reset(); // committed all the same; the listener reads the ten once it reconnects
        for (Pending& p : batch)
            if (p.done)
                p.done(!ok           ? Outcome::Failed
                       : p.outranked ? Outcome::Outranked
                       : p.row >= 0  ? Outcome::Stored
                                     : Outcome::AlreadyHeld);
        batch.clear();
    }
}

// Only a stored row that could enter the ten, or that replaced a game's row, is worth a
// read of the ten before answering (so the saver's next read of records.dat shows it).
bool PgRecordStore::may_change_top(const std::vector<Pending>& batch)
{
    std::lock_guard lock(reload_mutex_);
    for (const Pending& p : batch) {
        if (p.row < 0 || p.outranked)
            continue;
        if (p.replaced >= 0 || top_.size() < kTopCount || p.entry.score >= top_.back().score)
            return true;
    }
    return false;
}

PgRecordStore::Result PgRecordStore::commit(PGconn* c, std::vector<Pending>& batch)
{
    for (Pending& p : batch)
        p.forget();
    const std::int64_t now_seconds = unix_now();
    const std::string now = std::to_string(now_seconds);
    if (!pg_exec(c, "BEGIN"))
        return Result::Failed;
    auto give_up = [&](Result result) {
        if (PQstatus(c) == CONNECTION_OK)
            pg_exec(c, "ROLLBACK");
        for (Pending& p : batch)
            p.forget();
        return result;
    };
    for (Pending& p : batch) {
        PgResult failure;
        Result r = store_one(c, p, now, failure);
        if (r != Result::Ok) {
            if (r == Result::Failed && PQstatus(c) == CONNECTION_OK)
                log_line("database refused a batch: " + pg_error(c, failure.get()));
            return give_up(r);
        }
    }
    // Lines older than the window are of no use; once a minute is enough.
    std::int64_t last = lines_forgotten_at_.load();
    if (now_seconds - last >= 60 && lines_forgotten_at_.compare_exchange_strong(last, now_seconds)) {
        const std::string before = std::to_string(now_seconds - kRepeatWindowSeconds);
        if (!succeeded(run(c, "forget_lines", {before.c_str()})))
            return give_up(Result::Failed);
    }
    PgResult done(PQexec(c, "COMMIT"));
    // A transaction that failed inside answers COMMIT with ROLLBACK.
    if (PQresultStatus(done.get()) != PGRES_COMMAND_OK || std::strcmp(PQcmdStatus(done.get()), "COMMIT") != 0)
        return give_up(pg_retryable(done.get()) ? Result::Retry : Result::Failed);
    return Result::Ok;
}

// Inside the batch's transaction. Every check is a statement that takes its answer and its
// lock at once (INSERT ... ON CONFLICT, SELECT ... FOR UPDATE), so a save racing another
// server's waits for it and then reads what it committed: nothing here fails on a unique
// index, and one player's race never costs the others in the batch their commit.
PgRecordStore::Result PgRecordStore::store_one(PGconn* c, Pending& p, const std::string& now, PgResult& failure)
{
    auto failed = [&](PgResult r) {
        const bool retry = pg_retryable(r.get());
        failure = std::move(r);
        return retry ? Result::Retry : Result::Failed;
    };
    if (!p.repeat_key.empty()) {
        PgResult claimed = run(c, "claim_line", {p.repeat_key.c_str(), now.c_str()});
        if (!succeeded(claimed))
            return failed(std::move(claimed));
        if (PQntuples(claimed.get()) == 0)
            return Result::Ok; // the same line was stored within the window
    }
    if (!p.id.empty()) {
        PgResult claimed = run(c, "claim_id", {p.id.c_str(), now.c_str()});
        if (!succeeded(claimed))
            return failed(std::move(claimed));
        if (PQntuples(claimed.get()) == 0)
            return Result::Ok; // its id was stored before
    }
    auto point_id = [&](std::int64_t row) {
        if (p.id.empty())
            return Result::Ok;
        const std::string text = std::to_string(row);
        PgResult r = run(c, "point_id", {p.id.c_str(), text.c_str()});
        return succeeded(r) ? Result::Ok : failed(std::move(r));
    };
    const std::string name = encode_utf8(p.entry.name);
    const std::string score = std::to_string(p.entry.score);
    // A row of the game that another server committed after our look is seen (and locked) on
    // the next turn; a server that keeps replacing the game's row can win several turns in a
    // row, each a commit of its own, so after a few the whole batch is run again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        // The game's row belongs to the name it was won under: another name's save of the
        // game is a row of its own and never touches it.
        std::int64_t game_row = -1;
        p.outranked = false;
        if (!p.game.empty()) {
            PgResult held = run(c, "game_row", {p.game.c_str(), name.c_str()});
            if (!succeeded(held))
                return failed(std::move(held));
            if (PQntuples(held.get()) > 0) {
                if (std::strtoll(PQgetvalue(held.get(), 0, 1), nullptr, 10) >= p.entry.score) {
                    p.outranked = true;
                } else {
                    // Kept out of sight, never deleted, as on SQLite: the new bank is a row
                    // of now, so among equal scores it ranks later.
                    game_row = std::strtoll(PQgetvalue(held.get(), 0, 0), nullptr, 10);
                    PgResult hidden = run(c, "hide_row", {PQgetvalue(held.get(), 0, 0)});
                    if (!succeeded(hidden))
                        return failed(std::move(hidden));
                }
            }
        }
        PgResult inserted =
            run(c, "insert", {name.c_str(), score.c_str(), now.c_str(), or_null(p.game), p.outranked ? "f" : "t"});
        if (!succeeded(inserted))
            return failed(std::move(inserted));
        if (PQntuples(inserted.get()) == 0)
            continue;
        p.row = std::strtoll(PQgetvalue(inserted.get(), 0, 0), nullptr, 10);
        p.replaced = game_row;
        return point_id(p.row);
    }
    return Result::Retry;
}

void PgRecordStore::run_listener()
{
    PgConnection c;
    bool due = false; // a change was heard and not read yet
    Clock::time_point last_reload{};
    while (!wait_or_stop(std::chrono::milliseconds(0))) {
        if (!c) {
            std::string error;
            c = connect_postgres(uri_, error);
            if (c && (!prepare_all(c.get(), error) || !pg_exec(c.get(), "LISTEN fortaklya_records", &error)))
                c.reset();
            if (!c) {
                if (wait_or_stop(std::chrono::milliseconds(250)))
                    return;
                continue;
            }
            due = true; // changes made while nobody listened
        }
        if (due && Clock::now() - last_reload >= kReloadSpacing) {
            if (!reload(c.get())) {
                c.reset();
                continue;
            }
            due = false;
            last_reload = Clock::now();
        }
        pollfd p{PQsocket(c.get()), POLLIN, 0};
        const int wait_ms = due ? 20 : 250;
        if (::poll(&p, 1, wait_ms) < 0)
            continue;
        if (!PQconsumeInput(c.get()) || PQstatus(c.get()) != CONNECTION_OK) {
            c.reset();
            continue;
        }
        while (PGnotify* n = PQnotifies(c.get())) {
            due = true;
            PQfreemem(n);
        }
    }
}

} // namespace

std::unique_ptr<RecordStore> open_postgres_store(const std::string& uri, RecordStore::TopChanged on_change,
                                                 std::string& error)
{
    auto store = std::make_unique<PgRecordStore>(uri, std::move(on_change));
    if (!store->open(error))
        return nullptr;
    return store;
}

} // namespace fortaklya::records
