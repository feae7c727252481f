#include "server_harness.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUuid>

#include <arpa/inet.h>
#include <fcntl.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/cp1251.h"

namespace server_test {

namespace {

std::u16string toU16(const QString& s)
{
    return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), s.size());
}

QString fromU16(const std::u16string& s)
{
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace

QByteArray Reply::header(const QByteArray& name) const
{
    for (const QByteArray& line : headers.split('\n')) {
        int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

Reply send(quint16 port, const Request& request)
{
    Reply reply;
    QTcpSocket socket;
    if (!request.from.isNull() && !socket.bind(request.from))
        return reply;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(10000))
        return reply;
    QByteArray out = request.method + ' ' + request.target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (const auto& [name, value] : request.headers)
        out += name + ": " + value + "\r\n";
    out += "Connection: close\r\n\r\n";
    socket.write(out);

    QByteArray in;
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(1000)) {
            if (socket.state() != QAbstractSocket::ConnectedState)
                break;
            continue;
        }
        in += socket.readAll();
    }
    in += socket.readAll();

    int end = in.indexOf("\r\n\r\n");
    if (end < 0 || !in.startsWith("HTTP/1.1 "))
        return reply;
    reply.status = in.mid(9, 3).toInt();
    reply.headers = in.left(end);
    reply.body = in.mid(end + 4);
    return reply;
}

int openConnection(quint16 port, const QByteArray& from)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (!from.isEmpty()) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from.constData(), &local.sin_addr);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            ::close(fd);
            return -1;
        }
    }
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(port);
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

namespace {

// Reads until the end of the stream, a reset or the deadline; true when the stream ended.
// Looks at least once, so a wait of 0 asks whether the server has closed by now.
bool readUntilClosed(int fd, int waitMs, QByteArray* into)
{
    QDeadlineTimer deadline(waitMs);
    char buffer[65536];
    do {
        pollfd p{fd, POLLIN, 0};
        int ready = ::poll(&p, 1, static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
        if (ready <= 0)
            continue;
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return true;
        if (into)
            into->append(buffer, n);
    } while (!deadline.hasExpired());
    return false;
}

} // namespace

bool closedByServer(int fd, int waitMs)
{
    return readUntilClosed(fd, waitMs, nullptr);
}

Exchange exchange(quint16 port, const QByteArray& bytes, const RawOptions& options)
{
    Exchange result;
    int fd = openConnection(port, options.from);
    if (fd < 0)
        return result;
    result.connected = true;
    // A server that refuses early may close before everything is sent; that is an answer.
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = ::send(fd, bytes.constData() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += n;
    }
    if (options.halfClose)
        ::shutdown(fd, SHUT_WR);
    result.closed = readUntilClosed(fd, options.waitMs, &result.received);
    ::close(fd);
    return result;
}

QList<int> replyStatuses(const QByteArray& stream)
{
    QList<int> statuses;
    qsizetype at = 0;
    while ((at = stream.indexOf("HTTP/1.1 ", at)) >= 0) {
        // Only at the start of a reply: the stream start or right after a body.
        statuses << stream.mid(at + 9, 3).toInt();
        qsizetype end = stream.indexOf("\r\n\r\n", at);
        if (end < 0)
            break;
        QByteArray head = stream.mid(at, end - at);
        qsizetype length = 0;
        for (const QByteArray& line : head.split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        at = end + 4 + length;
    }
    return statuses;
}

qint64 residentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

QByteArray recordLine(const QString& name, qint64 score)
{
    QString line = QStringLiteral(" 1") + name.rightJustified(50) + QString::number(score).rightJustified(10);
    return QByteArray::fromStdString(fortaklya::encode_cp1251(toU16(line)));
}

QByteArray saveTarget(const QByteArray& lineBytes)
{
    return kSaveTarget + "?Code=" + lineBytes.toPercentEncoding();
}

QByteArray newRecordId()
{
    return QUuid::createUuid().toRfc4122().toHex();
}

QByteArray saveTargetWithId(const QByteArray& lineBytes, const QByteArray& id, const QByteArray& game)
{
    return saveTarget(lineBytes) + "&id=" + id + (game.isEmpty() ? QByteArray() : "&game=" + game);
}

int submit(quint16 port, const QString& name, qint64 score, const QHostAddress& from)
{
    return send(port, Request{"GET", saveTarget(recordLine(name, score)), {}, from}).status;
}

QString recordsText(const QByteArray& body)
{
    return fromU16(fortaklya::decode_cp1251(std::string_view(body.constData(), body.size())));
}

QString expectedRecords(const QList<QPair<QString, qint64>>& best)
{
    QString out = QStringLiteral(">*<");
    for (int i = 0; i < 10; ++i) {
        if (i < best.size())
            out += best[i].first + ">*<" + QString::number(best[i].second) + ">*<";
        else
            out += QStringLiteral(">*<0>*<");
    }
    return out;
}

bool onPostgres()
{
    return qEnvironmentVariable("FORTAKLYA_TEST_STORE") == QStringLiteral("postgres");
}

QString pgClusterPointer()
{
    return QStringLiteral(FORTAKLYA_TEST_PG_POINTER);
}

bool runCluster(const QString& command, const QStringList& more)
{
    QProcess process;
    process.start(QStringLiteral(FORTAKLYA_TEST_SOURCE_DIR "/tests/server/pg_cluster.sh"),
                  QStringList{command, pgClusterPointer()} + more);
    return process.waitForFinished(90000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

namespace {

bool isPostgres(const QString& db)
{
    return db.startsWith(QStringLiteral("postgresql://"));
}

// The URI of the cluster's maintenance database, from the folder pg_cluster.sh wrote.
QString clusterUri()
{
    QFile pointer(pgClusterPointer());
    if (!pointer.open(QIODevice::ReadOnly))
        return {};
    QFile uri(QString::fromUtf8(pointer.readAll().trimmed()) + QStringLiteral("/uri"));
    if (!uri.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(uri.readAll().trimmed());
}

// Runs SQL on a PostgreSQL database; the first column of every row as text.
bool pgQuery(const QString& uri, const QByteArray& sql, QList<QList<QByteArray>>* rows, QString* error)
{
    PGconn* c = PQconnectdb(uri.toUtf8().constData());
    bool ok = PQstatus(c) == CONNECTION_OK;
    PGresult* r = ok ? PQexec(c, sql.constData()) : nullptr;
    ok = ok && (PQresultStatus(r) == PGRES_TUPLES_OK || PQresultStatus(r) == PGRES_COMMAND_OK);
    if (ok && rows) {
        for (int i = 0; i < PQntuples(r); ++i) {
            QList<QByteArray> row;
            for (int j = 0; j < PQnfields(r); ++j)
                row.append(PQgetisnull(r, i, j) ? QByteArray() : QByteArray(PQgetvalue(r, i, j), PQgetlength(r, i, j)));
            rows->append(row);
        }
    }
    if (!ok && error)
        *error = QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(c)).trimmed();
    PQclear(r);
    PQfinish(c);
    return ok;
}

} // namespace

QString newDatabase(const QTemporaryDir& dir, const QString& fileName)
{
    if (!onPostgres())
        return dir.filePath(fileName);
    static int serial = 0;
    const QString base = clusterUri();
    if (base.isEmpty())
        return {};
    const QString name = QStringLiteral("t%1_%2").arg(QCoreApplication::applicationPid()).arg(++serial);
    if (!pgQuery(base, "CREATE DATABASE " + name.toUtf8(), nullptr, nullptr))
        return {};
    QString uri = base;
    uri.replace(QStringLiteral("@/postgres?"), QStringLiteral("@/%1?").arg(name));
    return uri;
}

QList<StoredRow> storedRows(const QString& dbPath, QString* error)
{
    if (isPostgres(dbPath)) {
        QList<QList<QByteArray>> rows;
        QList<StoredRow> stored;
        pgQuery(dbPath, "SELECT name, score FROM records ORDER BY id", &rows, error);
        for (const auto& row : rows)
            stored.append({QString::fromUtf8(row[0]), row[1].toLongLong()});
        return stored;
    }
    QList<StoredRow> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(dbPath.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        if (error)
            *error = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("cannot open");
        sqlite3_close(db);
        return rows;
    }
    sqlite3_busy_timeout(db, 10000);
    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name, score FROM records ORDER BY id", -1, &select, nullptr) == SQLITE_OK) {
        while (sqlite3_step(select) == SQLITE_ROW) {
            QByteArray name(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)),
                            sqlite3_column_bytes(select, 0));
            rows.append({QString::fromUtf8(name), sqlite3_column_int64(select, 1)});
        }
    } else if (error) {
        *error = QString::fromUtf8(sqlite3_errmsg(db));
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    return rows;
}

QString journalMode(const QString& dbPath)
{
    sqlite3* db = nullptr;
    QString mode;
    if (sqlite3_open_v2(dbPath.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr) == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW)
            mode = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return mode;
}

bool execSql(const QString& dbPath, const QByteArray& sql, QString* error)
{
    if (isPostgres(dbPath))
        return pgQuery(dbPath, sql, nullptr, error);
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(dbPath.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    char* message = nullptr;
    ok = ok && sqlite3_exec(db, sql.constData(), nullptr, nullptr, &message) == SQLITE_OK;
    if (!ok && error)
        *error = message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_free(message);
    sqlite3_close(db);
    return ok;
}

QList<QByteArray> sqlColumn(const QString& dbPath, const QByteArray& sql, QString* error)
{
    QList<QByteArray> values;
    if (isPostgres(dbPath)) {
        QList<QList<QByteArray>> rows;
        pgQuery(dbPath, sql, &rows, error);
        for (const auto& row : rows)
            values.append(row.value(0));
        return values;
    }
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_open_v2(dbPath.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_busy_timeout(db, 10000);
        ok = sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK;
        while (ok && sqlite3_step(st) == SQLITE_ROW) {
            auto text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            values.append(text ? QByteArray(text, sqlite3_column_bytes(st, 0)) : QByteArray());
        }
    }
    if (!ok && error)
        *error = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("cannot open");
    sqlite3_finalize(st);
    sqlite3_close(db);
    return values;
}

WriteHold::WriteHold(const QString& db)
{
    if (isPostgres(db)) {
        PGconn* c = PQconnectdb(db.toUtf8().constData());
        postgres_ = c;
        PGresult* r = PQstatus(c) == CONNECTION_OK
                          ? PQexec(c, "BEGIN; LOCK TABLE records, record_ids, recent_lines IN EXCLUSIVE MODE")
                          : nullptr;
        held_ = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        return;
    }
    sqlite3* c = nullptr;
    held_ = sqlite3_open_v2(db.toUtf8().constData(), &c, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
            && sqlite3_exec(c, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite_ = c;
}

WriteHold::~WriteHold()
{
    release();
}

void WriteHold::release()
{
    if (postgres_) {
        PQclear(PQexec(static_cast<PGconn*>(postgres_), "ROLLBACK"));
        PQfinish(static_cast<PGconn*>(postgres_));
        postgres_ = nullptr;
    }
    if (sqlite_) {
        sqlite3_exec(static_cast<sqlite3*>(sqlite_), "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(static_cast<sqlite3*>(sqlite_));
        sqlite_ = nullptr;
    }
    held_ = false;
}

RecordsServer::RecordsServer(QString dbPath, QStringList extraArgs)
    : dbPath_(std::move(dbPath)), extraArgs_(std::move(extraArgs))
{
    if (!extraArgs_.contains(QStringLiteral("--rate-burst")))
        extraArgs_ << QStringLiteral("--rate-burst") << QStringLiteral("0");
}

RecordsServer::~RecordsServer()
{
    killHard();
    if (!logPath_.isEmpty())
        QFile::remove(logPath_);
}

bool RecordsServer::start(const QProcessEnvironment& env)
{
    killHard();
    static int serial = 0;
    if (!logPath_.isEmpty())
        QFile::remove(logPath_);
    logPath_ =
        QDir::tempPath()
        + QStringLiteral("/fortaklya-records-test-%1-%2.log").arg(QCoreApplication::applicationPid()).arg(++serial);
    process_ = std::make_unique<QProcess>();
    process_->setProcessEnvironment(env);
    process_->setStandardErrorFile(logPath_);
    QStringList args{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")};
    if (!dbPath_.isEmpty())
        args << QStringLiteral("--db") << dbPath_;
    if (launcher_.isEmpty())
        process_->start(QStringLiteral(FORTAKLYA_RECORDS_SERVER), args + extraArgs_);
    else
        process_->start(launcher_.front(),
                        launcher_.mid(1) + QStringList{QStringLiteral(FORTAKLYA_RECORDS_SERVER)} + args + extraArgs_);
    if (!process_->waitForStarted(10000))
        return false;
    QByteArray out;
    QDeadlineTimer deadline(15000);
    while (!out.contains('\n') && !deadline.hasExpired()) {
        if (!process_->waitForReadyRead(500) && process_->state() != QProcess::Running)
            return false;
        out += process_->readAllStandardOutput();
    }
    auto match =
        QRegularExpression(QStringLiteral("^listening on 127\\.0\\.0\\.1:(\\d+)\n")).match(QString::fromUtf8(out));
    if (!match.hasMatch())
        return false;
    port_ = static_cast<quint16>(match.captured(1).toUInt());
    metricsPort_ = 0;
    if (extraArgs_.contains(QStringLiteral("--metrics-listen"))) {
        const QRegularExpression metrics(QStringLiteral("\nmetrics on 127\\.0\\.0\\.1:(\\d+)\n"));
        while (!metrics.match(QString::fromUtf8(out)).hasMatch() && !deadline.hasExpired()) {
            if (!process_->waitForReadyRead(500) && process_->state() != QProcess::Running)
                return false;
            out += process_->readAllStandardOutput();
        }
        metricsPort_ = static_cast<quint16>(metrics.match(QString::fromUtf8(out)).captured(1).toUInt());
        if (metricsPort_ == 0)
            return false;
    }
    return port_ != 0;
}

qint64 RecordsServer::pid() const
{
    return process_ ? process_->processId() : 0;
}

bool RecordsServer::stop(int signalNumber)
{
    if (!process_ || process_->state() == QProcess::NotRunning)
        return false;
    ::kill(static_cast<pid_t>(process_->processId()), signalNumber);
    if (!process_->waitForFinished(20000)) {
        killHard();
        return false;
    }
    return process_->exitStatus() == QProcess::NormalExit && process_->exitCode() == 0;
}

void RecordsServer::killHard()
{
    if (process_ && process_->state() != QProcess::NotRunning) {
        process_->kill();
        process_->waitForFinished(10000);
    }
}

int RecordsServer::runCommand(const QStringList& args, QString* out) const
{
    QProcess process;
    process.start(QStringLiteral(FORTAKLYA_RECORDS_SERVER), QStringList{QStringLiteral("--db"), dbPath_} + args);
    if (!process.waitForFinished(30000))
        return -1;
    if (out)
        *out = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QString RecordsServer::log() const
{
    QFile file(logPath_);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace server_test
