#pragma once
// What talks to the network lives in a module of its own (fortaklya-network), loaded once
// the start window has been painted: Qt Network and what it links (Kerberos, libproxy)
// are not needed for the first frame.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

namespace fortaklya {

// What came back for one GET.
struct HttpReply {
    int status = 0;          // the HTTP status; 0 when no reply arrived (refused, time-out...)
    bool whole = false;      // no error, and a body within the limit, read whole
    QByteArray body;         // up to the limit and one byte more
    QByteArray content_type; // the reply's Content-Type
    // Every header of the reply, as it came; the records pick what they know.
    QList<QPair<QByteArray, QByteArray>> headers;
    // The reply carries "X-Fortaklya-Records: 1": it was written by our records server,
    // not by a proxy, a portal or another server on the way.
    bool from_records_server = false;
};

inline constexpr char kRecordsServerHeader[] = "X-Fortaklya-Records";

// GETs over HTTP: through the desktop's or the environment's proxy, a server on this
// machine always directly; redirects only within the same host; HTTP/1.1, no cache.
class HttpClient {
public:
    virtual ~HttpClient() = default;
    // Starts a GET and returns at once; `done` runs once, later, from the event loop, unless
    // cancel_all() or the client's end comes first. The whole transfer takes at most
    // `timeout_ms`; a body over `max_body` bytes ends it.
    virtual void get(const QUrl& url, int timeout_ms, qint64 max_body, std::function<void(const HttpReply&)> done) = 0;
    virtual void cancel_all() = 0;
};

// The module's offer.
class Network {
public:
    virtual ~Network() = default;
    virtual std::unique_ptr<HttpClient> make_http_client() = 0;
    // Whether `address` is an IP address of this machine's loopback ("::1", "127.0.0.1", "127.1.2.3").
    virtual bool is_loopback(const QString& address) = 0;
    // Whether `address` is an IPv6 address.
    virtual bool is_ipv6(const QString& address) = 0;
};

// The module's entry point, `Network* fortaklya_network_4()`. Its number goes up whenever
// these interfaces change, so a module left from another build is refused, not misread.
inline constexpr char kNetworkModuleEntry[] = "fortaklya_network_4";

// The module, loaded at the first call. Null when it cannot be loaded: every transfer then
// fails as with no network.
Network* network();

} // namespace fortaklya
