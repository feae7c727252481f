#pragma once
// Starting fortaklya-records for a test and talking to it byte for byte: requests go
// out exactly as written (QUrl would tidy the very escapes under test).
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

namespace server_test {

inline const QByteArray kRecordsTarget = "/games/tesmora/fortaklya/internet/one/records.dat";
inline const QByteArray kRecordsWeekTarget = "/games/tesmora/fortaklya/internet/one/records-week.dat";
inline const QByteArray kRecordsTodayTarget = "/games/tesmora/fortaklya/internet/one/records-today.dat";
inline const QByteArray kSaveTarget = "/games/tesmora/fortaklya/game_save.php";

struct Reply {
    int status = 0; // 0: no answer (refused connection, reset, timeout)
    QByteArray headers;
    QByteArray body;
    QByteArray header(const QByteArray& name) const;
};

struct Request {
    QByteArray method = "GET";
    QByteArray target;
    QList<QPair<QByteArray, QByteArray>> headers;
    QHostAddress from; // source address on loopback; null for the default
};

Reply send(quint16 port, const Request& request);
inline Reply get(quint16 port, const QByteArray& target)
{
    return send(port, Request{"GET", target, {}, {}});
}

// Raw bytes over one connection, for what QTcpSocket would tidy up or cannot do.
struct Exchange {
    QByteArray received;
    bool closed = false; // the server ended the connection (end of stream or reset)
    bool connected = false;
};
struct RawOptions {
    int waitMs = 5000;      // how long to read after sending
    bool halfClose = false; // shut down our sending side after the bytes
    QByteArray from;        // source address on loopback ("127.0.0.5"); empty: default
};
Exchange exchange(quint16 port, const QByteArray& bytes, const RawOptions& options = {});
// The status codes of the replies in a stream of HTTP/1.1 replies, in order.
QList<int> replyStatuses(const QByteArray& stream);
// A connected socket (-1 on failure), for tests that hold connections open.
int openConnection(quint16 port, const QByteArray& from = {});
// True when the server closed the socket within waitMs (reading and dropping any reply).
bool closedByServer(int fd, int waitMs);
// Resident memory of a process in KiB.
qint64 residentKiB(qint64 pid);

// The line the game sends: " 1", the name right-aligned in 50 columns, the score in 10,
// as windows-1251 bytes.
QByteArray recordLine(const QString& name, qint64 score);
// The save target with every byte of the line escaped but the unreserved ones.
QByteArray saveTarget(const QByteArray& lineBytes);
int submit(quint16 port, const QString& name, qint64 score, const QHostAddress& from = {});
// A fresh record id as the game makes one: 32 lower-case hex digits.
QByteArray newRecordId();
// The save target for a record with an id (and a game id, when not empty) after the line.
QByteArray saveTargetWithId(const QByteArray& lineBytes, const QByteArray& id, const QByteArray& game = {});

// records.dat decoded from windows-1251.
QString recordsText(const QByteArray& body);
// The file the server should send for these entries, best first.
QString expectedRecords(const QList<QPair<QString, qint64>>& best);

// The store under test: SQLite files, or (FORTAKLYA_TEST_STORE=postgres) databases on the
// throwaway PostgreSQL that tests/server/pg_cluster.sh started for the run.
bool onPostgres();
// A new, empty database for one server: a file in dir, or a fresh PostgreSQL database
// (its URI). Empty when the PostgreSQL cluster cannot be reached.
QString newDatabase(const QTemporaryDir& dir, const QString& fileName = QStringLiteral("records.sqlite3"));
// The folder of the run's PostgreSQL cluster (empty without one), for stopping and
// starting it with pg_cluster.sh.
QString pgClusterPointer();
// Runs pg_cluster.sh `command` (stop, start, freeze, thaw) on the run's cluster; true when it
// succeeded.
bool runCluster(const QString& command, const QStringList& more = {});

// Runs fn(index) on n threads at once and waits for all of them.
template <typename Fn>
void onThreads(int n, Fn fn)
{
    QList<QThread*> threads;
    for (int i = 0; i < n; ++i)
        threads << QThread::create(fn, i);
    for (QThread* t : threads)
        t->start();
    for (QThread* t : threads) {
        t->wait();
        delete t;
    }
}

// The helpers below take a SQLite file or a PostgreSQL URI alike.
struct StoredRow {
    QString name;
    qint64 score = 0;
};
// Every row of the database file in acceptance order, read with the SQLite C API.
QList<StoredRow> storedRows(const QString& dbPath, QString* error = nullptr);
QString journalMode(const QString& dbPath);
bool execSql(const QString& dbPath, const QByteArray& sql, QString* error = nullptr);
// The first column of every row a query returns, as text (NULL as a null QByteArray).
QList<QByteArray> sqlColumn(const QString& dbPath, const QByteArray& sql, QString* error = nullptr);

// Holds the database's write lock (SQLite: BEGIN IMMEDIATE; PostgreSQL: the tables locked
// against writers), so that saves queue up behind it until release().
class WriteHold {
public:
    explicit WriteHold(const QString& db);
    ~WriteHold();
    WriteHold(const WriteHold&) = delete;
    WriteHold& operator=(const WriteHold&) = delete;
    bool held() const { return held_; }
    void release();

private:
    void* sqlite_ = nullptr;
    void* postgres_ = nullptr;
    bool held_ = false;
};

class RecordsServer {
public:
    // The rate limit is off unless the arguments name it.
    explicit RecordsServer(QString dbPath, QStringList extraArgs = {});
    ~RecordsServer();

    // Starts on 127.0.0.1:0 and waits for "listening on ..."; false with log() on failure.
    bool start(const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());
    // Runs the server through this command (which must exec it, keeping its pid), e.g. a
    // mount namespace of its own.
    void setLauncher(const QStringList& command) { launcher_ = command; }
    quint16 port() const { return port_; }
    // With --metrics-listen 127.0.0.1:0 among the arguments: the port it printed.
    quint16 metricsPort() const { return metricsPort_; }
    qint64 pid() const;
    // Sends the signal and waits: true for a normal exit with code 0.
    bool stop(int signalNumber);
    void killHard();
    QString log() const; // what the server wrote to standard error
    // Runs the server binary on this database with other arguments (the moderation
    // commands) and returns its exit code; output goes to *out.
    int runCommand(const QStringList& args, QString* out = nullptr) const;
    QString dbPath() const { return dbPath_; }

private:
    QString dbPath_;
    QStringList extraArgs_;
    QStringList launcher_;
    QString logPath_;
    std::unique_ptr<QProcess> process_;
    quint16 port_ = 0;
    quint16 metricsPort_ = 0;
};

} // namespace server_test
