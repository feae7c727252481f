#include "server_clock.h"

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <string_view>

namespace fortaklya::records {

namespace {

constexpr std::int64_t kDay = 86400;

std::int64_t system_now()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Floor division: moments before the epoch belong to the day that began before them.
std::int64_t floor_div(std::int64_t a, std::int64_t b)
{
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

} // namespace

ServerClock ServerClock::from_environment()
{
    const char* given = std::getenv("FORTAKLYA_RECORDS_TEST_CLOCK");
    if (!given || !*given)
        return ServerClock();
    const std::string_view text(given);
    std::int64_t start = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), start);
    if (ec != std::errc() || end != text.data() + text.size())
        return ServerClock();
    return ServerClock(start - system_now());
}

std::int64_t ServerClock::now() const
{
    return system_now() + offset_;
}

std::int64_t day_start(std::int64_t seconds)
{
    return floor_div(seconds, kDay) * kDay;
}

std::int64_t week_start(std::int64_t seconds)
{
    // The epoch's day was a Thursday, three days after a Monday.
    const std::int64_t day = floor_div(seconds, kDay);
    return (day - (((day + 3) % 7) + 7) % 7) * kDay;
}

} // namespace fortaklya::records
