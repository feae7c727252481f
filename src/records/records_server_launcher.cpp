/*
 * Finds or starts this home's records server through its keeper process and hands its loopback
 * address to one callback. ensure() opens the lease file in the data folder once, then
 * take_lease() takes a shared lock on it, retrying every 50 ms while another process holds it
 * exclusively. look() then polls the address file every 50 ms and starts the keeper at most once
 * per ensure(). finish() passes the address, or nullopt after the start wait, to the stored
 * callback. running_address() trusts the address file only while someone else holds a lock that
 * blocks a shared one.
 */
#include "records/records_server_launcher.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "files/shared_file.h"
#include "records/network.h"

namespace fortaklya {

namespace {

// How long a game waits for a keeper that is stopping its server (it gives the server
// ten seconds), and for a server it started to say where it listens, before it goes on
// without.
constexpr qint64 kLeaseWaitMs = 12000;
// Counted from when take_lease() moves on to look(), since it restarts clock_; the lease wait is
// counted from ensure().
constexpr qint64 kStartWaitMs = 8000;

const QString kLeaseFile = QStringLiteral("records-server.lease");
const QString kAddressFile = QStringLiteral("records-server.address");

bool executable(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

// "127.0.0.1:41234" or "[::1]:41234": a loopback host and a port other than 0.
bool loopback_address(const QString& text)
{
    const QUrl url(QStringLiteral("http://") + text + u'/', QUrl::StrictMode);
    if (!url.isValid() || url.port() <= 0 || url.userInfo().size() || url.path() != QLatin1String("/"))
        return false;
    // Without the network module no host counts as loopback.
    Network* net = network();
    return net && net->is_loopback(url.host());
}

} // namespace

std::optional<QString> RecordsServerLauncher::local_host(const QString& records_host, const QString& default_host)
{
    // Both sides are trimmed, so " localhost:8080" still matches "localhost:8080"; any other host
    // is left to whoever serves it.
    if (records_host.trimmed() != default_host.trimmed())
        return std::nullopt;
    const QUrl url(QStringLiteral("http://") + records_host.trimmed() + u'/', QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    // Only the host is kept; the port in records_host is dropped, since the keeper's server gets
    // its port from the system.
    QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        host = QStringLiteral("127.0.0.1");
    Network* net = network();
    if (!net || !net->is_loopback(host))
        return std::nullopt;
    // Bracketed so look() can append ":0", giving "[::1]:0".
    if (net->is_ipv6(host))
        host = u'[' + host + u']';
    return host;
}

bool RecordsServerLauncher::machine_service_enabled(const QString& systemd_folder)
{
    // Only the *.wants folders directly under systemd_folder are searched, and a link counts even
    // when its target is gone, because isSymLink() does not follow it.
    QDirIterator wants(systemd_folder, {QStringLiteral("*.wants")}, QDir::Dirs | QDir::NoDotAndDotDot);
    while (wants.hasNext())
        if (QFileInfo(wants.next() + QStringLiteral("/fortaklya-records.service")).isSymLink())
            return true;
    return false;
}

std::optional<RecordsServerLauncher::Setup> RecordsServerLauncher::find(const QString& listen_host,
                                                                        const QString& program_folder)
{
    Setup setup;
    setup.listen_host = listen_host;
    const QDir here(program_folder);
    // The keeper must sit in the program folder itself; the server is looked for in three folders
    // relative to it, and the first executable one wins.
    setup.keeper = here.filePath(QStringLiteral("fortaklya-records-keeper"));
    if (!executable(setup.keeper))
        return std::nullopt;
    // Installed, the server lies in bin/ and the game in its own folder; in the build
    // tree each has its own folder.
    for (const char* folder : {".", FORTAKLYA_SERVER_FROM_INSTALLED_GAME, FORTAKLYA_SERVER_FROM_BUILT_GAME}) {
        const QString candidate =
            QDir::cleanPath(here.filePath(QString::fromUtf8(folder) + QStringLiteral("/fortaklya-records")));
        if (executable(candidate)) {
            setup.server = candidate;
            break;
        }
    }
    if (setup.server.isEmpty())
        return std::nullopt;
    setup.data_folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (setup.data_folder.isEmpty())
        return std::nullopt;
    bool ok = false;
    // Unset, non-numeric, infinite or out-of-range values keep the default of 120 seconds: "30.5"
    // gives 30.5, while "-1" and "90000" leave 120.
    const double linger = qEnvironmentVariable("FORTAKLYA_RECORDS_SERVER_LINGER").toDouble(&ok);
    if (ok && std::isfinite(linger) && linger >= 0 && linger <= 86400)
        setup.linger = linger;
    return setup;
}

std::optional<QString> RecordsServerLauncher::running_address(const QString& data_folder)
{
    const QByteArray path = QFile::encodeName(data_folder + u'/' + kAddressFile);
    // Never waits: whatever stands there, a pipe included, is only looked at.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    std::optional<QString> address;
    struct stat info {};
    // The keeper holds the lock for as long as its server runs.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_SH | LOCK_NB) != 0
        && errno == EWOULDBLOCK) {
        char text[128];
        const ssize_t n = ::pread(fd, text, sizeof text, 0);
        if (n > 1 && text[n - 1] == '\n') {
            const QString line = QString::fromLatin1(text, n - 1);
            if (loopback_address(line))
                address = line;
        }
    }
    ::close(fd);
    return address;
}

RecordsServerLauncher::RecordsServerLauncher(Setup setup, QObject* parent) : QObject(parent), setup_(std::move(setup))
{
    // callOnTimeout() with Qt::SingleShotConnection disconnects after firing, so each retry runs
    // exactly one step and retries do not pile up connections.
    retry_.setSingleShot(true);
}

RecordsServerLauncher::~RecordsServerLauncher()
{
    // Closing the descriptor releases this game's shared lock on the lease.
    if (lease_ >= 0)
        ::close(lease_);
}

void RecordsServerLauncher::ensure(std::function<void(std::optional<QString>)> ready)
{
    // Only the latest callback is kept.
    ready_ = std::move(ready);
    started_now_ = false;
    clock_.start();
    // The lease is opened once per object; later ensure() calls reuse the descriptor and its lock.
    if (lease_ < 0) {
        QDir().mkpath(setup_.data_folder);
        // Only files of ours there: a pipe or a folder in their place is set aside.
        for (const QString& name : {kLeaseFile, kAddressFile}) {
            const QFileInfo info(setup_.data_folder + u'/' + name);
            if ((info.exists() || info.isSymLink()) && !info.isFile())
                set_aside_damaged_file(info.filePath());
        }
        const QByteArray lease = QFile::encodeName(setup_.data_folder + u'/' + kLeaseFile);
        // If this open fails, lease_ stays -1 and take_lease() goes straight to look() without any
        // lock.
        lease_ = ::open(lease.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0600);
    }
    take_lease();
}

void RecordsServerLauncher::take_lease()
{
    // Refused only while a keeper stops its server; then this game starts a new one.
    if (lease_ >= 0 && ::flock(lease_, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK
        && clock_.elapsed() < kLeaseWaitMs) {
        retry_.callOnTimeout(this, &RecordsServerLauncher::take_lease, Qt::SingleShotConnection);
        retry_.start(50);
        return;
    }
    clock_.start();
    look();
}

void RecordsServerLauncher::look()
{
    if (std::optional<QString> address = running_address(setup_.data_folder)) {
        finish(std::move(address));
        return;
    }
    if (!started_now_) {
        // started_ stays set for started_one(); started_now_ limits starts to one per ensure().
        started_ = started_now_ = true;
        const QString data = setup_.data_folder + u'/';
        // The keeper is detached so it can outlive the game. The server listens on port 0, so the
        // system picks the port. Its result is not checked: a failed start only shows as the poll
        // timing out.
        QProcess::startDetached(setup_.keeper,
                                {QStringLiteral("--lease"), data + kLeaseFile, QStringLiteral("--address"),
                                 data + kAddressFile, QStringLiteral("--linger"), QString::number(setup_.linger),
                                 QStringLiteral("--log"), data + QStringLiteral("records-server.log"),
                                 QStringLiteral("--"), setup_.server, QStringLiteral("--listen"),
                                 setup_.listen_host + QStringLiteral(":0"), QStringLiteral("--db"),
                                 data + QStringLiteral("records.sqlite3")},
                                setup_.data_folder);
    }
    if (clock_.elapsed() >= kStartWaitMs) {
        finish(std::nullopt);
        return;
    }
    // Polled every 50 ms, so the 8 s start wait allows at most about 160 looks.
    retry_.callOnTimeout(this, &RecordsServerLauncher::look, Qt::SingleShotConnection);
    retry_.start(50);
}

void RecordsServerLauncher::finish(std::optional<QString> address)
{
    address_ = address;
    // ready_ is emptied before the call, so a callback that calls ensure() again keeps its new
    // callback, and each callback runs at most once.
    if (auto ready = std::exchange(ready_, {}))
        ready(std::move(address));
}

} // namespace fortaklya
