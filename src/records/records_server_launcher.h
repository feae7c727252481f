#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

namespace fortaklya {

// Gives an installed game its home's own records server: when the records host is the
// build's default on this machine and the machine-wide service is not enabled, the game
// uses the server that fortaklya-records-keeper runs for this home (its database in the
// home's data folder), starting the keeper when none runs. The server listens on a port
// the system gives it; the keeper writes its address into a file of the data folder and
// holds a lock on that file while the server runs, which is how a game finds its own
// home's server and knows it still runs: no port is guessed. The game holds a lease on
// the server for as long as it runs; the keeper stops the server a while after the last
// game of the home has gone.
class RecordsServerLauncher : public QObject {
    Q_OBJECT
public:
    struct Setup {
        QString listen_host; // the server's host on loopback; the system gives the port
        QString keeper;      // fortaklya-records-keeper
        QString server;      // fortaklya-records
        QString data_folder; // the database, the lease, the address and the server's log
        double linger = kDefaultLinger;
    };
    static constexpr double kDefaultLinger = 120;

    // The server's host when `records_host` is `default_host` and names this machine;
    // nullopt for any other host: a server elsewhere is never ours to start.
    static std::optional<QString> local_host(const QString& records_host, const QString& default_host);
    // Whether the package's machine-wide records service is enabled (systemd keeps a link
    // to it in a ".wants" folder of `systemd_folder`): then the games use that one.
    static bool machine_service_enabled(const QString& systemd_folder = QStringLiteral("/etc/systemd/system"));
    // Everything for a start, found beside the game in `program_folder` (the build tree
    // or the installed tree); nullopt when the keeper or the server is missing. The data
    // folder is the player's; FORTAKLYA_RECORDS_SERVER_LINGER sets the linger in seconds.
    static std::optional<Setup> find(const QString& listen_host, const QString& program_folder);
    // The address a home's keeper wrote in `data_folder`, when its keeper still runs.
    static std::optional<QString> running_address(const QString& data_folder);

    explicit RecordsServerLauncher(Setup setup, QObject* parent = nullptr);
    ~RecordsServerLauncher() override;

    // Takes the lease and finds the home's server, starting one when none runs, then
    // calls `ready` with its host:port, or nullopt when no server could be had. Returns
    // at once. Called again once the server is gone, it starts the home's server again.
    void ensure(std::function<void(std::optional<QString> address)> ready);

    // Whether this game started the keeper (for tests).
    bool started_one() const { return started_; }
    // The address found by the last ensure().
    const std::optional<QString>& address() const { return address_; }
    // Whether the home's keeper still holds `address` for its server: once it is gone, the
    // port may be anyone's.
    bool still_holds(const QString& address) const { return running_address(setup_.data_folder) == address; }

private:
    void take_lease();
    void look();
    void finish(std::optional<QString> address);

    Setup setup_;
    std::function<void(std::optional<QString>)> ready_;
    std::optional<QString> address_;
    int lease_ = -1;
    bool started_ = false;
    // This ensure() started the keeper: each ensure() starts one at most.
    bool started_now_ = false;
    QElapsedTimer clock_;
    QTimer retry_;
};

} // namespace fortaklya
