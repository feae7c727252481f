#pragma once
// A small HTTP/1.1 server on loopback for the records tests: serves canned replies by
// path and keeps every request line exactly as it arrived.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

namespace fortaklya::testing {

struct StubReply {
    int status = 200;
    QByteArray body;
    bool send_length = true;  // false: the body ends when the connection closes
    bool answer = true;       // false: accept the request and never reply
    int delay_ms = 0;         // wait this long before replying
    int trickle_ms = 0;       // send the body one byte at a time, this far apart
    QByteArray extra_headers; // whole header lines, each ending in "\r\n"
    bool acknowledge = false; // the body is "OK <id>" for the request's &id=, as the records server says
};

// The header that marks a reply as the records server's own.
inline const QByteArray kRecordsServerMark = "X-Fortaklya-Records: 1\r\n";

class HttpStub : public QObject {
    Q_OBJECT
public:
    HttpStub();
    ~HttpStub() override;

    quint16 port() const { return port_; }
    // host:port as the game takes it.
    QString host() const;

    // Stops listening (connections are refused) and listens again on the same port.
    void go_down();
    bool come_up();

    // The reply for a path (the request target without its query); other paths get 404.
    void serve(const QByteArray& path, const StubReply& reply) { routes_[path] = reply; }

    // "GET /target HTTP/1.1", one per request, in order of arrival.
    QList<QByteArray> request_lines;
    // The raw request targets of the requests for `path`.
    QList<QByteArray> targets_for(const QByteArray& path) const;

private:
    void on_connection();
    void on_data(QTcpSocket* socket);
    void reply(QTcpSocket* socket, const StubReply& r);

    QTcpServer server_;
    quint16 port_ = 0;
    QMap<QByteArray, StubReply> routes_;
    QMap<QTcpSocket*, QByteArray> pending_;
    QList<QPointer<QTcpSocket>> held_;
};

// A loopback port nobody listens on.
quint16 closed_port();

} // namespace fortaklya::testing
Q_DECLARE_METATYPE(fortaklya::testing::StubReply)
