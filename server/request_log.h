#pragma once
// One line per request on standard error.
#include <string>
#include <string_view>

namespace fortaklya::records {

// "2024-05-01T12:00:00.123Z 203.0.113.7 GET /path 200 0.41ms [reason]". The path comes
// without its query, so a player's name never lands in the log; bytes that could
// forge a line are escaped. duration_ms < 0 prints "-".
void log_request(std::string_view peer, std::string_view method, std::string_view path,
                 int status, double duration_ms, std::string_view reason = {});

// A free-form line with the same time stamp (start, stop, trouble).
void log_line(std::string_view text);

} // namespace fortaklya::records
