/*
 * Formats log lines that start with a UTC time stamp to the millisecond and writes each one to
 * standard error. log_request and log_line build the text, append_escaped hex-escapes bytes that
 * could break a line apart, and emit adds the newline and writes it out. RefusalLog keeps one
 * tally per address under a single mutex: count lets an address's first refusal through and
 * tallies the later ones by status, and flush turns tallies whose period is over into summary
 * lines, which are written only after the lock is released.
 */
#include "request_log.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

namespace fortaklya::records {

namespace {

std::string timestamp()
{
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t secs = system_clock::to_time_t(now);
    // The remainder of the milliseconds since the epoch, so a moment at 12:00:00.123 prints
    // ".123".
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
    return text;
}

void append_escaped(std::string& out, std::string_view text)
{
    for (char ch : text) {
        auto b = static_cast<unsigned char>(ch);
        // Control bytes, the space itself, DEL and every byte above it, and the backslash all
        // become \xHH. A space in a path prints as \x20 and a backslash as \x5C, so an escaped
        // byte can never be confused with literal text. esc holds the four characters plus the
        // terminator.
        if (b <= 0x20 || b >= 0x7F || b == '\\') {
            char esc[5];
            std::snprintf(esc, sizeof esc, "\\x%02X", b);
            out += esc;
        } else {
            out += ch;
        }
    }
}

// One write(2) per line, so lines from different threads never interleave.
void emit(std::string& line)
{
    line += '\n';
    const char* p = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        ssize_t n = ::write(STDERR_FILENO, p, left);
        // On an error or a zero-byte write, the rest of the line is dropped rather than retried.
        if (n <= 0)
            return;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

} // namespace

void log_request(std::string_view peer, std::string_view method, std::string_view path, int status, double duration_ms,
                 std::string_view reason)
{
    std::string line = timestamp();
    line += ' ';
    append_escaped(line, peer.empty() ? "-" : peer);
    line += ' ';
    append_escaped(line, method.empty() ? "-" : method);
    line += ' ';
    append_escaped(line, path.empty() ? "-" : path);
    line += ' ';
    line += std::to_string(status);
    line += ' ';
    if (duration_ms < 0) {
        line += '-';
    } else {
        char ms[32];
        std::snprintf(ms, sizeof ms, "%.2fms", duration_ms);
        line += ms;
    }
    if (!reason.empty()) {
        line += " (";
        for (char ch : reason)
            line += (static_cast<unsigned char>(ch) < 0x20 ? ' ' : ch);
        line += ')';
    }
    emit(line);
}

void log_line(std::string_view text)
{
    std::string line = timestamp();
    line += ' ';
    line += text;
    emit(line);
}

RefusalLog::RefusalLog(Clock::duration period) : period_(period) {}

// An unknown address opens a tally and is logged in full. Later refusals from it are only added to
// the per-status counts. Once kMaxAddresses addresses are tracked, a new address only bumps
// untracked_ and is never logged on its own.
bool RefusalLog::count(const std::string& address_key, int status, Clock::time_point now)
{
    std::lock_guard lock(mutex_);
    auto it = tallies_.find(address_key);
    if (it == tallies_.end()) {
        if (tallies_.size() >= kMaxAddresses) {
            ++untracked_;
            return false;
        }
        tallies_.emplace(address_key, Tally{now, {}});
        return true;
    }
    ++it->second.unlogged[status];
    return false;
}

void RefusalLog::flush(Clock::time_point now, bool final)
{
    std::vector<std::string> lines;
    {
        std::lock_guard lock(mutex_);
        for (auto it = tallies_.begin(); it != tallies_.end();) {
            // A tally stays until its period has passed since the first refusal that opened it,
            // unless this is the final flush.
            if (!final && now - it->second.since < period_) {
                ++it;
                continue;
            }
            if (!it->second.unlogged.empty()) {
                std::uint64_t total = 0;
                std::string detail;
                for (auto [status, n] : it->second.unlogged) {
                    total += n;
                    detail += (detail.empty() ? "" : ", ") + std::to_string(n) + " × "
                              + (status == 0 ? std::string("connection") : std::to_string(status));
                }
                std::string line;
                append_escaped(line, it->first);
                lines.push_back(line + " refused " + std::to_string(total) + " more in the last minute (" + detail
                                + ")");
            }
            // An expired tally is erased even when nothing more came in, so that address's next
            // refusal is logged in full again.
            it = tallies_.erase(it);
        }
        // The untracked count is summed up only on the final flush or once no tally is left.
        if (untracked_ > 0 && (final || tallies_.empty())) {
            lines.push_back("refused " + std::to_string(untracked_) + " more from too many addresses to list");
            untracked_ = 0;
        }
    }
    // Written outside the lock, so slow writes to standard error do not hold up callers of count.
    for (const std::string& line : lines)
        log_line(line);
}

} // namespace fortaklya::records
