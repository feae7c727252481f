/*
 * Turns the command line into an Options value and writes the --help text, both driven by one
 * table of option rows. parse_options splits --name=value, finds the row by name and gathers the
 * value according to the row's Value kind. It then hands the value to the row's take function,
 * which checks it and fills Options; the first failure stops parsing with a one-line reason.
 * usage_text walks the same table section by section and wraps each row's help beside its name.
 * resolve_db_path turns a given SQLite path, or the XDG data folder when none is given, into a
 * file path and creates its parent folders.
 */
#include "options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace fortaklya::records {

namespace {

// Splits HOST:PORT, with an IPv6 host in brackets: "[::1]:8080" gives host "::1" and port 8080.
// Unbracketed text must hold exactly one colon, so a bare IPv6 address is refused. The port must
// be all digits from 0 to 65535, and an empty host or port fails.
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

// Accepts only a finite number of 0 or more, written in full. from_chars takes no '+' or leading
// spaces, and isfinite turns away "inf" and "nan", which from_chars would read.
bool parse_number(std::string_view text, double& value)
{
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(value) && value >= 0;
}

// The range is inclusive. A number too large for int fails through ec, and trailing text such as
// "12x" fails through end.
bool parse_int(std::string_view text, int low, int high, int& value)
{
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

// One row per option: its name, its argument, its default and its help, and how it is taken.
// Both the parsing and --help come from here, so an option cannot be taken without being
// told, nor told with another default than it has.
struct OptionRow {
    enum class Section {
        Serving,
        Moderation,
        Other
    };
    enum class Value {
        None,     // a flag
        Required, // --name VALUE or --name=VALUE
        Optional  // --name [VALUE]: a value only when the next argument is not an option
    };
    std::string_view name;
    std::string_view argument; // as --help shows it
    std::string_view default_text;
    std::string_view help;
    Section section;
    Value value;
    // Takes the value (empty for a flag, or an optional value left out); false and a
    // one-line reason when it is not one.
    bool (*take)(Options&, std::string_view value, std::string& error);
};

bool whole_seconds(std::string_view name, std::string_view value, int& seconds, std::string& error)
{
    if (!parse_int(value, 1, 3600, seconds)) {
        error = std::string(name) + " wants a number of seconds from 1 to 3600";
        return false;
    }
    return true;
}

bool rate(std::string_view name, std::string_view value, double& number, std::string& error)
{
    if (!parse_number(value, number)) {
        error = std::string(name) + " wants a number of 0 or more, got \"" + std::string(value) + "\"";
        return false;
    }
    return true;
}

bool host_port(std::string_view name, std::string_view value, std::string& host, int& port, std::string& error)
{
    if (!parse_host_port(value, host, port)) {
        error = std::string(name) + " wants HOST:PORT, got \"" + std::string(value) + "\"";
        return false;
    }
    return true;
}

using Section = OptionRow::Section;
using Value = OptionRow::Value;

// The defaults shown here are Options' own (options.h).
constexpr OptionRow kOptions[] = {
    {"--listen", "HOST:PORT", "127.0.0.1:" FORTAKLYA_RECORDS_PORT_TEXT,
     "address to listen on (port 0 picks a free one; [::1]:" FORTAKLYA_RECORDS_PORT_TEXT " for IPv6)", Section::Serving,
     Value::Required,
     [](Options& o, std::string_view v, std::string& e) { return host_port("--listen", v, o.host, o.port, e); }},
    {"--db", "PATH|URI", "$XDG_DATA_HOME/fortaklya/records.sqlite3",
     "SQLite database file, or a folder to keep records.sqlite3 in (an existing folder, or a new name without an "
     "extension); or a PostgreSQL URI (postgresql://...), which several servers may share; also taken from "
     "FORTAKLYA_RECORDS_DB when --db is not given",
     Section::Serving, Value::Required,
     [](Options& o, std::string_view v, std::string& e) {
         // Only an empty value, as from --db=, is refused; any other text is stored as given.
         if (v.empty()) {
             e = "--db wants a path";
             return false;
         }
         o.db_path = std::string(v);
         return true;
     }},
    {"--rate-burst", "N", "10", "submissions an address may send at once; 0 turns the limit off", Section::Serving,
     Value::Required,
     [](Options& o, std::string_view v, std::string& e) {
         double n = 0;
         if (!rate("--rate-burst", v, n, e))
             return false;
         // Values strictly between 0 and 1 are refused: 0.5 fails, while 0 (no limit) and 1.5
         // pass, the fraction kept as a double.
         if (n != 0 && n < 1) {
             e = "--rate-burst must be 0 or at least 1";
             return false;
         }
         o.rate_burst = n;
         return true;
     }},
    {"--rate-per-second", "R", "0.25",
     "submissions per second an address gets back after its burst; 0 turns the limit off. IPv6 clients count per "
     "/64.",
     Section::Serving, Value::Required,
     [](Options& o, std::string_view v, std::string& e) { return rate("--rate-per-second", v, o.rate_per_second, e); }},
    {"--threads", "N", "one per processor", "HTTP threads", Section::Serving, Value::Required,
     [](Options& o, std::string_view v, std::string& e) {
         if (!parse_int(v, 1, 256, o.threads)) {
             e = "--threads wants a number from 1 to 256";
             return false;
         }
         return true;
     }},
    {"--max-connections", "N", "4096", "open connections in all; more are closed at once", Section::Serving,
     Value::Required,
     [](Options& o, std::string_view v, std::string& e) {
         if (!parse_int(v, 1, 1000000, o.max_connections)) {
             e = "--max-connections wants a number from 1 to 1000000";
             return false;
         }
         return true;
     }},
    {"--max-per-address", "N", "32", "open connections per client address (0: no cap); trusted proxies are exempt",
     Section::Serving, Value::Required,
     [](Options& o, std::string_view v, std::string& e) {
         // Unlike --max-connections, 0 is allowed here and stands for no cap.
         if (!parse_int(v, 0, 1000000, o.max_per_address)) {
             e = "--max-per-address wants a number from 0 to 1000000";
             return false;
         }
         return true;
     }},
    {"--header-timeout", "SECONDS", "10",
     "close a connection whose request headers have not all come this long after it opened (or after the previous "
     "answer on a kept-alive one)",
     Section::Serving, Value::Required,
     [](Options& o, std::string_view v, std::string& e) {
         return whole_seconds("--header-timeout", v, o.header_timeout_seconds, e);
     }},
    {"--idle-timeout", "SECONDS", "10", "close a connection that sends or reads nothing for this long",
     Section::Serving, Value::Required,
     [](Options& o, std::string_view v, std::string& e) {
         return whole_seconds("--idle-timeout", v, o.idle_timeout_seconds, e);
     }},
    {"--trust-proxy", "ADDR[,ADDR]", "",
     "believe X-Real-IP only from these peers (the reverse proxies in front of the server)", Section::Serving,
     Value::Required,
     [](Options& o, std::string_view v, std::string& e) {
         auto proxies = parse_address_list(v);
         if (!proxies) {
             e = "--trust-proxy wants ADDR[,ADDR...] (IP addresses), got \"" + std::string(v) + "\"";
             return false;
         }
         // Each use appends rather than replaces, so two --trust-proxy options trust the addresses
         // of both.
         o.trusted_proxies.insert(o.trusted_proxies.end(), proxies->begin(), proxies->end());
         return true;
     }},
    {"--metrics-listen", "HOST:PORT", "off", "serve GET /metrics (Prometheus) on this address alone", Section::Serving,
     Value::Required,
     [](Options& o, std::string_view v, std::string& e) {
         return host_port("--metrics-listen", v, o.metrics_host, o.metrics_port, e);
     }},
    {"--list", "[N]", "30", "the best N results with their ids", Section::Moderation, Value::Optional,
     [](Options& o, std::string_view v, std::string& e) {
         // The command is set before the count is checked. Each command option overwrites
         // o.command, so the last one given wins: --list --remove 3 removes.
         o.command = Options::Command::List;
         // An empty value, from --list given alone or as --list=, keeps the default count.
         if (!v.empty() && !parse_int(v, 1, 1000000, o.list_count)) {
             e = "--list wants a count from 1 to 1000000";
             return false;
         }
         return true;
     }},
    {"--remove", "ID", "", "delete the result with this id", Section::Moderation, Value::Required,
     [](Options& o, std::string_view v, std::string& e) {
         std::int64_t id = 0;
         auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), id);
         // Ids are 64-bit and start at 1; 0, negatives and trailing text are refused.
         if (ec != std::errc() || end != v.data() + v.size() || id < 1) {
             e = "--remove wants a record id (see --list)";
             return false;
         }
         o.command = Options::Command::Remove;
         o.remove_id = id;
         return true;
     }},
    {"--ban-name", "NAME", "", "delete every result under NAME (any case, any padding) and refuse it from now on",
     Section::Moderation, Value::Required,
     [](Options& o, std::string_view v, std::string&) {
         // Any text is taken here, even empty; whether it makes a usable name is decided when the
         // ban runs.
         o.command = Options::Command::BanName;
         o.ban_name = std::string(v);
         return true;
     }},
    {"--copy-to", "PATH|URI", "",
     "copy the whole store (results, record ids, bans) into an empty one, SQLite or PostgreSQL", Section::Moderation,
     Value::Required,
     [](Options& o, std::string_view v, std::string& e) {
         if (v.empty()) {
             e = "--copy-to wants a path or a PostgreSQL URI";
             return false;
         }
         o.command = Options::Command::CopyTo;
         o.copy_target = std::string(v);
         return true;
     }},
    {"--help", "", "", "show this text", Section::Other, Value::None,
     [](Options& o, std::string_view, std::string&) {
         o.help = true;
         return true;
     }},
    {"--version", "", "", "show the version", Section::Other, Value::None,
     [](Options& o, std::string_view, std::string&) {
         o.version = true;
         return true;
     }},
};

// Help text starts at column 28, and lines wrap before passing 80 characters.
constexpr std::size_t kHelpColumn = 28;
constexpr std::size_t kLineWidth = 80;

// The help of one option, its words wrapped into the column beside its name.
void append_option_help(std::string& out, const OptionRow& row)
{
    std::string head = "  " + std::string(row.name);
    if (!row.argument.empty())
        head += " " + std::string(row.argument);
    std::string text(row.help);
    if (!row.default_text.empty())
        text += " (default " + std::string(row.default_text) + ")";
    out += head;
    std::size_t column = head.size();
    // A head shares its line with the help only when at least two spaces fit before the help
    // column. "  --trust-proxy ADDR[,ADDR]" is 27 characters, so 27 + 2 > 28 and its help starts
    // on the next line. "  --listen HOST:PORT" (20) is padded out to column 28.
    if (column + 2 > kHelpColumn) {
        out += "\n";
        column = 0;
    }
    bool line_empty = true;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view word(text.data() + at, end - at);
        // A word that would pass column 80 starts a new line. The first word on a line is always
        // placed, even if it is longer than the room left.
        if (!line_empty && column + 1 + word.size() > kLineWidth) {
            out += "\n";
            column = 0;
            line_empty = true;
        }
        if (line_empty) {
            out.append(kHelpColumn - column, ' ');
            column = kHelpColumn;
        } else {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        line_empty = false;
        // end + 1 steps past the space; after the last word it lands beyond the text and ends the
        // loop.
        at = end + 1;
    }
    out += "\n";
}

} // namespace

// Lists the rows of each section in table order: Serving, Moderation, then Other, with the joining
// text between them.
std::string usage_text()
{
    std::string out = "Usage: fortaklya-records [options]\n"
                      "The records server of Fortaklya: keeps the top ten and takes new results.\n"
                      "\n";
    auto section = [&](Section which) {
        for (const OptionRow& row : kOptions)
            if (row.section == which)
                append_option_help(out, row);
    };
    section(Section::Serving);
    out += "\n"
           "Moderation, on the database of a running server too (it shows the change\n"
           "within a second); each needs --db unless the default is meant:\n";
    section(Section::Moderation);
    out += "\n";
    section(Section::Other);
    out += "\n"
           "Prints \"listening on HOST:PORT\" once ready; logs one line per request to\n"
           "standard error (refusals: one line per address and minute); stops within a\n"
           "second on SIGTERM or SIGINT, after committing what it acknowledged.\n";
    return out;
}

// Reads argv from index 1. The first bad argument gives nullopt with error set, and options not
// given keep Options' defaults.
std::optional<Options> parse_options(int argc, char** argv, std::string& error)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::string_view value;
        bool has_value = false;
        // Only an argument starting with -- is split, at its first '=': "--db=a=b" takes the value
        // "a=b".
        if (std::size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            has_value = true;
        }
        if (arg == "-h")
            arg = "--help";
        const OptionRow* row = nullptr;
        for (const OptionRow& r : kOptions)
            if (r.name == arg)
                row = &r;
        if (!row) {
            error = "unknown option \"" + std::string(arg) + "\" (see --help)";
            return std::nullopt;
        }
        switch (row->value) {
        case Value::None:
            if (has_value) {
                error = std::string(arg) + " takes no value";
                return std::nullopt;
            }
            break;
        // A required value is the next argument whatever it looks like: "--db --list" takes
        // "--list" as the path.
        case Value::Required:
            if (!has_value) {
                if (i + 1 >= argc) {
                    error = std::string(arg) + " needs a value";
                    return std::nullopt;
                }
                value = argv[++i];
            }
            break;
        // An optional value is taken only when the next argument does not start with '-': "--list
        // 5" lists five, while "--list --db x" keeps the default count.
        case Value::Optional:
            if (!has_value && i + 1 < argc && !std::string_view(argv[i + 1]).starts_with("-"))
                value = argv[++i];
            break;
        }
        // The row's take both checks and stores the value; its false ends parsing with the reason
        // it wrote.
        if (!row->take(options, value, error))
            return std::nullopt;
    }
    return options;
}

// Returns the SQLite file path, or an empty string with error set. A given path is used as it is
// unless it is taken for a folder, in which case records.sqlite3 goes inside it.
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
        // With no path given, fortaklya/records.sqlite3 goes under XDG_DATA_HOME when it is
        // absolute, else under HOME/.local/share.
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
    // Creates the missing folders above the file, but not the file itself; a bare file name has no
    // parent and leaves ec clear.
    if (path.has_parent_path())
        fs::create_directories(path.parent_path(), ec);
    if (ec) {
        error = "cannot create " + path.parent_path().string() + ": " + ec.message();
        return {};
    }
    return path.string();
}

} // namespace fortaklya::records
