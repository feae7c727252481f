#pragma once
// The command line.
#include <optional>
#include <string>

namespace fortaklya::records {

struct Options {
    std::string host = "127.0.0.1";
    int port = 8093;
    std::string db_path;            // empty: the default under the user's data folder
    double rate_burst = 20;
    double rate_per_second = 2;
    int threads = 64;               // one per open connection
    bool trust_proxy = false;       // take the client address from X-Real-IP
    bool help = false;
    bool version = false;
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
