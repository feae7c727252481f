#include "options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace fortaklya::records {

namespace {

bool parse_host_port(std::string_view text, std::string& host, int& port)
{
    std::string_view port_text;
    if (text.starts_with('[')) {
        std::size_t close = text.find(']');
        if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':')
            return false;
        host = std::string(text.substr(1, close - 1));
        port_text = text.substr(close + 2);
    } else {
        std::size_t colon = text.rfind(':');
        if (colon == std::string_view::npos || text.find(':') != colon)
            return false;
        host = std::string(text.substr(0, colon));
        port_text = text.substr(colon + 1);
    }
    if (host.empty() || port_text.empty())
        return false;
    auto [end, ec] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
    return ec == std::errc() && end == port_text.data() + port_text.size() && port >= 0 && port <= 65535;
}

bool parse_number(std::string_view text, double& value)
{
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(value) && value >= 0;
}

bool parse_int(std::string_view text, int low, int high, int& value)
{
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

} // namespace

std::string usage_text()
{
    return "Usage: fortaklya-records [options]\n"
           "The records server of Fortaklya: keeps the top ten and takes new results.\n"
           "\n"
           "  --listen HOST:PORT        address to listen on (default 127.0.0.1:8093;\n"
           "                            port 0 picks a free one; [::1]:8093 for IPv6)\n"
           "  --db PATH|URI             SQLite database file, or a folder to keep\n"
           "                            records.sqlite3 in (an existing folder, or a\n"
           "                            new name without an extension; default\n"
           "                            $XDG_DATA_HOME/fortaklya/records.sqlite3);\n"
           "                            or a PostgreSQL URI (postgresql://...), which\n"
           "                            several servers may share; also taken from\n"
           "                            FORTAKLYA_RECORDS_DB when --db is not given\n"
           "  --rate-burst N            submissions an address may send at once (default 10)\n"
           "  --rate-per-second R       submissions per second an address gets back after\n"
           "                            its burst (default 0.25); 0 in either turns the\n"
           "                            limit off. IPv6 clients count per /64.\n"
           "  --threads N               HTTP threads (default: one per processor)\n"
           "  --max-connections N       open connections in all (default 4096); more are\n"
           "                            closed at once\n"
           "  --max-per-address N       open connections per client address (default 32;\n"
           "                            0: no cap); trusted proxies are exempt\n"
           "  --trust-proxy ADDR[,ADDR] believe X-Real-IP only from these peers (the\n"
           "                            reverse proxies in front of the server)\n"
           "  --metrics-listen HOST:PORT\n"
           "                            serve GET /metrics (Prometheus) on this address\n"
           "                            alone (default: off)\n"
           "\n"
           "Moderation, on the database of a running server too (it shows the change\n"
           "within a second); each needs --db unless the default is meant:\n"
           "  --list [N]                the best N results with their ids (default 30)\n"
           "  --remove ID               delete the result with this id\n"
           "  --ban-name NAME           delete every result under NAME (any case, any\n"
           "                            padding) and refuse it from now on\n"
           "  --copy-to PATH|URI        copy the whole store (results, record ids, bans)\n"
           "                            into an empty one, SQLite or PostgreSQL\n"
           "\n"
           "  --help                    show this text\n"
           "  --version                 show the version\n"
           "\n"
           "Prints \"listening on HOST:PORT\" once ready; logs one line per request to\n"
           "standard error (refusals: one line per address and minute); stops within a\n"
           "second on SIGTERM or SIGINT, after committing what it acknowledged.\n";
}

std::optional<Options> parse_options(int argc, char** argv, std::string& error)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::string_view value;
        bool has_value = false;
        if (std::size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            has_value = true;
        }
        auto take_value = [&]() -> bool {
            if (has_value)
                return true;
            if (i + 1 >= argc) {
                error = std::string(arg) + " needs a value";
                return false;
            }
            value = argv[++i];
            return true;
        };
        auto flag = [&]() -> bool {
            if (has_value) {
                error = std::string(arg) + " takes no value";
                return false;
            }
            return true;
        };

        if (arg == "--help" || arg == "-h") {
            if (!flag())
                return std::nullopt;
            options.help = true;
        } else if (arg == "--version") {
            if (!flag())
                return std::nullopt;
            options.version = true;
        } else if (arg == "--trust-proxy") {
            if (!take_value())
                return std::nullopt;
            auto proxies = parse_address_list(value);
            if (!proxies) {
                error = "--trust-proxy wants ADDR[,ADDR...] (IP addresses), got \"" + std::string(value) + "\"";
                return std::nullopt;
            }
            options.trusted_proxies.insert(options.trusted_proxies.end(), proxies->begin(), proxies->end());
        } else if (arg == "--list") {
            if (!flag())
                return std::nullopt;
            options.command = Options::Command::List;
            // An optional count right after it.
            if (i + 1 < argc && !std::string_view(argv[i + 1]).starts_with("-")) {
                int n = 0;
                if (!parse_int(argv[++i], 1, 1000000, n)) {
                    error = "--list wants a count from 1 to 1000000";
                    return std::nullopt;
                }
                options.list_count = n;
            }
        } else if (arg == "--remove") {
            if (!take_value())
                return std::nullopt;
            std::int64_t id = 0;
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), id);
            if (ec != std::errc() || end != value.data() + value.size() || id < 1) {
                error = "--remove wants a record id (see --list)";
                return std::nullopt;
            }
            options.command = Options::Command::Remove;
            options.remove_id = id;
        } else if (arg == "--ban-name") {
            if (!take_value())
                return std::nullopt;
            options.command = Options::Command::BanName;
            options.ban_name = std::string(value);
        } else if (arg == "--copy-to") {
            if (!take_value())
                return std::nullopt;
            if (value.empty()) {
                error = "--copy-to wants a path or a PostgreSQL URI";
                return std::nullopt;
            }
            options.command = Options::Command::CopyTo;
            options.copy_target = std::string(value);
        } else if (arg == "--max-connections" || arg == "--max-per-address") {
            if (!take_value())
                return std::nullopt;
            int n = 0;
            const bool total = arg == "--max-connections";
            if (!parse_int(value, total ? 1 : 0, 1000000, n)) {
                error = std::string(arg)
                        + (total ? " wants a number from 1 to 1000000" : " wants a number from 0 to 1000000");
                return std::nullopt;
            }
            (total ? options.max_connections : options.max_per_address) = n;
        } else if (arg == "--listen") {
            if (!take_value())
                return std::nullopt;
            if (!parse_host_port(value, options.host, options.port)) {
                error = "--listen wants HOST:PORT, got \"" + std::string(value) + "\"";
                return std::nullopt;
            }
        } else if (arg == "--metrics-listen") {
            if (!take_value())
                return std::nullopt;
            if (!parse_host_port(value, options.metrics_host, options.metrics_port)) {
                error = "--metrics-listen wants HOST:PORT, got \"" + std::string(value) + "\"";
                return std::nullopt;
            }
        } else if (arg == "--db") {
            if (!take_value())
                return std::nullopt;
            if (value.empty()) {
                error = "--db wants a path";
                return std::nullopt;
            }
            options.db_path = std::string(value);
        } else if (arg == "--rate-burst" || arg == "--rate-per-second") {
            if (!take_value())
                return std::nullopt;
            double number = 0;
            if (!parse_number(value, number)) {
                error = std::string(arg) + " wants a number of 0 or more, got \"" + std::string(value) + "\"";
                return std::nullopt;
            }
            if (arg == "--rate-burst") {
                if (number != 0 && number < 1) {
                    error = "--rate-burst must be 0 or at least 1";
                    return std::nullopt;
                }
                options.rate_burst = number;
            } else {
                options.rate_per_second = number;
            }
        } else if (arg == "--threads") {
            if (!take_value())
                return std::nullopt;
            int n = 0;
            if (!parse_int(value, 1, 256, n)) {
                error = "--threads wants a number from 1 to 256";
                return std::nullopt;
            }
            options.threads = n;
        } else {
            error = "unknown option \"" + std::string(arg) + "\" (see --help)";
            return std::nullopt;
        }
    }
    return options;
}

std::string resolve_db_path(const std::string& given, std::string& error)
{
    namespace fs = std::filesystem;
    fs::path path;
    if (!given.empty()) {
        path = given;
        std::error_code ec;
        // The play script passes the user's data folder, which may not exist yet; a
        // name without an extension is taken for a folder unless it is already a file.
        bool folder = given.ends_with('/') || fs::is_directory(path, ec)
                      || (!fs::exists(path, ec) && !path.filename().has_extension());
        if (folder)
            path /= "records.sqlite3";
    } else {
        const char* data_home = std::getenv("XDG_DATA_HOME");
        const char* home = std::getenv("HOME");
        // The base directory rules ignore a relative XDG_DATA_HOME.
        if (data_home && *data_home == '/')
            path = data_home;
        else if (home && *home)
            path = fs::path(home) / ".local" / "share";
        else {
            error = "neither XDG_DATA_HOME nor HOME is set; pass --db";
            return {};
        }
        path = path / "fortaklya" / "records.sqlite3";
    }
    std::error_code ec;
    if (path.has_parent_path())
        fs::create_directories(path.parent_path(), ec);
    if (ec) {
        error = "cannot create " + path.parent_path().string() + ": " + ec.message();
        return {};
    }
    return path.string();
}

} // namespace fortaklya::records
