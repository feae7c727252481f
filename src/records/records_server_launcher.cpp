#include "records/records_server_launcher.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

#include "records/network.h"

namespace fortaklya {

namespace {

// How long a game waits for a keeper that is stopping its server (it gives the server
// ten seconds), and for a server it started to answer, before it goes on without.
constexpr qint64 kLeaseWaitMs = 12000;
constexpr qint64 kStartWaitMs = 8000;
constexpr int kProbeTimeoutMs = 2000;

bool executable(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

} // namespace

std::optional<QString> RecordsServerLauncher::local_address(const QString& records_host, const QString& default_host)
{
    if (records_host.trimmed() != default_host.trimmed())
        return std::nullopt;
    const QUrl url(QStringLiteral("http://") + records_host.trimmed() + u'/', QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        host = QStringLiteral("127.0.0.1");
    Network* net = network();
    if (!net || !net->is_loopback(host))
        return std::nullopt;
    const int port = url.port(80);
    if (net->is_ipv6(host))
        host = u'[' + host + u']';
    return host + u':' + QString::number(port);
}

std::optional<RecordsServerLauncher::Setup> RecordsServerLauncher::find(const QString& listen,
                                                                        const QString& program_folder)
{
    Setup setup;
    setup.listen = listen;
    const QDir here(program_folder);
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
    const double linger = qEnvironmentVariable("FORTAKLYA_RECORDS_SERVER_LINGER").toDouble(&ok);
    if (ok && std::isfinite(linger) && linger >= 0 && linger <= 86400)
        setup.linger = linger;
    return setup;
}

RecordsServerLauncher::RecordsServerLauncher(Setup setup, QObject* parent) : QObject(parent), setup_(std::move(setup))
{
    retry_.setSingleShot(true);
    probe_timeout_.setSingleShot(true);
    connect(&probe_timeout_, &QTimer::timeout, this, &RecordsServerLauncher::probe_failed);
}

RecordsServerLauncher::~RecordsServerLauncher()
{
    if (lease_ >= 0)
        ::close(lease_);
}

void RecordsServerLauncher::ensure(std::function<void()> ready)
{
    ready_ = std::move(ready);
    clock_.start();
    if (lease_ < 0) {
        QDir().mkpath(setup_.data_folder);
        const QByteArray lease = QFile::encodeName(setup_.data_folder + QStringLiteral("/records-server.lease"));
        lease_ = ::open(lease.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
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
    probe();
}

void RecordsServerLauncher::probe()
{
    Network* net = network();
    if (!net) {
        finish();
        return;
    }
    const int colon = setup_.listen.lastIndexOf(u':');
    QString host = setup_.listen.left(colon);
    if (host.startsWith(u'['))
        host = host.mid(1, host.size() - 2);
    probe_timeout_.start(kProbeTimeoutMs);
    probe_ = net->probe(host, setup_.listen.mid(colon + 1).toUShort(), [this](bool answered) {
        if (answered)
            finish();
        else
            probe_failed();
    });
}

void RecordsServerLauncher::drop_probe()
{
    probe_timeout_.stop();
    probe_.reset();
}

void RecordsServerLauncher::probe_failed()
{
    drop_probe();
    if (!started_) {
        started_ = true;
        const QString data = setup_.data_folder + u'/';
        QProcess::startDetached(setup_.keeper,
                                {QStringLiteral("--lease"), data + QStringLiteral("records-server.lease"),
                                 QStringLiteral("--linger"), QString::number(setup_.linger), QStringLiteral("--log"),
                                 data + QStringLiteral("records-server.log"), QStringLiteral("--"), setup_.server,
                                 QStringLiteral("--listen"), setup_.listen, QStringLiteral("--db"),
                                 data + QStringLiteral("records.sqlite3")},
                                setup_.data_folder);
    }
    if (clock_.elapsed() >= kStartWaitMs) {
        finish();
        return;
    }
    retry_.callOnTimeout(this, &RecordsServerLauncher::probe, Qt::SingleShotConnection);
    retry_.start(100);
}

void RecordsServerLauncher::finish()
{
    drop_probe();
    if (auto ready = std::exchange(ready_, {}))
        ready();
}

} // namespace fortaklya
