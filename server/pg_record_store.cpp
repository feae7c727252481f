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
#include <random>
#include <thread>
#include <unordered_set>
#include <vector>

#include "core/cp1251.h"
#include "core/records_file.h"
#include "pg_database.h"
#include "publish.h"
#include "request_log.h"
#include "sql_connection.h"
#include "store_rules.h"

namespace fortaklya::records {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWriters = 2;
// A save waits this long for a connection that works and its commit; then it is refused
// (503) and the game sends it again later.
constexpr auto kQueueWait = std::chrono::seconds(5);
// A connection that could not be opened is tried again at once, then after pauses doubling
// from the first to the longest (a little jittered, so servers started together spread out).
constexpr auto kFirstPause = std::chrono::milliseconds(100);
constexpr auto kLongestPause = std::chrono::seconds(2);
// A whole connection attempt. libpq's non-blocking connect ignores connect_timeout, so this
// is also what lets it give up on a silent host (tcp_user_timeout, 10 s) and try the URI's next.
constexpr auto kConnectTime = std::chrono::seconds(20);
// At start a database that does not answer soon is waited for in the background, so the
// server listens meanwhile.
constexpr auto kFirstConnectTime = std::chrono::seconds(3);
// A host name not looked up by then is looked up in the background too: a resolver that
// does not answer must not keep the server from listening.
constexpr auto kFirstLookupTime = std::chrono::milliseconds(500);
// At start the migrations may wait for another server's.
constexpr auto kOpenTime = std::chrono::seconds(30);
// An idle connection is tried this often, with this long to answer; the store is healthy
// while such an answer is at most kHealthyFor old.
constexpr auto kProbeEvery = std::chrono::seconds(1);
constexpr auto kAnswerTime = std::chrono::seconds(1);
constexpr auto kHealthyFor = std::chrono::seconds(2);
constexpr auto kReloadTime = std::chrono::seconds(2);
// What is under way when the server stops gets this long, so it exits within a second.
constexpr auto kStopGrace = std::chrono::milliseconds(400);
// A batch that lost its connection gives back to the queue the saves with at least this long left.
constexpr auto kWorthRequeuing = std::chrono::milliseconds(100);
constexpr std::size_t kMaxBatch = 512;
// The listener reads the ten again at most this often, however many saves are announced.
constexpr auto kReloadSpacing = std::chrono::milliseconds(100);

class Backoff {
public:
    void reset() { pause_ = Clock::duration::zero(); }
    // Zero the first time after a reset.
    Clock::duration next()
    {
        const Clock::duration now = pause_;
        pause_ = pause_ == Clock::duration::zero() ? Clock::duration(kFirstPause)
                                                   : std::min<Clock::duration>(pause_ * 2, kLongestPause);
        std::uniform_real_distribution<double> jitter(0.8, 1.2);
        return std::chrono::duration_cast<Clock::duration>(now * jitter(random_));
    }

private:
    Clock::duration pause_ = Clock::duration::zero();
    std::minstd_rand random_{std::random_device{}()};
};

struct Statement {
    const char* name;
    const char* sql;
};

// Prepared on every connection of the pool. The storing rules (store_rules.h) prepare
// their own.
constexpr Statement kStatements[] = {
    {"banned", "SELECT name_key FROM banned_names"},
};

bool prepare_all(PGconn* c, std::string& error)
{
    for (const Statement& s : kStatements) {
        const std::string prepare = std::string("PREPARE ") + s.name + " AS " + s.sql;
        PgResult r = pg_query(c, prepare.c_str());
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
    return pg_query(c, name, static_cast<int>(values.size()), values.data(), true);
}

bool succeeded(const PgResult& r)
{
    ExecStatusType s = PQresultStatus(r.get());
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
}

class PgRecordStore final : public RecordStore {
public:
    PgRecordStore(std::string uri, const ServerClock& clock, TopChanged on_change)
        : uri_(std::move(uri)), clock_(clock), on_change_(std::move(on_change))
    {}
    ~PgRecordStore() override { close(); }

    bool open(std::string& error);
    void submit(Record record, std::string repeat_key, Done done) override;
    bool ready() const override { return ready_.load(); }
    bool healthy() const override;
    void close() override;

private:
    struct Pending {
        Record record;
        std::string repeat_key;
        Done done;
        Clock::time_point queued;
        SaveResult result;
        Clock::time_point deadline() const { return queued + kQueueWait; }
        void forget() { result.forget(); }
    };
    enum class Result {
        Ok,
        Retry,
        Failed
    };

    // for_saves: a writer's connection, whose answers are what healthy() reports.
    PgConnection connect(std::string& error, bool for_saves);
    void note_connect(bool ok, const std::string& error);
    void note_answer(Clock::time_point asked);
    bool probe(PGconn* c, bool for_saves);
    bool pause(Clock::duration pause);
    void requeue(std::vector<Pending>& batch);
    void run_writer(PgConnection c);
    void run_listener();
    void run_expiry();
    Result commit(PGconn* c, SqlConnection& sql, std::vector<Pending>& batch);
    bool may_change_top(const std::vector<Pending>& batch);
    bool reload(PGconn* c);

    const std::string uri_;
    const ServerClock& clock_;
    TopChanged on_change_;

    std::mutex mutex_;
    std::condition_variable wake_;      // writers only: notify_one must reach a writer
    std::condition_variable stop_wake_; // pauses, and the listener's start
    std::condition_variable expiry_wake_;
    std::vector<Pending> queue_; // oldest first
    bool closing_ = false;
    bool expiry_stop_ = false;
    int first_attempts_ = 0; // writers that tried to connect once
    std::vector<std::thread> writers_;
    std::thread listener_;
    std::thread expiry_;
    // Set when the server stops: every wait for the database ends by then.
    std::atomic<Clock::rep> cutoff_{0};

    // Reads of the ten may overlap; only the latest begun is published, so a later read
    // never gives way to an older ten.
    std::mutex reload_mutex_;
    std::atomic<std::uint64_t> reload_ticket_{0};
    std::uint64_t published_ticket_ = 0;
    Tens tens_;
    bool tens_known_ = false;
    // The start of the day tens_ were read in: at the next one the listener reads them again.
    std::atomic<std::int64_t> tens_day_{0};
    std::atomic<bool> ready_{false};
    std::atomic<bool> listening_{false};
    std::atomic<Clock::rep> last_answer_{0};

    std::mutex schema_mutex_;
    bool schema_ready_ = false;
    std::mutex connect_mutex_;
    bool unreachable_ = false;
    std::atomic<std::int64_t> lines_forgotten_at_{0};
};

// A new connection, with the schema brought up to date (by the first one to connect) and
// the statements prepared; the first also reads the ten and the bans.
PgConnection PgRecordStore::connect(std::string& error, bool for_saves)
{
    PgConnection c;
    {
        PgDeadlineScope scope(Clock::now() + kConnectTime, &cutoff_);
        c = connect_postgres_async(uri_, error);
    }
    if (!c)
        return nullptr;
    PgDeadlineScope scope(Clock::now() + kOpenTime, &cutoff_);
    {
        std::lock_guard lock(schema_mutex_);
        if (!schema_ready_ && !migrate_postgres(c.get(), error)) {
            pg_abandon(std::move(c));
            return nullptr;
        }
        schema_ready_ = true;
    }
    const auto asked = Clock::now();
    if (!prepare_all(c.get(), error) || (!ready_ && !reload(c.get()))) {
        if (error.empty())
            error = pg_error(c.get());
        pg_abandon(std::move(c));
        return nullptr;
    }
    if (for_saves)
        note_answer(asked);
    return c;
}

void PgRecordStore::note_connect(bool ok, const std::string& error)
{
    std::lock_guard lock(connect_mutex_);
    if (!ok && !unreachable_)
        log_line("database unreachable: " + error + "; trying again");
    else if (ok && unreachable_)
        log_line("database reachable again");
    unreachable_ = !ok;
}

void PgRecordStore::note_answer(Clock::time_point asked)
{
    const auto now = Clock::now();
    if (now - asked < kAnswerTime)
        last_answer_.store(now.time_since_epoch().count());
}

bool PgRecordStore::healthy() const
{
    const Clock::rep at = last_answer_.load();
    return ready_ && at != 0 && Clock::now() - Clock::time_point(Clock::duration(at)) < kHealthyFor;
}

// An idle connection is tried now and then, so a dead one is replaced before a save needs
// it. Without a listener (no slot for it) the try reads the ten and the bans, which then
// still follow other servers' saves and the moderator. Only the writers' answers make the
// store healthy: the listener's backend answering while theirs hang stores no save.
bool PgRecordStore::probe(PGconn* c, bool for_saves)
{
    const auto asked = Clock::now();
    PgDeadlineScope scope(asked + kAnswerTime, &cutoff_);
    const bool ok = listening_ ? pg_exec(c, "SELECT 1") : reload(c);
    if (ok && for_saves)
        note_answer(asked);
    return ok;
}

bool PgRecordStore::pause(Clock::duration pause)
{
    std::unique_lock lock(mutex_);
    stop_wake_.wait_for(lock, pause, [&] { return closing_; });
    return !closing_;
}

bool PgRecordStore::open(std::string& error)
{
    PgConnection first;
    {
        PgDeadlineScope scope(Clock::now() + kFirstConnectTime, &cutoff_);
        first = connect_postgres_async(uri_, error, kFirstLookupTime);
    }
    if (first) {
        // A database that answers but cannot be set up (made by a newer server, no rights)
        // is the operator's to fix: the server does not start.
        PgDeadlineScope scope(Clock::now() + kOpenTime, &cutoff_);
        if (!migrate_postgres(first.get(), error) || !prepare_all(first.get(), error) || !reload(first.get())) {
            if (error.empty())
                error = pg_error(first.get());
            return false;
        }
        schema_ready_ = true;
        last_answer_.store(Clock::now().time_since_epoch().count());
    } else {
        // Not up yet (started together with it, or it restarts): serve what can be served
        // and take it once it answers.
        log_line("database unreachable: " + error + "; waiting for it");
        unreachable_ = true;
        error.clear();
    }
    expiry_ = std::thread([this] { run_expiry(); });
    writers_.emplace_back([this, c = std::move(first)]() mutable { run_writer(std::move(c)); });
    for (int i = 1; i < kWriters; ++i)
        writers_.emplace_back([this] { run_writer(nullptr); });
    listener_ = std::thread([this] { run_listener(); });
    return true;
}

bool PgRecordStore::reload(PGconn* c)
{
    const std::uint64_t ticket = ++reload_ticket_;
    Tens fresh;
    std::string error;
    // Statements not kept: reads run on whichever connection is at hand.
    if (!read_tens(*postgres_sql(c, false), clock_.now(), fresh, error))
        return false;
    PgResult banned = run(c, "banned", {});
    if (!succeeded(banned))
        return false;
    std::unordered_set<std::string> keys;
    for (int i = 0; i < PQntuples(banned.get()); ++i)
        keys.emplace(PQgetvalue(banned.get(), i, 0), static_cast<std::size_t>(PQgetlength(banned.get(), i, 0)));
    std::lock_guard lock(reload_mutex_);
    if (ticket < published_ticket_)
        return true; // a read begun later has been published already
    published_ticket_ = ticket;
    replace_banned(std::move(keys));
    if (!tens_known_ || fresh != tens_) {
        tens_ = std::move(fresh);
        tens_known_ = true;
        tens_day_ = tens_.day;
        if (on_change_)
            on_change_(tens_);
    }
    ready_ = true;
    return true;
}

void PgRecordStore::submit(Record record, std::string repeat_key, Done done)
{
    bool first_in_queue = false;
    {
        std::lock_guard lock(mutex_);
        if (!closing_) {
            first_in_queue = queue_.empty();
            queue_.push_back(Pending{std::move(record), std::move(repeat_key), std::move(done), Clock::now(), {}});
            done = nullptr;
        }
    }
    if (done) {
        done(Outcome::Failed);
        return;
    }
    wake_.notify_one();
    if (first_in_queue)
        expiry_wake_.notify_one();
}

void PgRecordStore::close()
{
    {
        std::lock_guard lock(mutex_);
        if (closing_ && writers_.empty())
            return;
        closing_ = true;
    }
    // Commits under way may finish within the grace; nothing waits for the database longer.
    cutoff_ = (Clock::now() + kStopGrace).time_since_epoch().count();
    wake_.notify_all();
    stop_wake_.notify_all();
    for (std::thread& t : writers_)
        if (t.joinable())
            t.join();
    writers_.clear();
    if (listener_.joinable())
        listener_.join();
    std::vector<Pending> left;
    {
        std::lock_guard lock(mutex_);
        left.swap(queue_);
        expiry_stop_ = true;
    }
    expiry_wake_.notify_all();
    if (expiry_.joinable())
        expiry_.join();
    for (Pending& p : left)
        if (p.done)
            p.done(Outcome::Failed);
}

// Saves that no connection took in time are answered here, whatever the writers are
// waiting for (a connect, a frozen database).
void PgRecordStore::run_expiry()
{
    std::unique_lock lock(mutex_);
    while (!expiry_stop_) {
        if (queue_.empty()) {
            expiry_wake_.wait(lock);
            continue;
        }
        const auto due = queue_.front().deadline();
        if (Clock::now() < due) {
            expiry_wake_.wait_until(lock, due);
            continue;
        }
        std::vector<Pending> late;
        const auto now = Clock::now();
        auto it = queue_.begin();
        while (it != queue_.end() && it->deadline() <= now)
            ++it;
        late.assign(std::make_move_iterator(queue_.begin()), std::make_move_iterator(it));
        queue_.erase(queue_.begin(), it);
        lock.unlock();
        for (Pending& p : late)
            if (p.done)
                p.done(Outcome::Failed);
        lock.lock();
    }
}

// Saves of a batch whose connection failed under it go back to the queue, oldest first,
// for whichever connection works next; those with no time left are refused.
void PgRecordStore::requeue(std::vector<Pending>& batch)
{
    const auto now = Clock::now();
    auto keep = std::stable_partition(batch.begin(), batch.end(),
                                      [&](const Pending& p) { return p.deadline() - now >= kWorthRequeuing; });
    if (keep == batch.begin())
        return;
    {
        std::lock_guard lock(mutex_);
        if (closing_)
            return;
        for (auto it = batch.begin(); it != keep; ++it)
            it->forget();
        std::vector<Pending> merged;
        merged.reserve(queue_.size() + static_cast<std::size_t>(keep - batch.begin()));
        std::merge(std::make_move_iterator(batch.begin()), std::make_move_iterator(keep),
                   std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.end()),
                   std::back_inserter(merged), [](const Pending& a, const Pending& b) { return a.queued < b.queued; });
        queue_.swap(merged);
    }
    batch.erase(batch.begin(), keep);
    wake_.notify_one();
    expiry_wake_.notify_one();
}

void PgRecordStore::run_writer(PgConnection c)
{
    Backoff backoff;
    bool tried = static_cast<bool>(c);
    if (tried) {
        std::lock_guard lock(mutex_);
        ++first_attempts_;
    }
    stop_wake_.notify_all();
    auto next_probe = Clock::now() + kProbeEvery;
    std::vector<Pending> batch;
    // The storing rules' view of c, made again with every new connection.
    std::unique_ptr<SqlConnection> sql = c ? postgres_sql(c.get()) : nullptr;
    for (;;) {
        if (!c) {
            if (!pause(backoff.next()))
                return;
            std::string error;
            c = connect(error, true);
            note_connect(static_cast<bool>(c), error);
            if (!tried) {
                tried = true;
                {
                    std::lock_guard lock(mutex_);
                    ++first_attempts_;
                }
                stop_wake_.notify_all();
            }
            if (!c)
                continue;
            sql = postgres_sql(c.get());
            backoff.reset();
            next_probe = Clock::now() + kProbeEvery;
        }
        {
            std::unique_lock lock(mutex_);
            wake_.wait_until(lock, next_probe, [&] { return !queue_.empty() || closing_; });
            if (queue_.empty()) {
                if (closing_)
                    return; // closing, and nothing left to commit
                lock.unlock();
                if (!probe(c.get(), true)) {
                    log_line("database connection lost: " + pg_error(c.get()));
                    pg_abandon(std::move(c));
                }
                next_probe = Clock::now() + kProbeEvery;
                continue;
            }
            if (queue_.size() <= kMaxBatch) {
                batch.swap(queue_);
            } else {
                batch.assign(std::make_move_iterator(queue_.begin()),
                             std::make_move_iterator(queue_.begin() + kMaxBatch));
                queue_.erase(queue_.begin(), queue_.begin() + kMaxBatch);
                wake_.notify_one(); // the rest for another writer
            }
        }
        // Whoever waited too long is answered now (503), not later.
        const auto now = Clock::now();
        auto stale =
            std::stable_partition(batch.begin(), batch.end(), [&](const Pending& p) { return p.deadline() > now; });
        for (auto it = stale; it != batch.end(); ++it)
            if (it->done)
                it->done(Outcome::Failed);
        batch.erase(stale, batch.end());
        if (batch.empty())
            continue;

        Result result = Result::Failed;
        bool lost = false;
        {
            // The oldest save's time is the batch's: nobody in it waits longer than asked.
            const auto asked = Clock::now();
            PgDeadlineScope scope(batch.front().deadline(), &cutoff_);
            for (int attempt = 0; attempt < 4; ++attempt) {
                result = commit(c.get(), *sql, batch);
                if (result != Result::Retry || !pg_usable(c.get()))
                    break;
            }
            if (result == Result::Retry) {
                log_line("a batch gave way to other servers' commits four times; its saves are answered 503");
                result = Result::Failed;
            }
            // Committed all the same when the read fails; the listener reads the ten again.
            if (result == Result::Ok && may_change_top(batch))
                reload(c.get());
            lost = !pg_usable(c.get());
            if (!lost)
                note_answer(asked);
        }
        if (lost) {
            log_line("database connection lost: " + pg_error(c.get()));
            pg_abandon(std::move(c));
            backoff.reset();
            // Run again on a connection that works: a COMMIT cut off after it took effect
            // is then known by its ids and lines, and answered as such.
            if (result != Result::Ok)
                requeue(batch);
        }
        const bool ok = result == Result::Ok;
        if (ok)
            for (const Pending& p : batch)
                log_if_reused(p.record, p.result);
        for (Pending& p : batch)
            if (p.done)
                p.done(outcome(ok, p.result));
        batch.clear();
    }
}

// Only a stored row that could enter the ten, or that replaced a game's row, is worth a
// read of the ten before answering (so the saver's next read of records.dat shows it).
bool PgRecordStore::may_change_top(const std::vector<Pending>& batch)
{
    std::lock_guard lock(reload_mutex_);
    return std::any_of(batch.begin(), batch.end(),
                       [&](const Pending& p) { return may_change(tens_, p.result, p.record.score); });
}

PgRecordStore::Result PgRecordStore::commit(PGconn* c, SqlConnection& sql, std::vector<Pending>& batch)
{
    for (Pending& p : batch)
        p.forget();
    const std::int64_t now = clock_.now();
    if (!sql.exec(sql.dialect().begin_write))
        return Result::Failed;
    auto give_up = [&](Result result) {
        sql.roll_back();
        for (Pending& p : batch)
            p.forget();
        return result;
    };
    // Every check of the rules takes its answer and its lock at once, so one player's race
    // with another server never costs the others in the batch their commit.
    for (Pending& p : batch) {
        std::string error;
        const SaveStep step = store_save(sql, p.record, p.repeat_key, now, p.result, error);
        if (step == SaveStep::Retry)
            return give_up(Result::Retry);
        if (step == SaveStep::Failed) {
            if (sql.usable())
                log_line("database refused a batch: " + error);
            return give_up(Result::Failed);
        }
    }
    // Lines older than the window are of no use; once a minute is enough.
    std::int64_t last = lines_forgotten_at_.load();
    if (now - last >= 60 && lines_forgotten_at_.compare_exchange_strong(last, now)) {
        std::string error;
        if (!forget_old_lines(sql, now, error))
            return give_up(Result::Failed);
    }
    PgResult done = pg_query(c, "COMMIT");
    // A transaction that failed inside answers COMMIT with ROLLBACK.
    if (PQresultStatus(done.get()) != PGRES_COMMAND_OK || std::strcmp(PQcmdStatus(done.get()), "COMMIT") != 0)
        return give_up(pg_retryable(done.get()) ? Result::Retry : Result::Failed);
    return Result::Ok;
}

void PgRecordStore::run_listener()
{
    // The writers connect first: when connection slots are short, saves matter more, and
    // the writers' tries read the ten without a listener.
    {
        std::unique_lock lock(mutex_);
        stop_wake_.wait(lock, [&] { return first_attempts_ >= kWriters || closing_; });
    }
    PgConnection c;
    Backoff backoff;
    bool due = false; // a change was heard and not read yet
    Clock::time_point last_reload{};
    Clock::time_point next_probe{};
    auto drop = [&] {
        listening_ = false;
        pg_abandon(std::move(c));
    };
    for (;;) {
        if (!c) {
            if (!pause(backoff.next()))
                return;
            std::string error;
            c = connect(error, false);
            if (c) {
                PgDeadlineScope scope(Clock::now() + kAnswerTime, &cutoff_);
                if (!pg_exec(c.get(), "LISTEN fortaklya_records", &error))
                    pg_abandon(std::move(c));
            }
            note_connect(static_cast<bool>(c), error);
            if (!c)
                continue;
            backoff.reset();
            listening_ = true;
            due = true; // changes made while nobody listened
            next_probe = Clock::now() + kProbeEvery;
        }
        {
            std::lock_guard lock(mutex_);
            if (closing_)
                break;
        }
        // A new day (and so perhaps a new week) empties a period's ten without a change.
        if (day_start(clock_.now()) != tens_day_.load())
            due = true;
        auto now = Clock::now();
        if (due && now - last_reload >= kReloadSpacing) {
            PgDeadlineScope scope(now + kReloadTime, &cutoff_);
            if (!reload(c.get())) {
                drop();
                continue;
            }
            due = false;
            last_reload = Clock::now();
        }
        if (now >= next_probe) {
            if (!probe(c.get(), false)) {
                drop();
                continue;
            }
            next_probe = Clock::now() + kProbeEvery;
        }
        pollfd p{PQsocket(c.get()), POLLIN, 0};
        const int wait_ms = due ? 20 : 100;
        if (::poll(&p, 1, wait_ms) < 0)
            continue;
        if (!PQconsumeInput(c.get()) || PQstatus(c.get()) != CONNECTION_OK) {
            drop();
            continue;
        }
        while (PGnotify* n = PQnotifies(c.get())) {
            due = true;
            PQfreemem(n);
        }
    }
    drop();
}

} // namespace

std::unique_ptr<RecordStore> open_postgres_store(const std::string& uri, const ServerClock& clock,
                                                 RecordStore::TopChanged on_change, std::string& error)
{
    auto store = std::make_unique<PgRecordStore>(uri, clock, std::move(on_change));
    if (!store->open(error))
        return nullptr;
    return store;
}

} // namespace fortaklya::records
