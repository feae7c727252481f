#include "server_harness.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTcpSocket>

#include <signal.h>
#include <sqlite3.h>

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

QByteArray recordLine(const QString& name, qint64 score)
{
    QString line = QStringLiteral(" 1") + name.rightJustified(50) + QString::number(score).rightJustified(10);
    return QByteArray::fromStdString(fortaklya::encode_cp1251(toU16(line)));
}

QByteArray saveTarget(const QByteArray& lineBytes)
{
    return kSaveTarget + "?Code=" + lineBytes.toPercentEncoding();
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

QList<StoredRow> storedRows(const QString& dbPath, QString* error)
{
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
    if (sqlite3_prepare_v2(db, "SELECT name, score FROM records ORDER BY id", -1, &select, nullptr)
        == SQLITE_OK) {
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
    logPath_ = QDir::tempPath()
               + QStringLiteral("/fortaklya-records-test-%1-%2.log")
                     .arg(QCoreApplication::applicationPid())
                     .arg(++serial);
    process_ = std::make_unique<QProcess>();
    process_->setProcessEnvironment(env);
    process_->setStandardErrorFile(logPath_);
    QStringList args{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")};
    if (!dbPath_.isEmpty())
        args << QStringLiteral("--db") << dbPath_;
    process_->start(QStringLiteral(FORTAKLYA_RECORDS_SERVER), args + extraArgs_);
    if (!process_->waitForStarted(10000))
        return false;
    QByteArray out;
    QDeadlineTimer deadline(15000);
    while (!out.contains('\n') && !deadline.hasExpired()) {
        if (!process_->waitForReadyRead(500) && process_->state() != QProcess::Running)
            return false;
        out += process_->readAllStandardOutput();
    }
    auto match = QRegularExpression(QStringLiteral("^listening on 127\\.0\\.0\\.1:(\\d+)\n"))
                     .match(QString::fromUtf8(out));
    if (!match.hasMatch())
        return false;
    port_ = static_cast<quint16>(match.captured(1).toUInt());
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

QString RecordsServer::log() const
{
    QFile file(logPath_);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace server_test
