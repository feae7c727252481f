/*
 * Builds and checks HTTP validators. entity_tag hashes a file's bytes into a quoted tag, and
 * http_date and parse_http_date convert between time_t and the fixed GMT date form. not_modified
 * compares a request's conditional headers with a Validators value. parse_http_date accepts only
 * the layout http_date writes, so every date it writes reads back to the same second.
 */
#include "http_cache.h"

#include <cstdio>
#include <cstring>

namespace fortaklya::records {

namespace {

// Indexed by tm_wday and tm_mon from gmtime_r, which count from Sunday and from January.
constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

} // namespace

std::string entity_tag(std::string_view bytes)
{
    // FNV-1a, 64 bits: enough to tell versions of a small file apart.
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char b : bytes) {
        hash ^= b;
        hash *= 1099511628211ull;
    }
    char out[24];
    // Sixteen hex digits, two quotes and the terminator take 19 bytes of the 24.
    std::snprintf(out, sizeof out, "\"%016llx\"", static_cast<unsigned long long>(hash));
    return out;
}

std::string http_date(std::time_t when)
{
    std::tm tm{};
    // gmtime_r gives UTC without a shared static buffer.
    gmtime_r(&when, &tm);
    char out[40];
    std::snprintf(out, sizeof out, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[tm.tm_wday], tm.tm_mday,
                  kMonths[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return out;
}

std::optional<std::time_t> parse_http_date(std::string_view text)
{
    text = trimmed(text);
    // Only the preferred form; caches send back what they were given.
    if (text.size() != 29 || text.substr(3, 2) != ", " || text.substr(25) != " GMT")
        return std::nullopt;
    char month_name[4] = {};
    int day = 0, year = 0, hour = 0, minute = 0, second = 0;
    // sscanf needs a terminated string; offset 5 skips the day name and ", ".
    std::string copy(text);
    char tail[4] = {};
    // Each %3s reads into a 4-byte array, and all seven fields plus a literal GMT must be there.
    if (std::sscanf(copy.c_str() + 5, "%2d %3s %4d %2d:%2d:%2d %3s", &day, month_name, &year, &hour, &minute, &second,
                    tail)
            != 7
        || std::strcmp(tail, "GMT") != 0)
        return std::nullopt;
    int month = -1;
    for (int m = 0; m < 12; ++m)
        if (std::strcmp(month_name, kMonths[m]) == 0)
            month = m;
    // A second of 60 is let through for a leap second.
    if (month < 0 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60 || year < 1970)
        return std::nullopt;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // timegm reads the fields as UTC, the inverse of gmtime_r above.
    return timegm(&tm);
}

bool not_modified(const Validators& current, const char* if_none_match, const char* if_modified_since)
{
    if (if_none_match) {
        // A list of tags or "*"; the weak comparison applies, so W/ is ignored.
        std::string_view list = if_none_match;
        std::size_t at = 0;
        // For W/"a", "b" the fields are split at commas, trimmed, and stripped of W/ before
        // comparing.
        while (at < list.size()) {
            std::size_t end = list.find(',', at);
            if (end == std::string_view::npos)
                end = list.size();
            std::string_view tag = trimmed(list.substr(at, end - at));
            if (tag.starts_with("W/"))
                tag.remove_prefix(2);
            // The comparison includes the quotes, which entity_tag always writes.
            if (tag == "*" || tag == current.etag)
                return true;
            at = end + 1;
        }
        // A sent If-None-Match decides alone; the date is not consulted.
        return false;
    }
    if (if_modified_since && !current.date_ambiguous) {
        auto since = parse_http_date(if_modified_since);
        // The client is current when its date is at or after last_modified. Skipping this for an
        // ambiguous date makes a change within the same second be sent again.
        return since && *since >= current.last_modified;
    }
    return false;
}

} // namespace fortaklya::records
