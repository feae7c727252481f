#pragma once
// The three tens the server serves: of all time (records.dat), of this ISO week and of
// today (UTC), each with the time every row was stored.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/record_line.h"

namespace fortaklya::records {

// A row of a ten: what the records file shows, and when it was stored (seconds since the
// epoch, by the server's clock).
struct TenRow {
    Record entry;
    std::int64_t stored_at = 0;
    friend bool operator==(const TenRow& a, const TenRow& b)
    {
        return a.entry.name == b.entry.name && a.entry.score == b.entry.score && a.stored_at == b.stored_at;
    }
};

enum class Period {
    AllTime,
    Week,
    Today
};
inline constexpr std::array<Period, 3> kPeriods{Period::AllTime, Period::Week, Period::Today};

// Best first (equal banks: the earlier first).
struct Tens {
    std::vector<TenRow> all_time; // the rows in sight
    std::vector<TenRow> week;     // since Monday 00:00 UTC: each game's best under each name
    std::vector<TenRow> today;    // since 00:00 UTC, likewise
    std::int64_t day = 0;         // the start of the day they were read in

    const std::vector<TenRow>& of(Period period) const
    {
        return period == Period::AllTime ? all_time : period == Period::Week ? week : today;
    }
    friend bool operator==(const Tens&, const Tens&) = default;
};

// Where each ten is served.
inline constexpr std::string_view path_of(Period period)
{
    return period == Period::AllTime ? kRecordsPath : period == Period::Week ? kRecordsWeekPath : kRecordsTodayPath;
}

} // namespace fortaklya::records
