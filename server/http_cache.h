#pragma once
// Validators for the published files, so caches in front of the server can revalidate
// with a 304 instead of fetching the file again.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace fortaklya::records {

// A strong entity tag from the bytes themselves: equal files, equal tags, across restarts.
std::string entity_tag(std::string_view bytes);

// "Sun, 06 Nov 1994 08:49:37 GMT" and back; nullopt for anything else.
std::string http_date(std::time_t when);
std::optional<std::time_t> parse_http_date(std::string_view text);

// The validators of one published file.
struct Validators {
    std::string etag;
    std::time_t last_modified = 0;
    // The file changed more than once within its Last-Modified second, so a date alone
    // cannot tell the versions apart.
    bool date_ambiguous = false;
};

// True when the request's If-None-Match / If-Modified-Since show the client already
// holds this version. If-None-Match wins when both are sent. Null headers are absent.
bool not_modified(const Validators& current, const char* if_none_match, const char* if_modified_since);

} // namespace fortaklya::records
