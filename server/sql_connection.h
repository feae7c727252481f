#pragma once
// One database connection as the storing rules see it (store_rules.h, moderation.cpp):
// statements with $1, $2... parameters, answered in rows of text. What differs between
// SQLite and PostgreSQL is named here (SqlDialect) and in sql_connection.cpp, and nowhere
// else.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct pg_conn;

namespace fortaklya::records {

// What the SQL of the two databases says differently.
struct SqlDialect {
    // Begins a transaction that writes: SQLite takes the file's write lock at once, so two
    // writers never both read and then both fail to write.
    const char* begin_write;
    // Follows a SELECT of rows the transaction will change, so servers judging the same
    // rows take turns.
    const char* lock_rows;
    // Run before a ban matches names: no server stores a row under the name meanwhile.
    // Empty where begin_write holds the whole database already.
    const char* lock_records;
    // Run before migrating: servers and commands starting at once migrate one by one.
    // Empty where begin_write holds the whole database already.
    const char* lock_migrations;
    // Begins a transaction that reads one snapshot of every table.
    const char* begin_snapshot;
    // Lifts the server's time-out on statements (for --copy-to, which the operator watches).
    const char* unbounded_statements;
    // One row when the table named $1 exists.
    const char* table_exists;
    // The last id given out to a result, also of one removed since.
    const char* last_record_id;
    // One row, "ok" when the database's file is not damaged; empty where the database
    // server keeps that itself.
    const char* integrity_check;
};

// A parameter: text, a whole number, or NULL.
class SqlParam {
public:
    SqlParam(std::nullptr_t) {}
    SqlParam(std::string_view text) : kind_(Kind::Text), text_(text) {}
    SqlParam(const std::string& text) : kind_(Kind::Text), text_(text) {}
    SqlParam(const char* text) : kind_(Kind::Text), text_(text) {}
    SqlParam(std::int64_t number) : kind_(Kind::Number), number_(number) {}
    SqlParam(int number) : kind_(Kind::Number), number_(number) {}
    // NULL for empty text: an empty id or game is no id or game.
    static SqlParam text_or_null(std::string_view text) { return text.empty() ? SqlParam(nullptr) : SqlParam(text); }
    static SqlParam flag(bool on) { return SqlParam(on ? 1 : 0); }

    bool is_null() const { return kind_ == Kind::Null; }
    bool is_number() const { return kind_ == Kind::Number; }
    std::string_view text() const { return text_; }
    std::int64_t number() const { return number_; }

private:
    enum class Kind {
        Null,
        Text,
        Number
    };
    Kind kind_ = Kind::Null;
    std::string_view text_;
    std::int64_t number_ = 0;
};

// What a statement answered.
struct SqlRows {
    bool ok = false;
    // A deadlock or serialization failure: running the transaction again may succeed.
    bool retryable = false;
    std::string error;
    std::vector<std::vector<std::optional<std::string>>> rows;
    std::int64_t changed = 0; // rows an INSERT, UPDATE or DELETE touched

    bool empty() const { return rows.empty(); }
    bool is_null(std::size_t row, std::size_t column) const { return !rows[row][column]; }
    std::string text(std::size_t row, std::size_t column) const { return rows[row][column].value_or(""); }
    std::int64_t number(std::size_t row, std::size_t column) const;
    // A boolean column: SQLite answers 1 or 0, PostgreSQL t or f.
    bool flag(std::size_t row, std::size_t column) const;
};

class SqlConnection {
public:
    virtual ~SqlConnection() = default;
    virtual const SqlDialect& dialect() const = 0;
    // Runs one statement, prepared on the first run and kept for the connection's life.
    virtual SqlRows run(const std::string& sql, std::initializer_list<SqlParam> params = {}) = 0;
    // Runs statements without parameters or results (BEGIN, COMMIT...); false and a reason
    // when one fails.
    virtual bool exec(const char* sql, std::string* error = nullptr) = 0;
    // Whether the connection can take the next statement.
    virtual bool usable() const = 0;
    // Ends a transaction that failed, if one is still open.
    void roll_back();
};

// On a connection the caller keeps open; neither closes it.
std::unique_ptr<SqlConnection> sqlite_sql(sqlite3* db);
// prepare: statements are prepared once and kept for the connection's life (for a
// connection that runs the same ones again and again); else each runs on its own.
std::unique_ptr<SqlConnection> postgres_sql(pg_conn* connection, bool prepare = true);

// Opens the database a moderator's command works on (a SQLite file or a PostgreSQL URI),
// brought up to the newest schema; it waits for a running server's commit rather than
// fail. nullptr and a reason on failure.
// before_migrating, when given, looks at the database first (false and a reason: refused).
std::unique_ptr<SqlConnection> open_sql(const std::string& database, std::string& error,
                                        const std::function<bool(SqlConnection&, std::string&)>& before_migrating = {});

// Runs statements without parameters on SQLite: the one helper for it.
bool sqlite_exec(sqlite3* db, const char* sql, std::string* error = nullptr);

} // namespace fortaklya::records
