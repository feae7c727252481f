#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

namespace fortaklya {

class PortProbe;

// Gives an installed game its own records server: when the records host is the build's
// default on this machine and nothing answers there, starts fortaklya-records through
// fortaklya-records-keeper, in the background. The game holds a lease on the server for
// as long as it runs; the keeper stops the server a while after the last game has gone.
class RecordsServerLauncher : public QObject {
    Q_OBJECT
public:
    struct Setup {
        QString listen;      // the server's address, host:port on loopback
        QString keeper;      // fortaklya-records-keeper
        QString server;      // fortaklya-records
        QString data_folder; // the database, the lease and the server's log
        double linger = kDefaultLinger;
    };
    static constexpr double kDefaultLinger = 120;

    // The server's address when `records_host` is `default_host` and names this machine;
    // nullopt for any other host: a server elsewhere is never ours to start.
    static std::optional<QString> local_address(const QString& records_host, const QString& default_host);
    // Everything for a start, found beside the game in `program_folder` (the build tree
    // or the installed tree); nullopt when the keeper or the server is missing. The data
    // folder is the player's; FORTAKLYA_RECORDS_SERVER_LINGER sets the linger in seconds.
    static std::optional<Setup> find(const QString& listen, const QString& program_folder);

    explicit RecordsServerLauncher(Setup setup, QObject* parent = nullptr);
    ~RecordsServerLauncher() override;

    // Takes the lease and makes sure a server answers, starting one when none does, then
    // calls `ready` (also when no server could be had: the download then reports it).
    // Returns at once.
    void ensure(std::function<void()> ready);

    // Whether this game started the keeper (for tests).
    bool started_one() const { return started_; }

private:
    void take_lease();
    void probe();
    void probe_failed();
    void drop_probe();
    void finish();

    Setup setup_;
    std::function<void()> ready_;
    int lease_ = -1;
    bool started_ = false;
    QElapsedTimer clock_;
    QTimer retry_;
    QTimer probe_timeout_;
    std::unique_ptr<PortProbe> probe_;
};

} // namespace fortaklya
