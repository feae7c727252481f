/*
 * Finds where passwords sit in a PostgreSQL URI, both in user:password@ and in password= query
 * parameters, as byte ranges, so that one scan serves the yes-or-no check and the masked copy.
 * split locates the authority, which userinfo_password searches and after which
 * for_each_password_parameter looks for the query. Both public functions check is_postgres_uri
 * first, which guarantees that "://" is present when split runs.
 */
#include "database_uri.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

namespace fortaklya::records {

namespace {

bool starts_with_nocase(std::string_view text, std::string_view prefix)
{
    // Case-insensitive; the unsigned char cast keeps tolower defined for bytes above 127.
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

struct Parts {
    std::size_t authority = 0;     // after "://"
    std::size_t authority_end = 0; // at the first '/', '?' or '#' after it
};

Parts split(std::string_view uri)
{
    Parts p;
    // Callers only reach this with a postgres scheme, so the find does not fail.
    p.authority = uri.find("://") + 3;
    p.authority_end = uri.find_first_of("/?#", p.authority);
    if (p.authority_end == std::string_view::npos)
        p.authority_end = uri.size();
    return p;
}

// The password of user:password@host, as [begin, end) in the URI; empty when none.
std::pair<std::size_t, std::size_t> userinfo_password(std::string_view uri)
{
    Parts p = split(uri);
    std::string_view authority = uri.substr(p.authority, p.authority_end - p.authority);
    std::size_t at = authority.rfind('@');
    if (at == std::string_view::npos)
        return {0, 0};
    std::size_t colon = authority.substr(0, at).find(':');
    if (colon == std::string_view::npos)
        return {0, 0};
    return {p.authority + colon + 1, p.authority + at};
}

// Each password=... parameter of the query, as [begin, end) ranges.
template <typename Fn>
void for_each_password_parameter(std::string_view uri, Fn fn)
{
    std::size_t query = uri.find('?', split(uri).authority);
    if (query == std::string_view::npos)
        return;
    std::size_t at = query + 1;
    while (at < uri.size()) {
        std::size_t end = uri.find_first_of("&#", at);
        if (end == std::string_view::npos)
            end = uri.size();
        std::string_view field = uri.substr(at, end - at);
        // Matches any case of the name; the value starts 9 bytes in, after "password=".
        if (starts_with_nocase(field, "password="))
            fn(at + 9, end);
        // A fragment ends the query, so parameters after '#' are not looked at.
        if (end >= uri.size() || uri[end] == '#')
            break;
        at = end + 1;
    }
}

} // namespace

bool is_postgres_uri(std::string_view database)
{
    return starts_with_nocase(database, "postgresql://") || starts_with_nocase(database, "postgres://");
}

bool uri_has_password(std::string_view uri)
{
    if (!is_postgres_uri(uri))
        return false;
    auto [begin, end] = userinfo_password(uri);
    bool found = end > begin;
    // Both sources are OR-ed, and an empty value counts as none.
    for_each_password_parameter(uri, [&](std::size_t b, std::size_t e) { found = found || e > b; });
    return found;
}

std::string shown_database(std::string_view database)
{
    if (!is_postgres_uri(database))
        return std::string(database);
    std::vector<std::pair<std::size_t, std::size_t>> hidden;
    // An empty password hides nothing.
    if (auto range = userinfo_password(database); range.second > range.first)
        hidden.push_back(range);
    for_each_password_parameter(database, [&](std::size_t b, std::size_t e) {
        if (e > b)
            hidden.emplace_back(b, e);
    });
    // Sorting by start lets the copy below walk forward through the URI once.
    std::sort(hidden.begin(), hidden.end());
    std::string out;
    std::size_t at = 0;
    for (auto [b, e] : hidden) {
        out.append(database.substr(at, b - at));
        out.append("***");
        at = e;
    }
    out.append(database.substr(at));
    return out;
}

} // namespace fortaklya::records
