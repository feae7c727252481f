/*
 * Runs a loopback HTTP server for tests. The constructor binds a port the system picks and keeps
 * it, so go_down and come_up can close and reopen that same port. Each socket's bytes collect in
 * pending_ until a blank line ends the head. The request line is then logged, and the canned
 * StubReply for its path is chosen, or a 404. A reply is sent at once, after a delay, or one byte
 * at a time, and then the connection closes.
 */
#include "records/http_stub.h"

#include <QTimer>
#include <memory>

namespace fortaklya::testing {

HttpStub::HttpStub()
{
    connect(&server_, &QTcpServer::newConnection, this, &HttpStub::on_connection);
    if (!server_.listen(QHostAddress::LocalHost, 0))
        qFatal("the test server cannot listen: %s", qPrintable(server_.errorString()));
    port_ = server_.serverPort();
}

void HttpStub::go_down()
{
    server_.close();
    // Closing the server leaves accepted sockets open, so they are aborted here. held_ holds
    // QPointers, so sockets already deleted read as null.
    for (const auto& socket : held_)
        if (socket)
            socket->abort();
}

bool HttpStub::come_up()
{
    return server_.listen(QHostAddress::LocalHost, port_);
}

HttpStub::~HttpStub()
{
    for (const auto& socket : held_)
        if (socket)
            socket->abort();
}

QString HttpStub::host() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

QList<QByteArray> HttpStub::targets_for(const QByteArray& path) const
{
    QList<QByteArray> out;
    for (const QByteArray& line : request_lines) {
        const QList<QByteArray> parts = line.split(' ');
        // Example: "GET /a?x=1 HTTP/1.1" splits into three parts and matches path "/a", which
        // yields "/a?x=1".
        if (parts.size() == 3 && parts[1].split('?').first() == path)
            out << parts[1];
    }
    return out;
}

void HttpStub::on_connection()
{
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        held_ << socket;
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { on_data(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void HttpStub::on_data(QTcpSocket* socket)
{
    QByteArray& buffer = pending_[socket];
    buffer += socket->readAll();
    // A head split across reads waits here until its blank line arrives.
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    const QByteArray head = buffer.left(end);
    buffer.remove(0, end + 4);
    // The request line is the head up to its first CRLF, or the whole head if it has only one
    // line.
    const QByteArray line = head.left(head.indexOf("\r\n") < 0 ? head.size() : head.indexOf("\r\n"));
    request_lines << line;

    const QList<QByteArray> parts = line.split(' ');
    const QByteArray path = parts.size() == 3 ? parts[1].split('?').first() : QByteArray();
    StubReply r;
    if (routes_.contains(path))
        r = routes_.value(path);
    else
        r.status = 404, r.body = "not here";
    // The socket stays open and unanswered until the client gives up or the stub aborts it.
    if (!r.answer)
        return;
    if (r.acknowledge) {
        const QByteArray target = parts.size() == 3 ? parts[1] : QByteArray();
        const qsizetype id = target.indexOf("&id=");
        // Example: target "/save?Code=x&id=abc" gives the body "OK abc"; mid takes at most 32
        // bytes of the id.
        r.body = id < 0 ? QByteArray("OK") : "OK " + target.mid(id + 4, 32);
        r.extra_headers += kRecordsServerMark;
    }
    if (r.delay_ms > 0) {
        // The guard becomes null if the socket is deleted after it disconnects, so a late timer
        // writes nothing.
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(r.delay_ms, this, [this, guard, r] {
            if (guard)
                reply(guard, r);
        });
        return;
    }
    reply(socket, r);
}

void HttpStub::reply(QTcpSocket* socket, const StubReply& r)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(r.status) + " Canned\r\n"
                     + "Content-Type: text/plain\r\nConnection: close\r\n" + r.extra_headers;
    if (r.send_length)
        out += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
    out += "\r\n";
    if (r.trickle_ms <= 0) {
        socket->write(out + r.body);
        socket->disconnectFromHost();
        return;
    }
    socket->write(out);
    // The timer is the socket's child, so it dies with the socket; sent is shared by every timeout
    // call.
    auto* timer = new QTimer(socket);
    auto sent = std::make_shared<qsizetype>(0);
    connect(timer, &QTimer::timeout, socket, [socket, timer, sent, body = r.body] {
        if (*sent >= body.size()) {
            timer->stop();
            socket->disconnectFromHost();
            return;
        }
        socket->write(body.mid((*sent)++, 1));
    });
    timer->start(r.trickle_ms);
}

quint16 closed_port()
{
    QTcpServer probe;
    // The port is released at once, so nothing listens there afterwards.
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace fortaklya::testing
