#pragma once
// The server's own time: every stored result is stamped with it (never with the client's)
// and the periods of the tens are counted by it.
#include <cstdint>

namespace fortaklya::records {

class ServerClock {
public:
    // The system's clock, or, when FORTAKLYA_RECORDS_TEST_CLOCK holds a number of seconds
    // since the epoch, a clock that starts at that moment and runs on from there (for tests
    // of a day's or a week's end).
    static ServerClock from_environment();
    explicit ServerClock(std::int64_t offset_seconds = 0) : offset_(offset_seconds) {}

    // Seconds since the epoch, UTC.
    std::int64_t now() const;

private:
    std::int64_t offset_;
};

// The start of the UTC day, and of the ISO week (Monday 00:00 UTC), holding a moment.
std::int64_t day_start(std::int64_t seconds);
std::int64_t week_start(std::int64_t seconds);

} // namespace fortaklya::records
