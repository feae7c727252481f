#pragma once
// One line per request on standard error.
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace fortaklya::records {

// "2024-05-01T12:00:00.123Z 203.0.113.7 GET /path 200 0.41ms [reason]". The path comes
// without its query, so a player's name never lands in the log; bytes that could
// forge a line are escaped. duration_ms < 0 prints "-".
void log_request(std::string_view peer, std::string_view method, std::string_view path, int status, double duration_ms,
                 std::string_view reason = {});

// A free-form line with the same time stamp (start, stop, trouble).
void log_line(std::string_view text);

// Refusals (429, refused connections, broken requests) cost one log line per address and
// minute whatever the flood: the first is logged as it comes, the rest are counted and
// summed up in one line once the minute is over.
class RefusalLog {
public:
    using Clock = std::chrono::steady_clock;

    explicit RefusalLog(Clock::duration period = std::chrono::minutes(1));
    // True when this refusal should be logged in full; otherwise it was only counted.
    bool count(const std::string& address_key, int status, Clock::time_point now = Clock::now());
    // Writes the summaries of the periods that are over (all of them when final).
    void flush(Clock::time_point now = Clock::now(), bool final = false);

private:
    struct Tally {
        Clock::time_point since;
        std::map<int, std::uint64_t> unlogged; // status -> count; 0 stands for a refused connection
    };
    static constexpr std::size_t kMaxAddresses = 10000;

    Clock::duration period_;
    std::mutex mutex_;
    std::unordered_map<std::string, Tally> tallies_;
    std::uint64_t untracked_ = 0; // refusals from addresses beyond kMaxAddresses
};

} // namespace fortaklya::records
