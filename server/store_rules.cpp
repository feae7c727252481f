#include "store_rules.h"

#include "core/cp1251.h"
#include "core/records_file.h"
#include "request_log.h"
#include "server_clock.h"
#include "sql_connection.h"

namespace fortaklya::records {

namespace {

SaveStep failed(const SqlRows& rows, std::string& error)
{
    error = rows.error;
    return rows.retryable ? SaveStep::Retry : SaveStep::Failed;
}

} // namespace

SaveStep store_save(SqlConnection& db, const Record& record, const std::string& repeat_key, std::int64_t now,
                    SaveResult& result, std::string& error)
{
    result.forget();
    if (!repeat_key.empty()) {
        // Claims the line for the window; nothing comes back while it is held.
        SqlRows claimed = db.run("INSERT INTO recent_lines AS r (line_key, stored_at) VALUES ($1, $2) "
                                 "ON CONFLICT (line_key) DO UPDATE SET stored_at = EXCLUDED.stored_at "
                                 "WHERE r.stored_at <= $3 RETURNING 1",
                                 {repeat_key, now, now - kRepeatWindow.count()});
        if (!claimed.ok)
            return failed(claimed, error);
        if (claimed.empty())
            return SaveStep::Ok; // the same line was stored within the window
    }
    const std::string name = encode_utf8(record.name);
    // What record_ids keeps the save under: its id, or reused_id_key.
    std::string key = record.record_id;
    while (!key.empty()) {
        // Claims the key; nothing comes back when it was stored before (also by another
        // server committing at this moment: the insert waits for it).
        SqlRows claimed = db.run("INSERT INTO record_ids (id, record_id, stored_at) VALUES ($1, 0, $2) "
                                 "ON CONFLICT (id) DO NOTHING RETURNING 1",
                                 {key, now});
        if (!claimed.ok)
            return failed(claimed, error);
        if (!claimed.empty())
            break;
        if (result.reused)
            return SaveStep::Ok; // this line under its own key: a resend
        // The line the id was stored with; NULLs when its record was removed since (or is
        // this batch's, not yet pointed at).
        SqlRows held = db.run("SELECT r.name, r.score FROM record_ids i LEFT JOIN records r ON r.id = i.record_id "
                              "WHERE i.id = $1",
                              {key});
        if (!held.ok)
            return failed(held, error);
        if (held.empty() || held.is_null(0, 0) || (held.text(0, 0) == name && held.number(0, 1) == record.score))
            return SaveStep::Ok; // its id was stored before
        key = reused_id_key(record.record_id, name, record.score);
        result.reused = true;
    }
    const std::string game_row_sql =
        std::string("SELECT id, score FROM records WHERE game = $1 AND name = $2 AND shown") + db.dialect().lock_rows;
    // A row of the game that another server committed after our look is seen (and locked)
    // on the next turn; a server that keeps replacing the game's row can win several turns
    // in a row, each a commit of its own, so after a few the whole transaction runs again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::int64_t game_row = -1;
        result.outranked = false;
        if (!record.game_id.empty()) {
            SqlRows held = db.run(game_row_sql, {record.game_id, name});
            if (!held.ok)
                return failed(held, error);
            if (!held.empty()) {
                if (held.number(0, 1) >= record.score) {
                    result.outranked = true;
                } else {
                    // Kept out of sight, never deleted: a moderator removing the better row
                    // brings it back. The new bank is a row of now, so among equal scores
                    // it ranks later.
                    game_row = held.number(0, 0);
                    SqlRows hidden = db.run("UPDATE records SET shown = FALSE WHERE id = $1", {game_row});
                    if (!hidden.ok)
                        return failed(hidden, error);
                }
            }
        }
        // Nothing comes back when another server has just shown a row of this game and name.
        SqlRows inserted = db.run(
            "INSERT INTO records (name, score, accepted_at, game, shown) "
            "VALUES ($1, $2, $3, $4, $5) "
            "ON CONFLICT (game, name) WHERE game IS NOT NULL AND shown DO NOTHING RETURNING id",
            {name, record.score, now, SqlParam::text_or_null(record.game_id), SqlParam::flag(!result.outranked)});
        if (!inserted.ok)
            return failed(inserted, error);
        if (inserted.empty())
            continue;
        result.row = inserted.number(0, 0);
        result.replaced = game_row;
        if (!key.empty()) {
            SqlRows pointed = db.run("UPDATE record_ids SET record_id = $2 WHERE id = $1", {key, result.row});
            if (!pointed.ok)
                return failed(pointed, error);
        }
        return SaveStep::Ok;
    }
    return SaveStep::Retry;
}

std::string reused_id_key(std::string_view id, std::string_view name_utf8, std::int64_t score)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string key(id);
    key += '/' + std::to_string(score) + '/';
    for (unsigned char byte : name_utf8) {
        key += kDigits[byte >> 4];
        key += kDigits[byte & 0x0f];
    }
    return key;
}

void log_if_reused(const Record& record, const SaveResult& result)
{
    if (result.reused && result.row >= 0)
        log_line("record id " + record.record_id + " was stored before with another line; this save is #"
                 + std::to_string(result.row) + ", kept under a key of its own");
}

namespace {

bool read_ten(SqlConnection& db, const std::string& sql, std::initializer_list<SqlParam> params,
              std::vector<TenRow>& ten, std::string& error)
{
    SqlRows rows = db.run(sql, params);
    if (!rows.ok) {
        error = rows.error;
        return false;
    }
    ten.clear();
    for (std::size_t i = 0; i < rows.rows.size(); ++i) {
        const std::string utf8 = rows.text(i, 0);
        // A name typed into a database shell in another encoding is shown as windows-1251
        // rather than dropped.
        ten.push_back(
            TenRow{Record{decode_utf8(utf8).value_or(decode_cp1251(utf8)), rows.number(i, 1)}, rows.number(i, 2)});
    }
    return true;
}

} // namespace

bool read_tens(SqlConnection& db, std::int64_t now, Tens& tens, std::string& error)
{
    const std::string limit = " LIMIT " + std::to_string(kTopCount);
    // One row per game and name: a result without a game is a game of its own.
    const std::string period = "SELECT name, score, accepted_at FROM ("
                               "SELECT id, name, score, accepted_at, row_number() OVER ("
                               "PARTITION BY coalesce(game, CAST(id AS TEXT)), name ORDER BY score DESC, id) AS place "
                               "FROM records WHERE accepted_at >= $1) AS best "
                               "WHERE place = 1 ORDER BY score DESC, id"
                               + limit;
    Tens fresh;
    fresh.day = day_start(now);
    if (!read_ten(db, "SELECT name, score, accepted_at FROM records WHERE shown ORDER BY score DESC, id" + limit, {},
                  fresh.all_time, error)
        || !read_ten(db, period, {week_start(now)}, fresh.week, error)
        || !read_ten(db, period, {fresh.day}, fresh.today, error))
        return false;
    tens = std::move(fresh);
    return true;
}

bool may_change(const Tens& tens, const SaveResult& result, std::int64_t score)
{
    if (result.row < 0)
        return false;
    if (result.replaced >= 0)
        return true;
    for (const std::vector<TenRow>* ten : {&tens.all_time, &tens.week, &tens.today})
        if (ten->size() < kTopCount || score >= ten->back().entry.score)
            return true;
    return false;
}

bool forget_old_lines(SqlConnection& db, std::int64_t now, std::string& error)
{
    SqlRows forgotten = db.run("DELETE FROM recent_lines WHERE stored_at <= $1", {now - kRepeatWindow.count()});
    error = forgotten.error;
    return forgotten.ok;
}

} // namespace fortaklya::records
