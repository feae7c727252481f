#pragma once
// The command line: one table of options (options.cpp) gives both the parsing and --help.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client_address.h"
#include "core/record_line.h"

namespace fortaklya::records {

struct Options {
    std::string host = "127.0.0.1";
    int port = kRecordsPort;
    std::string db_path; // empty: the default under the user's data folder
    // Submissions per client address: a player wins at most one bet every few seconds.
    double rate_burst = 10;
    double rate_per_second = 0.25;
    int threads = 0; // HTTP threads; 0: one per processor
    int max_connections = 4096;
    int max_per_address = 32;               // 0: no cap
    std::vector<IpAddress> trusted_proxies; // whose X-Real-IP is believed
    std::string metrics_host;               // empty: no metrics listener
    int metrics_port = 0;
    // A connection is closed once its request headers are this late, or once it has sent
    // and read nothing for this long.
    int header_timeout_seconds = 10;
    int idle_timeout_seconds = 10;
    bool help = false;
    bool version = false;

    // Moderation: act on the database (of a running server, too) and exit.
    enum class Command {
        Serve,
        List,
        Remove,
        BanName,
        CopyTo // the whole store into an empty one (store_copy.h)
    };
    Command command = Command::Serve;
    std::int64_t remove_id = 0;
    std::string ban_name;
    std::string copy_target;
    int list_count = 30;
};

// nullopt and a one-line reason for a bad command line.
std::optional<Options> parse_options(int argc, char** argv, std::string& error);
std::string usage_text();

// The database file: the given path (a folder, existing or a new name without an
// extension, gets records.sqlite3 inside it), or
// $XDG_DATA_HOME/fortaklya/records.sqlite3, else ~/.local/share/fortaklya/...
// Creates the folder. Empty and a reason when that fails.
std::string resolve_db_path(const std::string& given, std::string& error);

} // namespace fortaklya::records
