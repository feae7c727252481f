/*
 * Formats UTC dates and writes and checks the dates header for the ten record rows. utc_date turns
 * epoch seconds into YYYY-MM-DD, and write_record_dates puts one per row, padding the missing
 * places with "-". read_record_dates walks the value token by token, needs single blanks and
 * exactly kTopCount tokens, and checks every date against the calendar through is_date.
 */
#include "core/record_dates.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace fortaklya {

namespace {

// The YYYY-MM-DD shape is checked first, then year_month_day::ok rejects impossible days such as a
// thirtieth of February or a month 13.
bool is_date(std::string_view token)
{
    if (token.size() != 10 || token[4] != '-' || token[7] != '-')
        return false;
    for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
        if (token[i] < '0' || token[i] > '9')
            return false;
    auto number = [&](std::size_t at, std::size_t length) {
        unsigned n = 0;
        for (std::size_t i = at; i < at + length; ++i)
            n = n * 10 + static_cast<unsigned>(token[i] - '0');
        return n;
    };
    const std::chrono::year_month_day day{std::chrono::year(static_cast<int>(number(0, 4))),
                                          std::chrono::month(number(5, 2)), std::chrono::day(number(8, 2))};
    return day.ok();
}

} // namespace

std::string utc_date(std::int64_t seconds)
{
    // floor rather than a plain cast, so negative seconds land on the day before the epoch, not on
    // it.
    const auto days = std::chrono::floor<std::chrono::days>(std::chrono::sys_seconds(std::chrono::seconds(seconds)));
    const std::chrono::year_month_day day(days);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(day.year()), static_cast<unsigned>(day.month()),
                  static_cast<unsigned>(day.day()));
    return text;
}

std::string write_record_dates(const std::vector<std::int64_t>& stored_at)
{
    std::string out;
    for (std::size_t i = 0; i < kTopCount; ++i) {
        if (i > 0)
            out += ' ';
        out += i < stored_at.size() ? utc_date(stored_at[i]) : "-";
    }
    return out;
}

std::optional<std::array<std::string, kTopCount>> read_record_dates(std::string_view value)
{
    std::array<std::string, kTopCount> dates;
    std::size_t at = 0;
    for (std::size_t row = 0; row < kTopCount; ++row) {
        if (row > 0) {
            if (at >= value.size() || value[at] != ' ')
                return std::nullopt;
            ++at;
        }
        // find gives npos for the last token, and min clamps it to the end of the value.
        const std::size_t end = std::min(value.find(' ', at), value.size());
        const std::string_view token = value.substr(at, end - at);
        if (token != "-") {
            if (!is_date(token))
                return std::nullopt;
            dates[row] = std::string(token);
        }
        at = end;
    }
    // A trailing blank or an eleventh token leaves text unread and so fails the whole value.
    if (at != value.size())
        return std::nullopt;
    return dates;
}

} // namespace fortaklya
